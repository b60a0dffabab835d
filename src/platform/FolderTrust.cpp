/*
 * Decides whether a folder may be used by the process's effective user, returning a one-line
 * reason with a shell command that would put it right, or nothing when it passes. folderRefusal
 * works from the folder's stat and, when there is one, its POSIX access list, which accessListOf
 * reads through libacl with the mask already folded into the named and group entries. Group and
 * ACL rights are excused when they belong to the user's own private group. GroupDatabase decides
 * this from given passwd and group files or from the system's name service, caching each answer.
 * The descriptor form reads stat and list itself; the other forms take them from the caller.
 */
#include "platform/FolderTrust.h"

#include <acl/libacl.h>
#include <grp.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/acl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <system_error>
#include <vector>

namespace orvane::platform {

namespace {

// Enough for any entry of a real database; a longer one is read as missing.
constexpr std::size_t kEntryBytes = 1 << 16;

// A passwd entry copied out of the read buffer, so it outlives the next read; group is the primary
// group id.
struct UserEntry {
    std::string name;
    uid_t uid;
    gid_t group;
};

// A group entry with its member names copied from the null-terminated gr_mem list.
struct GroupEntry {
    std::string name;
    gid_t gid;
    std::vector<std::string> members;
};

// A null name becomes empty, which lookUp treats as having no private group.
UserEntry userOf(const passwd& entry) {
    return {entry.pw_name ? entry.pw_name : "", entry.pw_uid, entry.pw_gid};
}

GroupEntry groupOf(const group& entry) {
    GroupEntry result{entry.gr_name ? entry.gr_name : "", entry.gr_gid, {}};
    // A null or empty gr_mem gives no members.
    for (char** member = entry.gr_mem; member && *member; ++member) {
        result.members.emplace_back(*member);
    }
    return result;
}

// Every entry of a file in the form of /etc/passwd or /etc/group, read by `read` (fgetpwent_r,
// fgetgrent_r), in order, until `each` says stop.
template <class Raw, class Entry>
void eachEntryIn(const std::filesystem::path& file, int (*read)(FILE*, Raw*, char*, size_t, Raw**),
                 Entry (*convert)(const Raw&), const std::function<bool(const Entry&)>& each) {
    // The "e" mode opens the stream close-on-exec; a file that cannot be opened yields no entries
    // at all.
    FILE* stream = std::fopen(file.c_str(), "re");
    if (!stream) {
        return;
    }
    // Each entry is converted inside the loop because the raw entry's strings point into this
    // buffer, which the next read overwrites.
    std::vector<char> buffer(kEntryBytes);
    Raw entry{};
    Raw* found = nullptr;
    // Stops at end of file, at any read error (ERANGE for an entry longer than the buffer among
    // them), or when each returns false.
    while (read(stream, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        if (!each(convert(entry))) {
            break;
        }
    }
    std::fclose(stream);
}

void eachUserIn(const std::filesystem::path& file,
                const std::function<bool(const UserEntry&)>& each) {
    eachEntryIn<passwd, UserEntry>(file, ::fgetpwent_r, userOf, each);
}

void eachGroupIn(const std::filesystem::path& file,
                 const std::function<bool(const GroupEntry&)>& each) {
    eachEntryIn<group, GroupEntry>(file, ::fgetgrent_r, groupOf, each);
}

// The name service's enumeration is one position for the whole process.
std::mutex& enumerationMutex() {
    static std::mutex mutex;
    return mutex;
}

// Walks the name service's users from the start; the lock keeps any other enumeration in this
// process from moving the shared position meanwhile, and endpwent still runs after an early stop.
void eachSystemUser(const std::function<bool(const UserEntry&)>& each) {
    std::lock_guard lock(enumerationMutex());
    std::vector<char> buffer(kEntryBytes);
    passwd entry{};
    passwd* found = nullptr;
    ::setpwent();
    while (::getpwent_r(&entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        if (!each(userOf(entry))) {
            break;
        }
    }
    ::endpwent();
}

// The name service's entry of that id, read by `read` (getpwuid_r, getgrgid_r).
template <class Id, class Raw, class Entry>
std::optional<Entry> systemEntry(Id id, int (*read)(Id, Raw*, char*, size_t, Raw**),
                                 Entry (*convert)(const Raw&)) {
    // A nonzero return, including ERANGE, and a missing entry both give no value, so callers
    // cannot tell them apart.
    std::vector<char> buffer(kEntryBytes);
    Raw entry{};
    Raw* found = nullptr;
    if (read(id, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) {
        return std::nullopt;
    }
    return convert(entry);
}

using AccountFiles = std::optional<std::pair<std::filesystem::path, std::filesystem::path>>;

// The user of that id in the files, when given, else in the name service.
std::optional<UserEntry> userEntry(const AccountFiles& files, uid_t uid) {
    // Without files the name service answers by id directly, with no walk.
    if (!files) {
        return systemEntry<uid_t, passwd, UserEntry>(uid, ::getpwuid_r, userOf);
    }
    std::optional<UserEntry> user;
    // The first entry with that uid wins: returning !user stops the walk as soon as one is found.
    eachUserIn(files->first, [&](const UserEntry& entry) {
        if (entry.uid == uid) {
            user = entry;
        }
        return !user;
    });
    return user;
}

std::optional<GroupEntry> groupEntry(const AccountFiles& files, gid_t gid) {
    if (!files) {
        return systemEntry<gid_t, ::group, GroupEntry>(gid, ::getgrgid_r, groupOf);
    }
    std::optional<GroupEntry> group;
    // As for users, the first matching gid ends the walk.
    eachGroupIn(files->second, [&](const GroupEntry& entry) {
        if (entry.gid == gid) {
            group = entry;
        }
        return !group;
    });
    return group;
}

// Keeps the permission, setuid, setgid and sticky bits as four octal digits: 041777 & 07777 gives
// "1777", 040755 gives "0755".
std::string octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof(text), "%04o", unsigned(mode & 07777));
    return text;
}

// The path as one word of a shell command line.
std::string shellWord(const std::string& text) {
    // Text made only of these characters needs no quoting; empty text is quoted so it still stands
    // as one word ('').
    const bool plain =
        !text.empty() && text.find_first_not_of(
                             "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ"
                             "KLMNOPQRSTUVWXYZ0123456789/._-+,:@%") == std::string::npos;
    if (plain) {
        return text;
    }
    std::string word = "'";
    // Each single quote closes the quoting, adds an escaped quote and reopens it: it's becomes
    // 'it'\''s'.
    for (const char c : text) {
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return word + "'";
}

// The write bit, both in the group bits once shifted down and in permissionsOf's encoding.
constexpr mode_t kWrite = 2;

// What the entry allows (read 4, write 2, enter 1).
mode_t permissionsOf(acl_entry_t entry) {
    acl_permset_t set = nullptr;
    // An entry whose permission set cannot be read allows nothing.
    if (::acl_get_permset(entry, &set) != 0) {
        return 0;
    }
    // acl_get_perm gives 1 when set, 0 when not and -1 on error; only 1 counts.
    return (::acl_get_perm(set, ACL_READ) == 1 ? 4 : 0) |
           (::acl_get_perm(set, ACL_WRITE) == 1 ? 2 : 0) |
           (::acl_get_perm(set, ACL_EXECUTE) == 1 ? 1 : 0);
}

// The user or group a named entry names.
unsigned qualifierOf(acl_entry_t entry, acl_tag_t tag) {
    void* qualifier = ::acl_get_qualifier(entry);
    // A missing qualifier gives id 0.
    if (qualifier == nullptr) {
        return 0;
    }
    const unsigned id = tag == ACL_USER ? unsigned(*static_cast<uid_t*>(qualifier))
                                        : unsigned(*static_cast<gid_t*>(qualifier));
    ::acl_free(qualifier);
    return id;
}

// The list's entries for someone other than the user that allow any of `what`: the users it
// names other than the user and the folder's owner (the user, or the system for a standard
// folder), the groups other than the user's own private group.
std::vector<AccessList::Entry> othersAllowed(const AccessList& access, const struct stat& info,
                                             mode_t what, const GroupDatabase& groups) {
    // The effective user, the one whose access every check concerns.
    const uid_t user = ::geteuid();
    std::vector<AccessList::Entry> others;
    for (const auto& entry : access.named) {
        // For example, on a root-owned standard folder a u:0 entry is passed over, while g:50 with
        // write is kept unless group 50 is the user's private group.
        const bool theUser = entry.group
                                 ? groups.isPrivateGroupOf(gid_t(entry.id), user)
                                 : uid_t(entry.id) == user || uid_t(entry.id) == info.st_uid;
        // Entries come already limited by the mask, so one the mask cuts to nothing is left out.
        if (!theUser && (entry.allowed & what) != 0) {
            others.push_back(entry);
        }
    }
    return others;
}

// "user alice (id 1234)" or "group staff (id 50)"; the id alone where no account has it:
// "group id 50".
std::string accountNamed(bool group, unsigned id, const GroupDatabase& accounts) {
    // An empty name, whether the account is absent or nameless, falls back to the id-only form.
    const std::string name = group ? accounts.groupName(gid_t(id)) : accounts.userName(uid_t(id));
    const std::string number = std::to_string(id);
    return (group ? "group " : "user ") +
           (name.empty() ? "id " + number : name + " (id " + number + ")");
}

// "user alice (id 1234) and group id 50", and the entries as setfacl takes them, by id, which
// always works: "u:1234,g:50".
std::pair<std::string, std::string> named(const std::vector<AccessList::Entry>& entries,
                                          const GroupDatabase& accounts) {
    std::string names;
    std::string words;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Two entries read "A and B", three "A, B and C".
        names += (i == 0                    ? ""
                  : i + 1 == entries.size() ? " and "
                                            : ", ") +
                 accountNamed(entries[i].group, entries[i].id, accounts);
        // The setfacl words are joined by commas with no spaces, so they stay one argument.
        words += (i == 0 ? "" : ",") + std::string(entries[i].group ? "g:" : "u:") +
                 std::to_string(entries[i].id);
    }
    return {names, words};
}

}  // namespace

std::optional<AccessList> accessListOf(int fd, std::string* error) {
    // acl_extended_fd gives 1 when the file has entries beyond the mode bits, 0 when not, and -1
    // on error.
    const int extended = ::acl_extended_fd(fd);
    // No extended list, or a file system without ACL support, gives no list and leaves error
    // untouched, so callers go by the mode bits alone.
    if (extended == 0 || (extended < 0 && (errno == ENOTSUP || errno == ENOSYS))) {
        return std::nullopt;
    }
    // Any other failure of acl_extended_fd skips acl_get_fd, so errno still holds that failure
    // when it is reported.
    acl_t acl = extended < 0 ? nullptr : ::acl_get_fd(fd);
    if (acl == nullptr) {
        if (error) {
            *error = std::generic_category().message(errno);
        }
        return std::nullopt;
    }
    AccessList access;
    // Without a mask entry nothing is cut off (7 allows everything).
    mode_t mask = 7;
    acl_entry_t entry = nullptr;
    // The mask is applied only after the walk, so its place among the entries does not matter.
    for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl, which, &entry) == 1;
         which = ACL_NEXT_ENTRY) {
        acl_tag_t tag = ACL_UNDEFINED_TAG;
        if (::acl_get_tag_type(entry, &tag) != 0) {
            // An entry whose tag cannot be read is skipped.
            continue;
        }
        switch (tag) {
            case ACL_USER:
            case ACL_GROUP:
                access.named.push_back(
                    {tag == ACL_GROUP, qualifierOf(entry, tag), permissionsOf(entry)});
                break;
            case ACL_GROUP_OBJ:
                access.groupEntry = permissionsOf(entry);
                break;
            case ACL_MASK:
                mask = permissionsOf(entry);
                break;
            // The owner's and others' entries are already in the mode bits, which folderRefusal
            // reads there.
            default:
                break;
        }
    }
    ::acl_free(acl);
    // The mask bounds what every entry but the owner's and others' allows.
    for (auto& named : access.named) {
        named.allowed &= mask;
    }
    // Example: a group entry of rwx (7) under a mask of r-x (5) leaves 5, so the group cannot
    // write.
    access.groupEntry &= mask;
    return access;
}

// Given files replace the name service for every lookup: users from passwd, groups from group.
GroupDatabase::GroupDatabase(std::filesystem::path passwd, std::filesystem::path group)
    : m_files(std::pair(std::move(passwd), std::move(group))) {}

bool GroupDatabase::isPrivateGroupOf(gid_t group, uid_t user) const {
    // Answers, negative ones too, are cached per (group, user) pair for the object's life under
    // the mutex; an account changed later is not noticed once its answer is cached.
    std::lock_guard lock(m_mutex);
    const auto key = std::pair(group, user);
    if (const auto known = m_known.find(key); known != m_known.end()) {
        return known->second;
    }
    // The lookup runs with the lock held, so a second caller asking the same first question waits
    // instead of looking up again.
    const bool answer = lookUp(group, user);
    m_known.emplace(key, answer);
    return answer;
}

// True only when the user's primary group is this one, the group's name equals the user's
// non-empty name, its members name nobody but the user, and no other user has it as primary group.
// Example: alice uid 1000 gid 1000, group alice gid 1000 with no members, and no other passwd line
// with gid 1000 gives true; an unknown user or group gives false.
bool GroupDatabase::lookUp(gid_t gid, uid_t uid) const {
    const auto user = userEntry(m_files, uid);
    const auto group = groupEntry(m_files, gid);
    // The user walk uses the same source as the lookups: the files when given, else the name
    // service under its process-wide lock.
    std::function<void(const std::function<bool(const UserEntry&)>&)> eachUser = eachSystemUser;
    if (m_files) {
        eachUser = [this](const auto& each) { eachUserIn(m_files->first, each); };
    }
    if (!user || !group || user->group != gid || user->name.empty() || group->name != user->name) {
        return false;
    }
    for (const auto& member : group->members) {
        if (member != user->name) {
            return false;
        }
    }
    bool alone = true;
    eachUser([&](const UserEntry& entry) {
        // The walk stops at the first other user with this primary group; the user's own entry
        // keeps it going.
        alone = entry.group != gid || entry.uid == uid;
        return alone;
    });
    return alone;
}

std::string GroupDatabase::userName(uid_t user) const {
    // An unknown user gives an empty name, which accountNamed turns into the id-only form.
    const auto entry = userEntry(m_files, user);
    return entry ? entry->name : std::string();
}

std::string GroupDatabase::groupName(gid_t group) const {
    const auto entry = groupEntry(m_files, group);
    return entry ? entry->name : std::string();
}

const GroupDatabase& systemGroups() {
    // Built once on first use and shared by every caller.
    static const GroupDatabase groups;
    return groups;
}

std::optional<std::string> folderRefusal(const struct stat& info,
                                         const std::optional<AccessList>& access,
                                         const std::filesystem::path& folder, FolderUse use,
                                         const GroupDatabase& groups) {
    // Quoted once up front so every suggested command can be pasted into a shell.
    const std::string word = shellWord(folder.string());
    // Checks run in a fixed order and the first one that fails is returned: not a folder, wrong
    // owner, writable through the mode bits, writable through the access list, then for closed use
    // readable through the mode bits or the access list.
    if (!S_ISDIR(info.st_mode)) {
        return "it is not a folder; move what is there aside";
    }
    const uid_t user = ::geteuid();
    // A standard folder may also be owned by root; any other owner is refused. Example: a
    // root-owned /tmp passes for standard use but not for other uses.
    if (info.st_uid != user && !(use == FolderUse::standard && info.st_uid == 0)) {
        return "it belongs to another user (user id " + std::to_string(info.st_uid) +
               "); move it aside or use a folder of your own";
    }
    // Only the owner of an entry may rename or remove it there: as good as closed to changes.
    const bool sticky = use == FolderUse::standard && (info.st_mode & S_ISVTX) != 0;
    // With an access list the mode's group bits are its mask: the group's own entry says what
    // the group may do.
    const mode_t groupMay = access ? access->groupEntry : (info.st_mode & S_IRWXG) >> 3;
    // A group that may do nothing, or that is the user's private group, counts as nobody else; the
    // private-group lookup is skipped when groupMay is 0.
    const bool groupIsUser = groupMay == 0 || groups.isPrivateGroupOf(info.st_gid, user);
    std::string who;
    if (!sticky && (info.st_mode & S_IWOTH) != 0) {
        // For a world-writable folder the command also takes group write away when that group
        // would be refused too, so one chmod covers both: mode 0777 with a foreign group gives
        // "go-w", with the user's private group "o-w".
        who = (groupMay & kWrite) != 0 && !groupIsUser ? "go-w" : "o-w";
    } else if (!sticky && (groupMay & kWrite) != 0 && !groupIsUser) {
        who = "g-w";
    }
    if (!who.empty()) {
        // Only a group-only fault names the group; "o-w" and "go-w" speak of others.
        const std::string others =
            who == "g-w" ? "its " + accountNamed(true, unsigned(info.st_gid), groups) +
                               ", which is not this user's own alone,"
                         : "others";
        return others + " may add, rename or remove what it holds (mode " + octal(info.st_mode) +
               "); chmod " + who + " " + word;
    }
    // Access list writers are checked only once the mode bits have passed; a sticky standard
    // folder is exempt here too.
    if (access && !sticky) {
        if (const auto writers = othersAllowed(*access, info, kWrite, groups); !writers.empty()) {
            const auto [names, entries] = named(writers, groups);
            return "its access list (ACL) lets " + names +
                   " add, rename or remove what it holds; setfacl -x " + entries + " " + word;
        }
    }
    // Closed folders allow nobody else any right: any other bit, or any group right for a group
    // that is not the user's private one. Example: 0750 with a foreign group is refused, 0700
    // passes.
    if (use == FolderUse::closed &&
        ((info.st_mode & S_IRWXO) != 0 || (groupMay != 0 && !groupIsUser))) {
        return "others may look into it (mode " + octal(info.st_mode) + "); chmod go-rwx " + word;
    }
    if (access && use == FolderUse::closed) {
        // 07 asks for any right at all: read, write or enter.
        if (const auto readers = othersAllowed(*access, info, 07, groups); !readers.empty()) {
            const auto [names, entries] = named(readers, groups);
            return "its access list (ACL) lets " + names + " look into it; setfacl -x " + entries +
                   " " + word;
        }
    }
    return std::nullopt;
}

std::optional<std::string> folderRefusal(const struct stat& info,
                                         const std::filesystem::path& folder, FolderUse use,
                                         const GroupDatabase& groups) {
    // With no access list, group rights come from the mode bits alone.
    return folderRefusal(info, std::nullopt, folder, use, groups);
}

std::optional<std::string> folderRefusal(int fd, const std::filesystem::path& folder,
                                         FolderUse use, const GroupDatabase& groups) {
    struct stat info {};
    // A folder that cannot be looked at is refused, with the reason.
    if (::fstat(fd, &info) != 0) {
        return "it cannot be looked at (" + std::generic_category().message(errno) + ")";
    }
    std::string error;
    const auto access = accessListOf(fd, &error);
    // A folder without an access list gives no list and no error; only a failure to read one
    // refuses.
    if (!error.empty()) {
        return "its access list cannot be read (" + error + ")";
    }
    return folderRefusal(info, access, folder, use, groups);
}

}  // namespace orvane::platform
