#include "support/MadeAccounts.h"

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <regex>

#include <QProcess>
#include <QString>
#include <QStringList>

namespace orvane::test {

namespace {

// Made and not yet removed, in this process.
int g_held = 0;

bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // The account tools wait up to about 15 s for another's lock on the account files.
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

struct User {
    std::string name;
    gid_t group;
    std::string comment;
};

struct Group {
    std::string name;
    gid_t gid;
    bool hasMembers;
};

// The system's own account files, where the account tools write: not the name service, which
// may hold accounts from elsewhere under the same names.
std::vector<User> localUsers() {
    std::vector<User> users;
    if (FILE* file = std::fopen("/etc/passwd", "re")) {
        while (const passwd* entry = ::fgetpwent(file)) {
            users.push_back(
                {entry->pw_name, entry->pw_gid, entry->pw_gecos ? entry->pw_gecos : ""});
        }
        std::fclose(file);
    }
    return users;
}

std::vector<Group> localGroups() {
    std::vector<Group> groups;
    if (FILE* file = std::fopen("/etc/group", "re")) {
        while (const group* entry = ::fgetgrent(file)) {
            groups.push_back({entry->gr_name, entry->gr_gid,
                              entry->gr_mem != nullptr && entry->gr_mem[0] != nullptr});
        }
        std::fclose(file);
    }
    return groups;
}

// The process id in a name of the naming, and whether it is a user's ('u', 'o') or the group's.
std::optional<std::pair<pid_t, char>> nameOfTheTests(const std::string& name) {
    static const std::regex naming("orvt([1-9][0-9]{0,8})([uog])");
    std::smatch match;
    if (!std::regex_match(name, match, naming)) {
        return std::nullopt;
    }
    return std::pair{pid_t(std::stol(match[1].str())), match[2].str()[0]};
}

// Whether the process that made accounts under this id has ended: no process has the id now
// (this process's own id counts as ended while it holds none, as an earlier process of the id
// made them).
bool ended(pid_t pid) {
    if (pid == ::getpid()) {
        return g_held == 0;
    }
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

std::vector<std::string> MadeAccounts::removeLeftovers() {
    std::vector<std::string> removed;
    if (::geteuid() != 0) {
        return removed;
    }
    for (const User& user : localUsers()) {
        const auto name = nameOfTheTests(user.name);
        if (name && name->second != 'g' && user.comment == kComment && ended(name->first) &&
            run("userdel", {"--force", QString::fromStdString(user.name)})) {
            removed.push_back(user.name);
        }
    }
    // Read again: the users removed took their private groups with them, and left the others.
    const std::vector<User> users = localUsers();
    for (const Group& group : localGroups()) {
        const auto name = nameOfTheTests(group.name);
        const bool someonesPrimary = std::any_of(
            users.begin(), users.end(), [&](const User& u) { return u.group == group.gid; });
        if (name && !group.hasMembers && !someonesPrimary && ended(name->first) &&
            run("groupdel", {QString::fromStdString(group.name)})) {
            removed.push_back(group.name);
        }
    }
    return removed;
}

MadeAccounts::MadeAccounts() {
    if (::geteuid() != 0) {
        return;
    }
    removeLeftovers();
    ++g_held;
    const std::string stem = "orvt" + std::to_string(::getpid());
    m_user = stem + "u";
    m_group = stem + "g";
    m_otherUser = stem + "o";
    const QString user = QString::fromStdString(m_user);
    const QString group = QString::fromStdString(m_group);
    m_userMade = run("useradd", {"--user-group", "--no-create-home", "--shell", "/usr/sbin/nologin",
                                 "--comment", kComment, user});
    m_groupMade = m_userMade && run("groupadd", {group});
    m_otherUserMade =
        m_groupMade && run("useradd", {"--user-group", "--groups", group, "--no-create-home",
                                       "--shell", "/usr/sbin/nologin", "--comment", kComment,
                                       QString::fromStdString(m_otherUser)});
    const passwd* account = ::getpwnam(m_user.c_str());
    const ::group* shared = ::getgrnam(m_group.c_str());
    if (!m_otherUserMade || !run("usermod", {"--append", "--groups", group, user}) || !account ||
        !shared) {
        removeMade();
        return;
    }
    userName = account->pw_name;
    uid = account->pw_uid;
    privateGroup = account->pw_gid;
    groupName = shared->gr_name;
    gid = shared->gr_gid;
    const passwd* other = ::getpwnam(m_otherUser.c_str());
    if (!other) {
        removeMade();
        return;
    }
    otherUserName = other->pw_name;
    otherUid = other->pw_uid;
}

MadeAccounts::~MadeAccounts() {
    removeMade();
}

void MadeAccounts::removeMade() {
    for (const auto& [made, name] :
         {std::pair{m_userMade, m_user}, {m_otherUserMade, m_otherUser}}) {
        if (made) {
            run("userdel", {"--force", QString::fromStdString(name)});
            // Where the system keeps a user's private group when the user goes.
            if (::getgrnam(name.c_str())) {
                run("groupdel", {QString::fromStdString(name)});
            }
        }
    }
    if (m_groupMade) {
        run("groupdel", {QString::fromStdString(m_group)});
    }
    if (!m_user.empty()) {
        --g_held;
    }
    m_userMade = m_groupMade = m_otherUserMade = false;
    m_user.clear();
    m_otherUser.clear();
    userName.clear();
    groupName.clear();
    otherUserName.clear();
}

}  // namespace orvane::test
