// The accounts the tests make: gone however the run that made them ends, and nothing else with
// them.
#include <grp.h>
#include <pwd.h>
#include <signal.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QProcess>

#include "support/MadeAccounts.h"

namespace orvane::test {
namespace {

bool userExists(const std::string& name) {
    return ::getpwnam(name.c_str()) != nullptr;
}

bool groupExists(const std::string& name) {
    return ::getgrnam(name.c_str()) != nullptr;
}

bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ran = process.waitForFinished(30000) &&
                     process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    EXPECT_TRUE(ran) << program.toStdString() << " " << arguments.join(' ').toStdString() << ": "
                     << process.readAll().toStdString();
    return ran;
}

// A run of the tests that has made its accounts and holds them: ended when its input ends, or
// killed.
struct Holder {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    std::string user;
    std::string group;
    // The other user, named after the same process.
    std::string otherUser;
    pid_t pid = 0;
};

Holder startHolder() {
    Holder holder;
    holder.process->start(QStringLiteral(ORVANE_ACCOUNTS_HOLDER), {});
    EXPECT_TRUE(holder.process->waitForStarted(30000));
    holder.pid = pid_t(holder.process->processId());
    // Making the accounts waits for the account files' lock when another test holds it.
    while (!holder.process->canReadLine() && holder.process->waitForReadyRead(60000)) {
    }
    const QByteArrayList names = holder.process->readLine().trimmed().split(' ');
    EXPECT_EQ(names.size(), 2) << holder.process->readAllStandardError().toStdString();
    if (names.size() == 2) {
        holder.user = names[0].toStdString();
        holder.group = names[1].toStdString();
    }
    EXPECT_EQ(holder.user, "orvt" + std::to_string(holder.pid) + "u");
    holder.otherUser = "orvt" + std::to_string(holder.pid) + "o";
    EXPECT_TRUE(userExists(holder.user) && groupExists(holder.user) && groupExists(holder.group) &&
                userExists(holder.otherUser) && groupExists(holder.otherUser));
    return holder;
}

void kill(Holder& holder) {
    ASSERT_EQ(::kill(holder.pid, SIGKILL), 0);
    ASSERT_TRUE(holder.process->waitForFinished(30000));
}

// A process id that no process has: one that has just ended.
pid_t endedProcessId() {
    QProcess process;
    process.start(QStringLiteral("cat"), {});
    EXPECT_TRUE(process.waitForStarted(30000));
    const pid_t pid = pid_t(process.processId());
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(30000));
    return pid;
}

// Runs the steps in reverse at the end of the scope, as far as they got.
class Undo {
public:
    ~Undo() {
        std::for_each(m_steps.rbegin(), m_steps.rend(), [](const auto& step) { step(); });
    }
    void add(std::function<void()> step) { m_steps.push_back(std::move(step)); }

private:
    std::vector<std::function<void()>> m_steps;
};

// A run killed part-way (its accounts made, its destructors never run) leaves them behind only
// until the next run.
TEST(MadeAccounts, ThoseOfARunKilledPartWayGoWithTheNextRun) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root may make accounts";
    }
    Holder killed = startHolder();
    ASSERT_FALSE(killed.user.empty());
    kill(killed);
    // Tests that run beside this one, making accounts of their own, may remove them first: either
    // way they are gone once the next run has made its own.
    const MadeAccounts next;
    EXPECT_TRUE(next.made());
    EXPECT_FALSE(userExists(killed.user));
    EXPECT_FALSE(groupExists(killed.user));
    EXPECT_FALSE(groupExists(killed.group));
    EXPECT_FALSE(userExists(killed.otherUser));
    EXPECT_FALSE(groupExists(killed.otherUser));
}

// What goes is what a run that has ended made, by its name, its mark and its process: a running
// run's accounts stay, and so do accounts of the same naming that these tests did not make (a
// user without the mark, a group with a member, a group that is another's primary group). A run
// that ends removes its own.
TEST(MadeAccounts, OnlyThoseOfRunsThatHaveEndedAreRemoved) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root may make accounts";
    }
    // Last, whatever stops the test early: the holders are killed as they go, and the accounts
    // made by hand are removed by hand.
    Undo undo;
    undo.add([] { MadeAccounts::removeLeftovers(); });
    Holder running = startHolder();
    Holder killed = startHolder();
    kill(killed);

    // Named as the tests name theirs, after processes that have ended.
    // Each made whole in one command: tests beside this one that make accounts remove what a
    // run that has ended left, and would take a group caught between its making and its member.
    const std::string unmarked = "orvt" + std::to_string(endedProcessId()) + "u";
    ASSERT_TRUE(run("useradd", {"--user-group", "--no-create-home", "--shell", "/usr/sbin/nologin",
                                QString::fromStdString(unmarked)}));
    undo.add([unmarked] { run("userdel", {"--force", QString::fromStdString(unmarked)}); });
    const std::string withMember = "orvt" + std::to_string(endedProcessId()) + "g";
    ASSERT_TRUE(run("groupadd", {"--users", QString::fromStdString(unmarked),
                                 QString::fromStdString(withMember)}));
    undo.add([withMember] { run("groupdel", {QString::fromStdString(withMember)}); });
    // A group of the naming that is the primary group of a user of the same name.
    const std::string primary = "orvt" + std::to_string(endedProcessId()) + "g";
    const std::string primarysUser = primary;
    ASSERT_TRUE(run("useradd", {"--user-group", "--no-create-home", "--shell", "/usr/sbin/nologin",
                                QString::fromStdString(primarysUser)}));
    undo.add([primarysUser] { run("userdel", {"--force", QString::fromStdString(primarysUser)}); });

    // Others that ended may have left theirs too, which go as well.
    const std::vector<std::string> removed = MadeAccounts::removeLeftovers();
    const auto wasRemoved = [&](const std::string& name) {
        return std::find(removed.begin(), removed.end(), name) != removed.end();
    };
    // Removed by this run, or already by one beside it.
    EXPECT_FALSE(userExists(killed.user)) << testing::PrintToString(removed);
    EXPECT_FALSE(groupExists(killed.user));
    EXPECT_FALSE(groupExists(killed.group));
    EXPECT_FALSE(userExists(killed.otherUser));
    for (const std::string& user : {running.user, running.otherUser, unmarked, primarysUser}) {
        EXPECT_TRUE(userExists(user)) << user;
        EXPECT_FALSE(wasRemoved(user)) << user;
    }
    for (const std::string& group :
         {running.user, running.otherUser, running.group, unmarked, withMember, primary}) {
        EXPECT_TRUE(groupExists(group)) << group;
        EXPECT_FALSE(wasRemoved(group)) << group;
    }

    // The running run ends as runs end: its accounts go with it.
    running.process->closeWriteChannel();
    ASSERT_TRUE(running.process->waitForFinished(30000));
    EXPECT_EQ(running.process->exitCode(), 0);
    EXPECT_FALSE(userExists(running.user));
    EXPECT_FALSE(groupExists(running.user));
    EXPECT_FALSE(groupExists(running.group));
    EXPECT_FALSE(userExists(running.otherUser));
    EXPECT_FALSE(groupExists(running.otherUser));
}

// A making that fails part-way (here the group's name is another's primary group, which no test
// run removes) leaves nothing of what it made.
TEST(MadeAccounts, AMakingThatFailsPartWayRemovesWhatItMade) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root may make accounts";
    }
    const std::string stem = "orvt" + std::to_string(::getpid());
    Undo undo;
    ASSERT_TRUE(run("groupadd", {QString::fromStdString(stem + "g")}));
    undo.add([stem] { run("groupdel", {QString::fromStdString(stem + "g")}); });
    ASSERT_TRUE(
        run("useradd", {"--gid", QString::fromStdString(stem + "g"), "--no-create-home", "--shell",
                        "/usr/sbin/nologin", QString::fromStdString(stem + "x")}));
    undo.add([stem] { run("userdel", {"--force", QString::fromStdString(stem + "x")}); });
    {
        const MadeAccounts accounts;
        EXPECT_FALSE(accounts.made());
        EXPECT_FALSE(userExists(stem + "u"));
        EXPECT_FALSE(groupExists(stem + "u"));
        EXPECT_FALSE(userExists(stem + "o"));
        if (userExists(stem + "u")) {
            run("userdel", {"--force", QString::fromStdString(stem + "u")});
        }
    }
    EXPECT_TRUE(userExists(stem + "x"));
    EXPECT_TRUE(groupExists(stem + "g"));
}

}  // namespace
}  // namespace orvane::test
