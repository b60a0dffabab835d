#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace orvane::test {

// A user with a private group of its own (the primary group, named as the user, no other member),
// another user made the same way, and a group of its own with both users as its members, made in
// the system's accounts for one test and removed with it: real accounts, named by the name
// service. Only root can make them; made() says whether they were. One at a time in a process:
// the names are the process id's, orvt<pid>u, orvt<pid>o and orvt<pid>g, and the users carry
// kComment.
//
// A process that is killed (a test's timeout, Ctrl+C, kill -9) cannot remove its accounts: each
// new one first removes those of processes that have ended (see removeLeftovers), and a making
// that fails part-way removes what it made.
class MadeAccounts {
public:
    MadeAccounts();
    ~MadeAccounts();
    MadeAccounts(const MadeAccounts&) = delete;
    MadeAccounts& operator=(const MadeAccounts&) = delete;

    bool made() const { return !userName.empty() && !groupName.empty() && !otherUserName.empty(); }

    // Removes, from the system's own account files, the accounts that this class made for a
    // process that is no longer running (and for this process, whose earlier owner of the id
    // has ended): a user of the naming only with kComment, a group of the naming only when no
    // user has it as primary group and no user but the user of its process id is its member.
    // Answers the names removed; nothing unless run as root.
    static std::vector<std::string> removeLeftovers();

    // What every user made here carries in its account, so that no other account is taken for
    // one.
    static constexpr const char* kComment = "orvane test account";

    std::string userName;
    uid_t uid = 0;
    gid_t privateGroup = 0;
    std::string groupName;
    gid_t gid = 0;
    // Another user, in that group too: someone else on the same machine.
    std::string otherUserName;
    uid_t otherUid = 0;

private:
    void removeMade();

    bool m_userMade = false;
    bool m_groupMade = false;
    bool m_otherUserMade = false;
    std::string m_user;
    std::string m_group;
    std::string m_otherUser;
};

}  // namespace orvane::test
