#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Whether a folder may hold the user's files: the one rule every place that keeps files of the
// program's applies. Any thread may call it.
namespace orvane::platform {

// What the accounts database says about a group, as far as the rule needs it: whether a group is
// a user's own private group, the user's primary group named as the user with no other member
// (listed in the group, or having it as primary group). The group a desktop gives each user under
// the umask 002, and the one that makes a folder its group may write no less private.
class GroupDatabase {
public:
    // The system's, through the name service; answers are kept for the process.
    GroupDatabase() = default;
    // From files in the form of /etc/passwd and /etc/group (tests).
    GroupDatabase(std::filesystem::path passwd, std::filesystem::path group);

    bool isPrivateGroupOf(gid_t group, uid_t user) const;
    // The account's name, empty when it has none.
    std::string userName(uid_t user) const;
    std::string groupName(gid_t group) const;

private:
    bool lookUp(gid_t group, uid_t user) const;

    std::optional<std::pair<std::filesystem::path, std::filesystem::path>> m_files;
    mutable std::mutex m_mutex;
    mutable std::map<std::pair<gid_t, uid_t>, bool> m_known;
};

const GroupDatabase& systemGroups();

// What a folder is to serve as.
enum class FolderUse {
    // One of the user's standard folders as set (home, settings, data, caches, documents): a link
    // there is the user's own choice. The user's or the system's; where others may write, only
    // the owner of an entry may rename or remove it (the sticky bit).
    standard,
    // A folder of the program's: the user's, and nobody else may add, rename or remove what it
    // holds.
    unchangeable,
    // A folder of the program's that nobody else may even enter.
    closed,
};

// What a folder's access list (POSIX ACL) lets others do beyond what its mode says: the users
// and groups it names and the entry of the folder's group, each with what the list's mask leaves
// of it (read 4, write 2, enter 1). Only a folder with an extended list has one; its mode's group
// bits then show the mask, not what the folder's group may do.
struct AccessList {
    struct Entry {
        bool group = false;
        unsigned id = 0;
        mode_t allowed = 0;
    };
    std::vector<Entry> named;
    mode_t groupEntry = 0;
};

// The folder's extended access list, read from what was opened; none when it has none (or its
// file system keeps none). `error` says why a list that is there could not be read.
std::optional<AccessList> accessListOf(int fd, std::string* error = nullptr);

// Why the folder (as fstat describes it, and its extended access list, if any, for the
// effective user) may not serve so, in words for the user that end in what the user can do about
// it (for example "chmod go-w FOLDER" or "setfacl -x u:1234 FOLDER"); none when it may. "Nobody
// else" counts the user's own private group as the user: a folder its group may write is refused
// only when that group is another. A list's entries are judged as the mode's are: a user it
// names other than the user, or a group other than the user's private group, that may change
// the folder (or, for FolderUse::closed, enter it) has it refused.
std::optional<std::string> folderRefusal(const struct stat& info,
                                         const std::optional<AccessList>& access,
                                         const std::filesystem::path& folder, FolderUse use,
                                         const GroupDatabase& groups = systemGroups());
// A folder without an extended access list.
std::optional<std::string> folderRefusal(const struct stat& info,
                                         const std::filesystem::path& folder, FolderUse use,
                                         const GroupDatabase& groups = systemGroups());
// The folder that was opened, its mode and its access list as they are now.
std::optional<std::string> folderRefusal(int fd, const std::filesystem::path& folder,
                                         FolderUse use,
                                         const GroupDatabase& groups = systemGroups());

}  // namespace orvane::platform
