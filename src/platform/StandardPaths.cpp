#include "platform/StandardPaths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>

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

}  // namespace orvane::platform
