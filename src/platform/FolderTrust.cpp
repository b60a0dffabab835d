#include "platform/FolderTrust.h"

#include <grp.h>
#include <pwd.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <vector>

namespace orvane::platform {

namespace {

// Enough for any entry of a real database; a longer one is read as missing.
constexpr std::size_t kEntryBytes = 1 << 16;

struct UserEntry {
    std::string name;
    uid_t uid;
    gid_t group;
};

struct GroupEntry {
    std::string name;
    gid_t gid;
    std::vector<std::string> members;
};

UserEntry userOf(const passwd& entry) {
    return {entry.pw_name ? entry.pw_name : "", entry.pw_uid, entry.pw_gid};
}

GroupEntry groupOf(const group& entry) {
    GroupEntry result{entry.gr_name ? entry.gr_name : "", entry.gr_gid, {}};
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
    FILE* stream = std::fopen(file.c_str(), "re");
    if (!stream) {
        return;
    }
    std::vector<char> buffer(kEntryBytes);
    Raw entry{};
    Raw* found = nullptr;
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
    std::vector<char> buffer(kEntryBytes);
    Raw entry{};
    Raw* found = nullptr;
    if (read(id, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) {
        return std::nullopt;
    }
    return convert(entry);
}

std::string octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof(text), "%04o", unsigned(mode & 07777));
    return text;
}

// The path as one word of a shell command line.
std::string shellWord(const std::string& text) {
    const bool plain =
        !text.empty() && text.find_first_not_of(
                             "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ"
                             "KLMNOPQRSTUVWXYZ0123456789/._-+,:@%") == std::string::npos;
    if (plain) {
        return text;
    }
    std::string word = "'";
    for (const char c : text) {
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return word + "'";
}

}  // namespace

GroupDatabase::GroupDatabase(std::filesystem::path passwd, std::filesystem::path group)
    : m_files(std::pair(std::move(passwd), std::move(group))) {}

bool GroupDatabase::isPrivateGroupOf(gid_t group, uid_t user) const {
    std::lock_guard lock(m_mutex);
    const auto key = std::pair(group, user);
    if (const auto known = m_known.find(key); known != m_known.end()) {
        return known->second;
    }
    const bool answer = lookUp(group, user);
    m_known.emplace(key, answer);
    return answer;
}

bool GroupDatabase::lookUp(gid_t gid, uid_t uid) const {
    std::optional<UserEntry> user;
    std::optional<GroupEntry> group;
    std::function<void(const std::function<bool(const UserEntry&)>&)> eachUser;
    if (m_files) {
        eachUserIn(m_files->first, [&](const UserEntry& entry) {
            if (entry.uid == uid) {
                user = entry;
            }
            return !user;
        });
        eachGroupIn(m_files->second, [&](const GroupEntry& entry) {
            if (entry.gid == gid) {
                group = entry;
            }
            return !group;
        });
        eachUser = [this](const auto& each) { eachUserIn(m_files->first, each); };
    } else {
        user = systemEntry<uid_t, passwd, UserEntry>(uid, ::getpwuid_r, userOf);
        group = systemEntry<gid_t, ::group, GroupEntry>(gid, ::getgrgid_r, groupOf);
        eachUser = eachSystemUser;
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
        alone = entry.group != gid || entry.uid == uid;
        return alone;
    });
    return alone;
}

const GroupDatabase& systemGroups() {
    static const GroupDatabase groups;
    return groups;
}

std::optional<std::string> folderRefusal(const struct stat& info,
                                         const std::filesystem::path& folder, FolderUse use,
                                         const GroupDatabase& groups) {
    const std::string word = shellWord(folder.string());
    if (!S_ISDIR(info.st_mode)) {
        return "it is not a folder; move what is there aside";
    }
    const uid_t user = ::geteuid();
    if (info.st_uid != user && !(use == FolderUse::standard && info.st_uid == 0)) {
        return "it belongs to another user (user id " + std::to_string(info.st_uid) +
               "); move it aside or use a folder of your own";
    }
    // Only the owner of an entry may rename or remove it there: as good as closed to changes.
    const bool sticky = use == FolderUse::standard && (info.st_mode & S_ISVTX) != 0;
    const bool groupIsUser =
        (info.st_mode & S_IRWXG) == 0 || groups.isPrivateGroupOf(info.st_gid, user);
    std::string who;
    if (!sticky && (info.st_mode & S_IWOTH) != 0) {
        who = (info.st_mode & S_IWGRP) != 0 && !groupIsUser ? "go-w" : "o-w";
    } else if (!sticky && (info.st_mode & S_IWGRP) != 0 && !groupIsUser) {
        who = "g-w";
    }
    if (!who.empty()) {
        const std::string others = who == "g-w"
                                       ? "its group (group id " + std::to_string(info.st_gid) +
                                             "), which is not this user's own alone,"
                                       : "others";
        return others + " may add, rename or remove what it holds (mode " + octal(info.st_mode) +
               "); chmod " + who + " " + word;
    }
    if (use == FolderUse::closed &&
        ((info.st_mode & S_IRWXO) != 0 || ((info.st_mode & S_IRWXG) != 0 && !groupIsUser))) {
        return "others may look into it (mode " + octal(info.st_mode) + "); chmod go-rwx " + word;
    }
    return std::nullopt;
}

}  // namespace orvane::platform
