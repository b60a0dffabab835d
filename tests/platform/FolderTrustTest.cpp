/*
 * Tests folderRefusal, which returns nothing when a folder may be used as asked and otherwise one
 * line saying who else may change or enter it, with the chmod or setfacl command that stops them.
 * The first two tests give it a made-up stat record and access list, plus a GroupDatabase that
 * Accounts builds from passwd and group files in a temporary folder, so each case sets owners,
 * groups and members itself. The later tests open a real folder, set its ACL through libacl and
 * call the overloads taking a descriptor, which read the mode and the list themselves. Two of
 * these need accounts that only root can make, and skip otherwise.
 */
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "platform/FolderTrust.h"
#include "support/MadeAccounts.h"

namespace orvane::platform {
namespace {

// The user the test runs as is "ada" in each database below, whatever the user's real name and
// groups: ada's primary group is 4100; bob, carol and dan are other users.
const uid_t kAda = ::geteuid();
// The ids just after the running user's, so they always differ from it; only the generated passwd
// file gives them names.
const uid_t kBob = kAda + 1;
const uid_t kCarol = kAda + 2;

// A database of the users and groups given, in the form of /etc/passwd and /etc/group.
class Accounts {
public:
    // Writes passwd with the three users and group with the lines given as they are. With
    // carolShares, carol's primary group is 4100 too, so ada's group is then another user's
    // primary group as well. Both streams close when the constructor ends, which flushes the files
    // before database() is used.
    Accounts(const std::vector<std::string>& groups, bool carolShares = false) {
        const std::string folder = m_folder.path().toStdString();
        std::ofstream passwd(folder + "/passwd");
        passwd << "ada:x:" << kAda << ":4100:Ada:/home/ada:/bin/sh\n"
               << "bob:x:" << kBob << ":4101:Bob:/home/bob:/bin/sh\n"
               << "carol:x:" << kCarol << ":" << (carolShares ? 4100 : 4102)
               << ":Carol:/home/carol:/bin/sh\n";
        std::ofstream group(folder + "/group");
        for (const auto& line : groups) {
            group << line << "\n";
        }
    }
    // Each call builds a new GroupDatabase over the two files in this object's temporary folder.
    GroupDatabase database() const {
        const std::string folder = m_folder.path().toStdString();
        return GroupDatabase(folder + "/passwd", folder + "/group");
    }

private:
    // Holds passwd and group; QTemporaryDir removes the folder and both files when the Accounts is
    // destroyed.
    QTemporaryDir m_folder;
};

// A stat record for a directory with only the type, permission bits, owner and group set and the
// rest zeroed. It defaults to ada's folder in ada's primary group, so a case changes only what it
// tests.
struct stat folderStat(mode_t mode, uid_t owner = kAda, gid_t group = 4100) {
    struct stat info {};
    info.st_mode = S_IFDIR | mode;
    info.st_uid = owner;
    info.st_gid = group;
    return info;
}

// The one rule, case by case: who besides the user may change or enter a folder, with the user's
// own private group (primary, named as the user, no other member) counted as the user, as a
// desktop's umask 002 needs. Each refusal names what the user can do.
TEST(FolderTrust, AFolderIsRefusedOnlyWhenSomeoneElseMayChangeOrEnterIt) {
    // Each user has a private group named as the user with no members listed; staff (50) lists ada
    // and bob, so it is never ada's alone.
    const std::vector<std::string> privateGroups{
        "ada:x:4100:", "bob:x:4101:", "carol:x:4102:", "staff:x:50:ada,bob"};
    // refusal is nullopt when the folder is accepted for the use given; otherwise it is the exact
    // line expected.
    struct Case {
        const char* name;
        std::vector<std::string> groups;
        bool carolShares;
        struct stat info;
        FolderUse use;
        std::optional<std::string> refusal;
    };
    const std::string folder = "/home/ada/.config";
    // Worked cases: 0775 in group 4100 passes as unchangeable, because group ada lists nobody else
    // and no other user has 4100 as primary group; with carolShares the same mode is refused. 0755
    // passes as unchangeable but not as closed, since a closed folder lets nobody else look in.
    // For 0777 the command is chmod o-w when the group is ada's private one, but chmod go-w when
    // the group is staff, because the group's write must go too.
    const std::vector<Case> cases{
        {"private", privateGroups, false, folderStat(0700), FolderUse::closed, std::nullopt},
        {"others may look in: changeable by nobody else", privateGroups, false, folderStat(0755),
         FolderUse::unchangeable, std::nullopt},
        {"others may look in: not closed", privateGroups, false, folderStat(0755),
         FolderUse::closed, "others may look into it (mode 0755); chmod go-rwx /home/ada/.config"},
        {"the user's private group may change it (umask 002)", privateGroups, false,
         folderStat(0775), FolderUse::unchangeable, std::nullopt},
        {"the user's private group may change it: a standard folder", privateGroups, false,
         folderStat(0775), FolderUse::standard, std::nullopt},
        {"the user's private group may enter it: closed", privateGroups, false, folderStat(0770),
         FolderUse::closed, std::nullopt},
        {"the private group listing the user alone",
         {"ada:x:4100:ada"},
         false,
         folderStat(0775),
         FolderUse::unchangeable,
         std::nullopt},
        {"a group with another member",
         {"ada:x:4100:ada,bob"},
         false,
         folderStat(0775),
         FolderUse::unchangeable,
         "its group ada (id 4100), which is not this user's own alone, may add, rename or "
         "remove what it holds (mode 0775); chmod g-w /home/ada/.config"},
        {"a group another user has as primary group", privateGroups, true, folderStat(0775),
         FolderUse::unchangeable,
         "its group ada (id 4100), which is not this user's own alone, may add, rename or "
         "remove what it holds (mode 0775); chmod g-w /home/ada/.config"},
        {"a group with another member may look in: not closed",
         {"ada:x:4100:bob"},
         false,
         folderStat(0750),
         FolderUse::closed,
         "others may look into it (mode 0750); chmod go-rwx /home/ada/.config"},
        {"the user's primary group named otherwise",
         {"users:x:4100:"},
         false,
         folderStat(0775),
         FolderUse::unchangeable,
         "its group users (id 4100), which is not this user's own alone, may add, rename or "
         "remove what it holds (mode 0775); chmod g-w /home/ada/.config"},
        {"a group that is not the user's primary group", privateGroups, false,
         folderStat(0775, kAda, 50), FolderUse::unchangeable,
         "its group staff (id 50), which is not this user's own alone, may add, rename or "
         "remove what it holds (mode 0775); chmod g-w /home/ada/.config"},
        {"another user's private group", privateGroups, false, folderStat(0775, kAda, 4101),
         FolderUse::standard,
         "its group bob (id 4101), which is not this user's own alone, may add, rename or "
         "remove what it holds (mode 0775); chmod g-w /home/ada/.config"},
        {"a group the database does not have",
         {},
         false,
         folderStat(0775),
         FolderUse::standard,
         "its group id 4100, which is not this user's own alone, may add, rename or "
         "remove what it holds (mode 0775); chmod g-w /home/ada/.config"},
        {"a group the database does not have, not writable",
         {},
         false,
         folderStat(0755),
         FolderUse::unchangeable,
         std::nullopt},
        {"world-writable, the group the user's", privateGroups, false, folderStat(0777),
         FolderUse::standard,
         "others may add, rename or remove what it holds (mode 0777); chmod o-w "
         "/home/ada/.config"},
        {"world-writable, the group another's", privateGroups, false, folderStat(0777, kAda, 50),
         FolderUse::unchangeable,
         "others may add, rename or remove what it holds (mode 0777); chmod go-w "
         "/home/ada/.config"},
        {"world-writable and sticky: a standard folder", privateGroups, false,
         folderStat(01777, kAda, 50), FolderUse::standard, std::nullopt},
        {"world-writable and sticky: not the program's own", privateGroups, false,
         folderStat(01777), FolderUse::unchangeable,
         "others may add, rename or remove what it holds (mode 1777); chmod o-w "
         "/home/ada/.config"},
        {"the system's: a standard folder", privateGroups, false, folderStat(0755, 0, 0),
         FolderUse::standard, std::nullopt},
        {"another user's", privateGroups, false, folderStat(0700, kBob, 4101), FolderUse::standard,
         "it belongs to another user (user id " + std::to_string(kBob) +
             "); move it aside or use a folder of your own"},
        {"not a folder", privateGroups, false,
         [] {
             // Starts from the directory record and swaps the type for S_IFREG, keeping owner and
             // group, so only the type differs.
             struct stat info = folderStat(0600);
             info.st_mode = S_IFREG | 0600;
             return info;
         }(),
         FolderUse::standard, "it is not a folder; move what is there aside"},
    };
    // Each case gets its own Accounts, because cases differ in group lines and in carol's primary
    // group.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Accounts accounts(c.groups, c.carolShares);
        const GroupDatabase groups = accounts.database();
        // Compares the whole optional: an unexpected refusal, a missing one, or text that differs
        // in any character all fail.
        EXPECT_EQ(folderRefusal(c.info, folder, c.use, groups), c.refusal);
    }
}

// A folder with an access list (ACL): the users and groups it names and the folder's group's own
// entry are judged as the mode's group is, each with what the mask leaves it (the mode's group
// bits are then the mask). The user named, or the user's private group, is the user; any other
// that may change the folder (or enter a closed one) has it refused, with the setfacl command that
// takes the entries away.
TEST(FolderTrust, AnAccessListIsJudgedByItsEntries) {
    using Entry = AccessList::Entry;
    // The same private groups as the first test; staff lists bob, so a staff entry is never ada's
    // alone.
    const std::vector<std::string> privateGroups{
        "ada:x:4100:", "bob:x:4101:", "carol:x:4102:", "staff:x:50:ada,bob"};
    // access holds the named entries, each Entry{group, id, allowed}, and then the folder's
    // group's own entry; the mode's group bits stand for the mask.
    struct Case {
        const char* name;
        struct stat info;
        AccessList access;
        FolderUse use;
        std::optional<std::string> refusal;
    };
    const std::string folder = "/home/ada/.config";
    const std::string bob = std::to_string(kBob);
    // The line expected whenever bob's entry alone lets someone change the folder; several cases
    // share it.
    const std::string bobMayChange = "its access list (ACL) lets user bob (id " + bob +
                                     ") add, rename or remove what it holds; setfacl -x u:" + bob +
                                     " /home/ada/.config";
    // Worked cases: in mode 0770 the mask is 7, so bob allowed 3 (write and search) may change the
    // folder and is refused even for a standard one. In 0750 the mask 5 leaves bob allowed 5 only
    // looking in, which passes as unchangeable but fails as closed. Several named entries become
    // one line and one setfacl -x listing user entries and then group entries. Ids without an
    // account appear alone. Sticky 01770 makes bob's write acceptable for a standard folder only.
    const std::vector<Case> cases{
        {"another user may change it", folderStat(0770), {{Entry{false, kBob, 7}}, 0},
         FolderUse::unchangeable, bobMayChange},
        {"another user may change it: a standard folder", folderStat(0770),
         {{Entry{false, kBob, 7}}, 0}, FolderUse::standard, bobMayChange},
        {"another user may change it: the folder's group the user's private group",
         folderStat(0770), {{Entry{false, kBob, 3}}, 7}, FolderUse::standard, bobMayChange},
        {"another group may change it", folderStat(0770), {{Entry{true, 50, 7}}, 0},
         FolderUse::unchangeable,
         "its access list (ACL) lets group staff (id 50) add, rename or remove what it holds; "
         "setfacl -x g:50 /home/ada/.config"},
        {"another user and two groups may change it", folderStat(0770),
         {{Entry{false, kBob, 2}, Entry{true, 50, 6}, Entry{true, 4102, 7}}, 0},
         FolderUse::standard,
         "its access list (ACL) lets user bob (id " + bob +
             "), group staff (id 50) and group carol (id 4102) add, rename or remove what it "
             "holds; setfacl -x u:" +
             bob + ",g:50,g:4102 /home/ada/.config"},
        {"a user and a group without an account: their ids alone", folderStat(0770),
         {{Entry{false, kAda + 7, 7}, Entry{true, 4999, 7}}, 0}, FolderUse::unchangeable,
         "its access list (ACL) lets user id " + std::to_string(kAda + 7) +
             " and group id 4999 add, rename or remove what it holds; setfacl -x u:" +
             std::to_string(kAda + 7) + ",g:4999 /home/ada/.config"},
        {"another user may look in: not changeable", folderStat(0750),
         {{Entry{false, kBob, 5}}, 0}, FolderUse::unchangeable, std::nullopt},
        {"another user may look in: not closed", folderStat(0750), {{Entry{false, kBob, 5}}, 0},
         FolderUse::closed,
         "its access list (ACL) lets user bob (id " + bob + ") look into it; setfacl -x u:" +
             bob + " /home/ada/.config"},
        {"the list names the user alone", folderStat(0770), {{Entry{false, kAda, 7}}, 0},
         FolderUse::closed, std::nullopt},
        {"the list names the user's private group", folderStat(0770), {{Entry{true, 4100, 7}}, 0},
         FolderUse::closed, std::nullopt},
        {"the mask as the group's bits, the folder's group another's that the list gives nothing",
         folderStat(0770, kAda, 50), {{Entry{false, kAda, 7}}, 0}, FolderUse::closed,
         std::nullopt},
        {"the folder's group another's that the list lets change it", folderStat(0770, kAda, 50),
         {{Entry{false, kAda, 7}}, 7}, FolderUse::standard,
         "its group staff (id 50), which is not this user's own alone, may add, rename or remove "
         "what it holds (mode 0770); chmod g-w /home/ada/.config"},
        {"the folder's group another's that the list lets look in: not closed",
         folderStat(0750, kAda, 50), {{}, 5}, FolderUse::closed,
         "others may look into it (mode 0750); chmod go-rwx /home/ada/.config"},
        {"world-writable as well", folderStat(0777), {{Entry{false, kBob, 7}}, 7},
         FolderUse::standard,
         "others may add, rename or remove what it holds (mode 0777); chmod o-w "
         "/home/ada/.config"},
        {"sticky: a standard folder", folderStat(01770), {{Entry{false, kBob, 7}}, 0},
         FolderUse::standard, std::nullopt},
        {"sticky: not the program's own", folderStat(01770), {{Entry{false, kBob, 7}}, 0},
         FolderUse::unchangeable, bobMayChange},
    };
    // One database serves every case here, since only the stat record and the list vary.
    const Accounts accounts(privateGroups);
    const GroupDatabase groups = accounts.database();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Uses the overload that takes the access list beside the stat record.
        EXPECT_EQ(folderRefusal(c.info, c.access, folder, c.use, groups), c.refusal);
    }
}

// The first user id from `from` on that no account has.
uid_t userWithoutAccount(uid_t from) {
    // Asks the system's account database, not the made-up files, and scans upward one id at a time
    // until getpwuid finds no user.
    while (::getpwuid(from) != nullptr) {
        ++from;
    }
    return from;
}

// The first group id from `from` on for which getgrgid finds no group, scanning upward one id at a
// time.
gid_t groupWithoutAccount(gid_t from) {
    while (::getgrgid(from) != nullptr) {
        ++from;
    }
    return from;
}

// The access list as the folder has it, read from what was opened, the mask applied; none for a
// folder whose list is its mode alone. The users and groups it names need no account (these have
// none: the line gives their ids alone).
TEST(FolderTrust, TheAccessListIsReadFromTheFolder) {
    QTemporaryDir root;
    const std::filesystem::path folder = root.path().toStdString() + "/folder";
    // Mode 0700 with no ACL set yet, so the folder's list is its mode alone.
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const uid_t bobId = userWithoutAccount(kBob + 4242);
    const std::string bob = std::to_string(bobId);
    const std::string staff = std::to_string(groupWithoutAccount(::getegid() + 4242));
    // With only the mode, accessListOf returns nothing, and the private folder passes even as
    // closed.
    EXPECT_FALSE(accessListOf(fd));
    EXPECT_EQ(folderRefusal(fd, folder, FolderUse::closed), std::nullopt);
    // Replaces the folder's whole ACL through the open descriptor. An ASSERT_NE failure here ends
    // only the lambda, not the test; a failed set reports errno's message.
    const auto give = [&](const std::string& text) {
        acl_t acl = ::acl_from_text(text.c_str());
        ASSERT_NE(acl, nullptr) << text;
        EXPECT_EQ(::acl_set_fd(fd, acl), 0) << std::generic_category().message(errno);
        ::acl_free(acl);
    };

    // The mask takes the write away: others may look in, not change it.
    give("u::rwx,u:" + bob + ":rwx,g::---,g:" + staff + ":rw-,m::r-x,o::---");
    // Mask r-x: bob's rwx reads back as 5 and staff's rw- as 4, while g:: is --- so groupEntry is
    // 0; bob's user entry comes first, staff's group entry second.
    const auto access = accessListOf(fd);
    ASSERT_TRUE(access);
    ASSERT_EQ(access->named.size(), 2u);
    EXPECT_FALSE(access->named[0].group);
    EXPECT_EQ(access->named[0].id, unsigned(bobId));
    EXPECT_EQ(access->named[0].allowed, mode_t(5));
    EXPECT_TRUE(access->named[1].group);
    EXPECT_EQ(std::to_string(access->named[1].id), staff);
    EXPECT_EQ(access->named[1].allowed, mode_t(4));
    EXPECT_EQ(access->groupEntry, mode_t(0));
    // After the mask nobody else may write, so unchangeable passes; closed is refused because both
    // named entries may still read.
    EXPECT_EQ(folderRefusal(fd, folder, FolderUse::unchangeable), std::nullopt);
    EXPECT_EQ(folderRefusal(fd, folder, FolderUse::closed),
              "its access list (ACL) lets user id " + bob + " and group id " + staff +
                  " look into it; setfacl -x u:" + bob + ",g:" + staff + " " + folder.string());

    // With mask rwx, bob keeps rwx and staff rw-, so both may change it; staff's write without
    // search is enough to be refused.
    give("u::rwx,u:" + bob + ":rwx,g::---,g:" + staff + ":rw-,m::rwx,o::---");
    EXPECT_EQ(folderRefusal(fd, folder, FolderUse::standard),
              "its access list (ACL) lets user id " + bob + " and group id " + staff +
                  " add, rename or remove what it holds; setfacl -x u:" + bob + ",g:" + staff +
                  " " + folder.string());

    // Naming the user alone: as the mode alone.
    give("u::rwx,u:" + std::to_string(kAda) + ":rwx,g::---,m::rwx,o::---");
    // A named entry for the running user is ada herself, so it is judged as the mode alone and
    // passes as closed.
    EXPECT_EQ(folderRefusal(fd, folder, FolderUse::closed), std::nullopt);
    ::close(fd);
}

// Real accounts, made for the test: the access-list line names each user and group it lets
// change (or look into) the folder, with the id; one without an account keeps its id alone. The
// command keeps the ids, which always work.
TEST(FolderTrust, AnAccessListLineNamesTheAccountsItLetsIn) {
    // made() is false when the process may not create the accounts; the test then skips rather
    // than fails.
    const test::MadeAccounts accounts;
    if (!accounts.made()) {
        GTEST_SKIP() << "only root may make the accounts this needs";
    }
    QTemporaryDir root;
    const std::filesystem::path folder = root.path().toStdString() + "/folder";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::string user = std::to_string(accounts.uid);
    const std::string group = std::to_string(accounts.gid);
    const std::string own = std::to_string(accounts.privateGroup);
    // A group id with no account, so its entry is shown by its id alone.
    const std::string nameless = std::to_string(groupWithoutAccount(accounts.gid + 4242));
    const auto give = [&](const std::string& text) {
        acl_t acl = ::acl_from_text(text.c_str());
        ASSERT_NE(acl, nullptr) << text;
        EXPECT_EQ(::acl_set_fd(fd, acl), 0) << std::generic_category().message(errno);
        ::acl_free(acl);
    };
    struct Case {
        const char* name;
        std::string list;
        FolderUse use;
        std::string refusal;
    };
    // The expected lines use the names of the accounts made on this system; the user's private
    // group is shown under the user's name. The setfacl commands always give ids, never names.
    const std::vector<Case> cases{
        {"another user may change it", "u::rwx,u:" + user + ":rwx,g::---,m::rwx,o::---",
         FolderUse::unchangeable,
         "its access list (ACL) lets user " + accounts.userName + " (id " + user +
             ") add, rename or remove what it holds; setfacl -x u:" + user + " " +
             folder.string()},
        {"a group with a member and a group without an account may change it",
         "u::rwx,g::---,g:" + group + ":rwx,g:" + nameless + ":-wx,m::rwx,o::---",
         FolderUse::standard,
         "its access list (ACL) lets group " + accounts.groupName + " (id " + group +
             ") and group id " + nameless + " add, rename or remove what it holds; setfacl -x g:" +
             group + ",g:" + nameless + " " + folder.string()},
        {"another user and that user's private group may look in: not closed",
         "u::rwx,u:" + user + ":r-x,g::---,g:" + own + ":r-x,m::r-x,o::---", FolderUse::closed,
         "its access list (ACL) lets user " + accounts.userName + " (id " + user +
             ") and group " + accounts.userName + " (id " + own +
             ") look into it; setfacl -x u:" + user + ",g:" + own + " " + folder.string()},
    };
    // Each give replaces the whole list, so no case carries entries into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        give(c.list);
        // The descriptor overload reads the folder's mode and ACL itself; no GroupDatabase is
        // passed.
        EXPECT_EQ(folderRefusal(fd, folder, c.use), c.refusal);
    }
    ::close(fd);
}

// Real groups, made for the test: a folder that a group with another member may change names the
// group as the access-list line does, with its id; a group id that no group has, the id alone.
TEST(FolderTrust, TheGroupLineNamesTheGroupAsTheAccessListLineDoes) {
    const test::MadeAccounts accounts;
    if (!accounts.made()) {
        GTEST_SKIP() << "only root may make the accounts and give a folder to a group";
    }
    QTemporaryDir root;
    const std::filesystem::path folder = root.path().toStdString() + "/folder";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // A group id that no group has, searched from past the made group's id.
    const gid_t nameless = groupWithoutAccount(accounts.gid + 4242);
    struct Case {
        const char* name;
        gid_t group;
        std::string refusal;
    };
    // The shared tail of each line; its mode 0775 matches the chmod in the loop.
    const std::string rest =
        ", which is not this user's own alone, may add, rename or remove what it holds (mode "
        "0775); chmod g-w " +
        folder.string();
    const std::vector<Case> cases{
        {"a group with another member", accounts.gid,
         "its group " + accounts.groupName + " (id " + std::to_string(accounts.gid) + ")" + rest},
        {"another user's private group", accounts.privateGroup,
         "its group " + accounts.userName + " (id " + std::to_string(accounts.privateGroup) + ")" +
             rest},
        {"a group id that no group has", nameless,
         "its group id " + std::to_string(nameless) + rest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // uid_t(-1) leaves the owner as it is, so only the group changes.
        ASSERT_EQ(::chown(folder.c_str(), uid_t(-1), c.group), 0);
        ASSERT_EQ(::chmod(folder.c_str(), 0775), 0);
        // A fresh descriptor each round, opened after chown and chmod, so the folder is read with
        // its new group and mode.
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        // Mode 0775 lets the group write, so each case is refused as unchangeable with the group
        // named as shown.
        EXPECT_EQ(folderRefusal(fd, folder, FolderUse::unchangeable), c.refusal);
        ::close(fd);
    }
}

// A folder whose name needs quoting is quoted in the command the user is told.
TEST(FolderTrust, TheCommandNamesTheFolderAsOneWord) {
    // ada's private group alone, so the 0777 folder's only problem is others' write.
    const Accounts accounts({"ada:x:4100:"});
    // The command names the path in single quotes, with each quote inside it written as '\'' so
    // that the shell reads the whole path as one word.
    EXPECT_EQ(folderRefusal(folderStat(0777), "/home/ada/my 'files'", FolderUse::standard,
                            accounts.database()),
              "others may add, rename or remove what it holds (mode 0777); chmod o-w "
              "'/home/ada/my '\\''files'\\'''");
}

}  // namespace
}  // namespace orvane::platform
