#pragma once

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <string>

#include <QProcess>
#include <QString>
#include <QStringList>

namespace orvane::test {

// A user with a private group of its own (the primary group, named as the user, no other member)
// and a group of its own with the user as its member, made in the system's accounts for one test
// and removed with it: real accounts, named by the name service. Only root can make them; made()
// says whether they were.
class MadeAccounts {
public:
    MadeAccounts() {
        if (::geteuid() != 0) {
            return;
        }
        const std::string stem = "orvt" + std::to_string(::getpid());
        const QString user = QString::fromStdString(stem + "u");
        const QString group = QString::fromStdString(stem + "g");
        // A killed earlier test of the same process id may have left them.
        run("userdel", {"--force", user});
        run("groupdel", {group});
        if (!run("useradd",
                 {"--user-group", "--no-create-home", "--shell", "/usr/sbin/nologin", user}) ||
            !run("groupadd", {group}) || !run("usermod", {"--append", "--groups", group, user})) {
            return;
        }
        const passwd* account = ::getpwnam(user.toUtf8().constData());
        const ::group* shared = ::getgrnam(group.toUtf8().constData());
        if (!account || !shared) {
            return;
        }
        userName = account->pw_name;
        uid = account->pw_uid;
        privateGroup = account->pw_gid;
        groupName = shared->gr_name;
        gid = shared->gr_gid;
    }
    ~MadeAccounts() {
        if (!userName.empty()) {
            run("userdel", {"--force", QString::fromStdString(userName)});
        }
        if (!groupName.empty()) {
            run("groupdel", {QString::fromStdString(groupName)});
        }
    }
    MadeAccounts(const MadeAccounts&) = delete;
    MadeAccounts& operator=(const MadeAccounts&) = delete;

    bool made() const { return !userName.empty() && !groupName.empty(); }

    std::string userName;
    uid_t uid = 0;
    gid_t privateGroup = 0;
    std::string groupName;
    gid_t gid = 0;

private:
    static bool run(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }
};

}  // namespace orvane::test
