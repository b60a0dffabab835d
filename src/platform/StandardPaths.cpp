#include "platform/StandardPaths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>

#include <QStandardPaths>

namespace orvane::platform {

namespace {

std::filesystem::path fromEnvironment(const char* name, const std::filesystem::path& fallback) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] == '/') {
        return value;
    }
    return fallback;
}

std::filesystem::path qtLocation(QStandardPaths::StandardLocation location,
                                 const char* fallbackName) {
    const auto path = QStandardPaths::writableLocation(location);
    if (path.isEmpty()) {
        return homeDirectory() / fallbackName;
    }
    return path.toStdString();
}

// A private folder: ours, a real folder, nobody else may enter it.
bool isPrivateFolder(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return false;
    }
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

std::filesystem::path makePrivateFolder(const std::filesystem::path& path) {
    if (ensurePrivateFolder(path)) {
        return path;
    }
    // Someone else's folder or a link sits there: use a fresh folder of our own instead.
    std::string pattern = path.string() + "-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) {
        return pattern;
    }
    return path;
}

}  // namespace

bool ensurePrivateFolder(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    ::mkdir(path.c_str(), 0700);
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid()) {
        ::chmod(path.c_str(), 0700);
    }
    return isPrivateFolder(path);
}

std::filesystem::path homeDirectory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return home;
    }
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir) {
        return entry->pw_dir;
    }
    return "/";
}

std::filesystem::path configDirectory() {
    return fromEnvironment("XDG_CONFIG_HOME", homeDirectory() / ".config");
}

std::filesystem::path cachesDirectory() {
    return fromEnvironment("XDG_CACHE_HOME", homeDirectory() / ".cache");
}

std::filesystem::path documentsDirectory() {
    return qtLocation(QStandardPaths::DocumentsLocation, "Documents");
}

std::filesystem::path downloadsDirectory() {
    return qtLocation(QStandardPaths::DownloadLocation, "Downloads");
}

std::filesystem::path temporaryDirectory() {
    static std::mutex mutex;
    static std::filesystem::path made;
    static std::filesystem::path wanted;
    std::lock_guard lock(mutex);
    const auto target = cachesDirectory() / "orvane" / "tmp";
    // Re-check on every call: the environment may move the caches folder (tests), and the folder
    // may have been removed meanwhile.
    if (wanted != target || !isPrivateFolder(made)) {
        wanted = target;
        made = makePrivateFolder(target);
    }
    return made;
}

bool isInsideFolder(const std::filesystem::path& folder, const std::filesystem::path& path) {
    const std::filesystem::path base = folder.lexically_normal();
    const std::filesystem::path target = path.lexically_normal();
    if (base.empty() || !target.is_absolute() || !base.is_absolute()) {
        return false;
    }
    const std::filesystem::path relative = target.lexically_relative(base);
    if (relative.empty() || relative == ".") {
        return false;
    }
    return *relative.begin() != "..";
}

void removeTemporaryPath(const std::filesystem::path& path) {
    if (!isInsideFolder(temporaryDirectory(), path)) {
        return;
    }
    std::error_code error;
    // A link is removed itself; what it points to is left alone.
    std::filesystem::remove_all(path, error);
}

namespace {

// Removes what the folder holds, except the kept paths and the folders that lead to them.
void removeAllBut(const std::filesystem::path& folder,
                  const std::vector<std::filesystem::path>& keep) {
    std::error_code error;
    std::vector<std::filesystem::path> entries;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        entries.push_back(it->path());
    }
    for (const auto& entry : entries) {
        const bool kept = std::any_of(keep.begin(), keep.end(), [&entry](const auto& path) {
            return path.lexically_normal() == entry.lexically_normal();
        });
        if (kept) {
            continue;
        }
        const bool leadsToKept = std::any_of(keep.begin(), keep.end(), [&entry](const auto& path) {
            return isInsideFolder(entry, path);
        });
        if (leadsToKept &&
            std::filesystem::is_directory(std::filesystem::symlink_status(entry, error))) {
            removeAllBut(entry, keep);
            continue;
        }
        std::filesystem::remove_all(entry, error);
    }
}

}  // namespace

void removeTemporaryLeftovers(const std::vector<std::filesystem::path>& keep) {
    removeAllBut(temporaryDirectory(), keep);
}

}  // namespace orvane::platform
