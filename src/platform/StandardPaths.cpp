#include "platform/StandardPaths.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>

#include "platform/FileLock.h"
#include "platform/FolderTrust.h"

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
    // Qt builds it on the home folder's name as text, which loses bytes that are no UTF-8: the
    // home folder's own bytes go in its place.
    const QString home = QFile::decodeName(QByteArray::fromStdString(homeDirectory().string()));
    if (path.startsWith(home + '/')) {
        return homeDirectory() / QFile::encodeName(path.mid(home.size() + 1)).toStdString();
    }
    return QFile::encodeName(path).toStdString();
}

// An open file descriptor, closed with its owner.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }

    explicit operator bool() const { return m_fd >= 0; }
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd = -1;
};

// The folder of that name in the parent, never through a link.
Descriptor openFolderAt(int parent, const char* name) {
    return Descriptor(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Why the folder of that name in the parent cannot be opened as one, without following a link.
std::string unopenable(int parent, const char* name, int error) {
    struct stat info {};
    if (::fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(info.st_mode)) {
            return "it is a link, and the program's own folders are never reached through one; "
                   "move it aside";
        }
        if (!S_ISDIR(info.st_mode)) {
            return "it is not a folder; move what is there aside";
        }
    }
    return "it cannot be opened (" + std::generic_category().message(error) + ")";
}

void refuse(FolderRefusal* refusal, const std::filesystem::path& path, std::string reason) {
    if (refusal) {
        *refusal = FolderRefusal{path, std::move(reason)};
    }
}

// Ours (the effective user's, who owns what this process makes), a real folder, nobody else may
// enter it: judged on what was opened, not on a name.
bool isPrivateFolder(int fd) {
    return !folderRefusal(fd, {}, FolderUse::closed);
}

// The folder of that name in the parent (named `path` for the user), made private when missing.
// A folder that was there already is taken only as it is, when it may serve so: never tightened,
// since someone else may have put it there.
Descriptor folderAt(int parent, const char* name, FolderUse use, const std::filesystem::path& path,
                    FolderRefusal* refusal = nullptr) {
    ::mkdirat(parent, name, 0700);
    Descriptor folder = openFolderAt(parent, name);
    if (!folder) {
        refuse(refusal, path, unopenable(parent, name, errno));
        return {};
    }
    if (const auto why = folderRefusal(folder.get(), path, use)) {
        refuse(refusal, path, *why);
        return {};
    }
    return folder;
}

// The names a folder holds, without "." and "..".
std::vector<std::string> entriesOf(int folder) {
    std::vector<std::string> names;
    const int fd = ::dup(folder);
    if (fd < 0) {
        return names;
    }
    DIR* listing = ::fdopendir(fd);
    if (listing == nullptr) {
        ::close(fd);
        return names;
    }
    ::rewinddir(listing);
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    ::closedir(listing);
    std::sort(names.begin(), names.end());
    return names;
}

void removeEntryAt(int parent, const std::string& name);

// Removes what the folder holds, except the kept paths (relative to the folder) and the folders
// that lead to them. Works on descriptors only: a link is removed itself, never followed.
void emptyFolder(int folder, const std::vector<std::filesystem::path>& keep) {
    for (const auto& name : entriesOf(folder)) {
        std::vector<std::filesystem::path> inside;
        bool kept = false;
        for (const auto& path : keep) {
            auto step = path.begin();
            if (step == path.end() || *step != name) {
                continue;
            }
            std::filesystem::path rest;
            for (++step; step != path.end(); ++step) {
                rest /= *step;
            }
            if (rest.empty()) {
                kept = true;
            } else {
                inside.push_back(rest);
            }
        }
        if (kept) {
            continue;
        }
        if (!inside.empty()) {
            if (const Descriptor sub = openFolderAt(folder, name.c_str())) {
                emptyFolder(sub.get(), inside);
                continue;
            }
        }
        removeEntryAt(folder, name);
    }
}

// A file or a link goes at once; a folder (never reached through a link) is emptied first.
void removeEntryAt(int parent, const std::string& name) {
    if (::unlinkat(parent, name.c_str(), 0) == 0 || (errno != EISDIR && errno != EPERM)) {
        return;
    }
    if (const Descriptor folder = openFolderAt(parent, name.c_str())) {
        emptyFolder(folder.get(), {});
        ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
    }
}

// One of the user's folders (caches, data, documents) as the user set it (a link there is the
// user's own choice), when it is safe to build on (FolderUse::standard, or as `use` says); made
// private when missing.
Descriptor openUserFolder(const std::filesystem::path& path, FolderRefusal* refusal = nullptr,
                          FolderUse use = FolderUse::standard) {
    if (auto unmade = makeFolders(path)) {
        refuse(refusal, path, std::move(*unmade));
        return {};
    }
    Descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) {
        refuse(refusal, path,
               "it cannot be opened as a folder (" + std::generic_category().message(errno) + ")");
        return {};
    }
    if (const auto why = folderRefusal(folder.get(), path, use)) {
        refuse(refusal, path, *why);
        return {};
    }
    return folder;
}

// The last folder of a private path, made private when missing. One of the user's own found there
// is taken only when nobody else may change what it holds, then closed to those who could only
// look in: nobody else could have put anything in it, so closing it harms nobody. One that others
// may change is passed over, never tightened and used, as something of theirs may lie in it
// already (a link under a name the program or a library it hands the folder to writes by).
Descriptor lastPrivateFolderAt(int parent, const char* name, const std::filesystem::path& path,
                               FolderRefusal* refusal) {
    Descriptor found = folderAt(parent, name, FolderUse::unchangeable, path, refusal);
    if (found && !isPrivateFolder(found.get()) && ::fchmod(found.get(), 0700) != 0) {
        refuse(refusal, path,
               "it cannot be closed to others (" + std::generic_category().message(errno) + ")");
        return {};
    }
    return found;
}

constexpr char kApplicationFolder[] = "orvane";
constexpr char kTemporaryName[] = "tmp";
// A fresh folder in place of a taken "tmp": "tmp-" and six letters or digits.
constexpr char kFreshPrefix[] = "tmp-";
constexpr std::size_t kFreshSuffixLength = 6;

// Made inside a fresh folder when, and only when, this program makes the folder: a folder of the
// user's that merely has a fresh name is never taken for one of ours.
constexpr char kFreshMarker[] = ".orvane-fresh";

bool isFreshName(const std::string& name) {
    return name.size() == sizeof(kFreshPrefix) - 1 + kFreshSuffixLength &&
           name.compare(0, sizeof(kFreshPrefix) - 1, kFreshPrefix) == 0;
}

// The marker as this program makes it: a regular file of ours, not a link to one. Opened without
// waiting, so that a FIFO there cannot hold the caller.
bool hasFreshMarker(int folder) {
    const Descriptor marker(
        ::openat(folder, kFreshMarker, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    return marker && ::fstat(marker.get(), &info) == 0 && S_ISREG(info.st_mode) &&
           info.st_uid == ::geteuid();
}

// A fresh folder an earlier call made: a private folder of ours, not reached through a link, that
// holds the marker.
Descriptor openFreshFolder(int application, const std::string& name) {
    if (!isFreshName(name)) {
        return {};
    }
    Descriptor folder = openFolderAt(application, name.c_str());
    if (!folder || !isPrivateFolder(folder.get()) || !hasFreshMarker(folder.get())) {
        return {};
    }
    return folder;
}

// Marks the folder just made under that name as ours; a folder that cannot be marked is removed
// again (it is empty: nothing else can have entered it yet).
Descriptor markFreshFolder(int application, const std::string& name) {
    Descriptor folder = openFolderAt(application, name.c_str());
    const bool marked =
        folder && isPrivateFolder(folder.get()) &&
        Descriptor(::openat(folder.get(), kFreshMarker,
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!marked) {
        ::unlinkat(application, name.c_str(), AT_REMOVEDIR);
        return {};
    }
    return folder;
}

std::string newFreshName() {
    static constexpr char letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = kFreshPrefix;
    for (std::size_t i = 0; i < kFreshSuffixLength; ++i) {
        name += letters[QRandomGenerator::system()->bounded(int(sizeof(letters) - 1))];
    }
    return name;
}

// The private temporary folder, open, with the application folder it lies in.
struct TemporaryFolder {
    Descriptor application;
    Descriptor folder;
    std::string name;
    std::filesystem::path path;
};

// Each step is opened without following a link and must be a folder of ours that others cannot
// change; the temporary folder must be closed to them entirely. When "tmp"
// is taken (a link, a file, someone else's or a loose folder), a fresh folder of our own beside it
// serves: the one an earlier run made, else a new one.
std::optional<TemporaryFolder> openTemporaryFolder() {
    const Descriptor caches = openUserFolder(cachesDirectory());
    if (!caches) {
        return std::nullopt;
    }
    TemporaryFolder result;
    // The log lives beside "tmp" and tightens this folder itself; here it need only be closed
    // to others' changes.
    result.application = folderAt(caches.get(), kApplicationFolder, FolderUse::unchangeable,
                                  cachesDirectory() / kApplicationFolder);
    if (!result.application) {
        return std::nullopt;
    }
    const int application = result.application.get();
    result.name = kTemporaryName;
    result.folder = folderAt(application, kTemporaryName, FolderUse::closed, {});
    if (!result.folder) {
        for (const auto& name : entriesOf(application)) {
            if (Descriptor found = openFreshFolder(application, name)) {
                result.folder = std::move(found);
                result.name = name;
                break;
            }
        }
    }
    for (int attempt = 0; !result.folder && attempt < 100; ++attempt) {
        const std::string name = newFreshName();
        if (::mkdirat(application, name.c_str(), 0700) == 0) {
            result.folder = markFreshFolder(application, name);
            result.name = name;
            break;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    if (!result.folder) {
        return std::nullopt;
    }
    result.path = cachesDirectory() / kApplicationFolder / result.name;
    return result;
}

std::mutex& temporaryFolderMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

std::optional<std::string> makeFolders(const std::filesystem::path& path) {
    const auto whole = path.lexically_normal();
    std::filesystem::path step;
    for (const auto& part : whole) {
        step /= part;
        if (part.empty() || part == "/") {
            continue;
        }
        // Made with its final mode: never open to others, not even for a moment.
        if (::mkdir(step.c_str(), 0700) == 0 || errno == EEXIST) {
            continue;
        }
        const int error = errno;
        // Whatever is there already is taken as it is, and judged by the caller.
        struct stat info {};
        if (::lstat(step.c_str(), &info) == 0) {
            continue;
        }
        const std::string why = std::generic_category().message(error);
        if (step == whole || step / "" == whole) {
            return "it could not be made (" + why + ")";
        }
        return "it could not be made: " + step.string() + " could not be made (" + why + ")";
    }
    return std::nullopt;
}

std::string FolderRefusal::text() const {
    return folder.string() + ": " + reason;
}

bool ensurePrivateFolder(const std::filesystem::path& path, FolderRefusal* refusal,
                         FolderUse parentUse) {
    const auto parentPath = path.parent_path();
    const auto name = path.filename();
    if (name.empty() || name == "." || name == "..") {
        refuse(refusal, path, "it names no folder");
        return false;
    }
    // The parent is the caller's chosen place (it may be a link the user set up), judged as the
    // caller says; the folder itself is never reached through a link.
    const Descriptor parent = openUserFolder(parentPath, refusal, parentUse);
    if (!parent) {
        return false;
    }
    return bool(lastPrivateFolderAt(parent.get(), name.c_str(), path, refusal));
}

std::filesystem::path privateFolder(const std::filesystem::path& home,
                                    const std::filesystem::path& relative, FolderRefusal* refusal) {
    std::vector<std::string> steps;
    for (const auto& step : relative) {
        const std::string name = step.string();
        if (name.empty() || name == "." || name == ".." || name == "/") {
            refuse(refusal, home / relative, "it names no folder below " + home.string());
            return {};
        }
        steps.push_back(name);
    }
    if (steps.empty()) {
        refuse(refusal, home, "it names no folder below it");
        return {};
    }
    Descriptor folder = openUserFolder(home, refusal);
    std::filesystem::path path = home;
    for (std::size_t i = 0; folder && i + 1 < steps.size(); ++i) {
        path /= steps[i];
        folder = folderAt(folder.get(), steps[i].c_str(), FolderUse::unchangeable, path, refusal);
    }
    if (!folder) {
        return {};
    }
    path /= steps.back();
    if (!lastPrivateFolderAt(folder.get(), steps.back().c_str(), path, refusal)) {
        return {};
    }
    return home / relative;
}

namespace {

constexpr char kSettingsName[] = "settings.json";
constexpr char kLockName[] = "instance.lock";

// A folder on a way, open, with the path it is shown by.
struct Step {
    Descriptor folder;
    std::filesystem::path path;
};

// A way from the root folder, walked one name at a time: the folders it passed, open, the last
// the one it reached.
class Way {
public:
    // The root folder, judged as the folders on the way are.
    static std::optional<Way> fromRoot(FolderRefusal* refusal) {
        Descriptor root(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!root) {
            refuse(refusal, "/",
                   "it cannot be opened (" + std::generic_category().message(errno) + ")");
            return std::nullopt;
        }
        if (const auto why = folderRefusal(root.get(), "/", FolderUse::standard)) {
            refuse(refusal, "/", *why);
            return std::nullopt;
        }
        Way way;
        way.m_steps.push_back({std::move(root), "/"});
        return way;
    }

    // Another way at the same place, with descriptors of its own.
    std::optional<Way> copy() const {
        Way other;
        other.m_links = m_links;
        for (const auto& step : m_steps) {
            Descriptor folder(::fcntl(step.folder.get(), F_DUPFD_CLOEXEC, 0));
            if (!folder) {
                return std::nullopt;
            }
            other.m_steps.push_back({std::move(folder), step.path});
        }
        return other;
    }

    int folder() const { return m_steps.back().folder.get(); }
    const std::filesystem::path& path() const { return m_steps.back().path; }
    Descriptor takeFolder() { return std::move(m_steps.back().folder); }

    // Walks to the folder at the path (absolute, or relative to where the way is), following
    // links as the way allows. Folders of the path as given that are missing are made (0700);
    // those a link leads to are not.
    bool toFolder(const std::filesystem::path& path, bool make, FolderRefusal* refusal) {
        return walk(path, make, nullptr, refusal);
    }

    // Walks to the folder of the file at the path (absolute, or relative to where the way is),
    // following links as the way allows, the file's own name included: `name` is what is there
    // that is no link to follow (a file, a folder, another's link, nothing).
    bool toFileIn(const std::filesystem::path& path, std::string& name, FolderRefusal* refusal) {
        return walk(path, false, &name, refusal);
    }

private:
    struct Name {
        std::string text;
        // Of the path as given, not of a link's target.
        bool given;
    };

    bool walk(const std::filesystem::path& path, bool make, std::string* file,
              FolderRefusal* refusal) {
        std::deque<Name> names;
        const auto putFirst = [&](const std::filesystem::path& target, bool given) {
            if (target.is_absolute()) {
                m_steps.resize(1);
            }
            std::vector<Name> parts;
            for (const auto& part : target.relative_path()) {
                parts.push_back({part.string(), given});
            }
            names.insert(names.begin(), parts.begin(), parts.end());
        };
        putFirst(path.is_absolute() ? path.lexically_normal() : path, true);
        // What the path as given names so far: how its folders are shown, though a link on the
        // way leads elsewhere.
        std::filesystem::path given =
            path.is_absolute() ? std::filesystem::path("/") : this->path();
        std::filesystem::path lastLink;
        while (!names.empty()) {
            const Name name = names.front();
            names.pop_front();
            if (name.text.empty() || name.text == ".") {
                continue;
            }
            if (name.text == "..") {
                if (m_steps.size() > 1) {
                    m_steps.pop_back();
                }
                continue;
            }
            if (name.given) {
                given /= name.text;
            }
            const std::filesystem::path shown = name.given ? given : this->path() / name.text;
            const char* here = name.text.c_str();
            struct stat info {};
            const bool found = ::fstatat(folder(), here, &info, AT_SYMLINK_NOFOLLOW) == 0;
            const int lookUpError = errno;
            if (found && S_ISLNK(info.st_mode) &&
                (info.st_uid == ::geteuid() || info.st_uid == 0)) {
                if (++m_links > kMaxLinksOnTheWay) {
                    refuse(refusal, shown,
                           "it leads through more than " + std::to_string(kMaxLinksOnTheWay) +
                               " links; make it lead to the folder by fewer");
                    return false;
                }
                const auto target = linkTarget(folder(), here);
                if (!target) {
                    refuse(
                        refusal, shown,
                        "the link cannot be read (" + std::generic_category().message(errno) + ")");
                    return false;
                }
                lastLink = shown;
                putFirst(*target, false);
                continue;
            }
            if (file && names.empty()) {
                *file = name.text;
                return true;
            }
            if (found && S_ISLNK(info.st_mode)) {
                refuse(refusal, shown,
                       "it is a link another user made (user id " + std::to_string(info.st_uid) +
                           "), which is not followed; move it aside");
                return false;
            }
            if (!found && lookUpError == ENOENT && !name.given) {
                refuse(refusal, lastLink,
                       "it is a link that leads to no folder; make the folder it leads to, or "
                       "remove the link");
                return false;
            }
            if (!found && lookUpError == ENOENT && make && ::mkdirat(folder(), here, 0700) != 0 &&
                errno != EEXIST) {
                refuse(refusal, shown,
                       "it could not be made (" + std::generic_category().message(errno) + ")");
                return false;
            }
            Descriptor next = openFolderAt(folder(), here);
            if (!next) {
                refuse(refusal, shown, unopenable(folder(), here, errno));
                return false;
            }
            if (const auto why = folderRefusal(next.get(), shown, FolderUse::standard)) {
                refuse(refusal, shown, *why);
                return false;
            }
            m_steps.push_back({std::move(next), shown});
        }
        return true;
    }

    // What the link of that name in the folder holds.
    static std::optional<std::filesystem::path> linkTarget(int folder, const char* name) {
        std::string target(PATH_MAX, '\0');
        const auto length = ::readlinkat(folder, name, target.data(), target.size());
        if (length < 0 || std::size_t(length) >= target.size()) {
            if (length >= 0) {
                errno = ENAMETOOLONG;
            }
            return std::nullopt;
        }
        target.resize(std::size_t(length));
        return std::filesystem::path(target);
    }

    std::vector<Step> m_steps;
    int m_links = 0;
};

// Whether the folder reached may hold the settings: the user's, nobody else may change it.
bool mayHoldSettings(int folder, const std::filesystem::path& path, FolderRefusal* refusal) {
    if (auto why = folderRefusal(folder, path, FolderUse::unchangeable)) {
        refuse(refusal, path, std::move(*why));
        return false;
    }
    return true;
}

}  // namespace

SettingsPlace::SettingsPlace(SettingsPlace&& other) noexcept
    : folder(std::exchange(other.folder, -1)),
      name(std::move(other.name)),
      file(std::move(other.file)),
      refusal(std::move(other.refusal)) {}

SettingsPlace& SettingsPlace::operator=(SettingsPlace&& other) noexcept {
    std::swap(folder, other.folder);
    name = std::move(other.name);
    file = std::move(other.file);
    refusal = std::move(other.refusal);
    return *this;
}

SettingsPlace::~SettingsPlace() {
    if (folder >= 0) {
        ::close(folder);
    }
}

SettingsPlace findSettingsPlace(const std::filesystem::path& configFolder) {
    SettingsPlace place;
    FolderRefusal refusal;
    const auto refused = [&] {
        place.refusal = std::move(refusal);
        return std::move(place);
    };
    auto way = Way::fromRoot(&refusal);
    if (!way || !way->toFolder(configFolder / kApplicationFolder, true, &refusal) ||
        !mayHoldSettings(way->folder(), way->path(), &refusal)) {
        return refused();
    }
    // Nobody else could have put anything in it: closing it harms nobody.
    if (!isPrivateFolder(way->folder()) && ::fchmod(way->folder(), 0700) != 0) {
        refusal = {way->path(), "it cannot be closed to others (" +
                                    std::generic_category().message(errno) + ")"};
        return refused();
    }
    // A link of the user's there is followed as the way to the folder was; what it leads to is
    // the settings when it is a regular file of the user's.
    struct stat info {};
    if (::fstatat(way->folder(), kSettingsName, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(info.st_mode) && info.st_uid == ::geteuid()) {
        auto toFile = way->copy();
        std::string name;
        if (!toFile || !toFile->toFileIn(kSettingsName, name, &refusal)) {
            return refused();
        }
        if (!mayHoldSettings(toFile->folder(), toFile->path(), &refusal)) {
            return refused();
        }
        if (::fstatat(toFile->folder(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == ::geteuid()) {
            place.file = toFile->path() / name;
            place.name = name;
            place.folder = toFile->takeFolder().release();
            return place;
        }
    }
    place.file = way->path() / kSettingsName;
    place.name = kSettingsName;
    place.folder = way->takeFolder().release();
    return place;
}

const SettingsPlace& settingsPlace() {
    static const SettingsPlace place = findSettingsPlace(configDirectory());
    return place;
}

namespace {

struct SettingsLock {
    std::mutex mutex;
    int fd = -1;
};

SettingsLock& settingsLock() {
    static SettingsLock lock;
    return lock;
}

}  // namespace

std::filesystem::path settingsFile() {
    return settingsPlace().file;
}

std::optional<FolderRefusal> settingsFolderRefusal() {
    return settingsPlace().refusal;
}

std::filesystem::path settingsLockFile() {
    const auto file = settingsFile();
    return file.empty() ? file : file.parent_path() / kLockName;
}

LockState lockSettings(const std::vector<int>& held, std::string* why) {
    auto& lock = settingsLock();
    std::lock_guard guard(lock.mutex);
    if (lock.fd >= 0) {
        return LockState::held;
    }
    const auto file = settingsLockFile();
    if (file.empty()) {
        if (why) {
            *why = "there is no folder for it";
        }
        return LockState::unavailable;
    }
    const LockState state = lockFileAt(settingsPlace().folder, kLockName, lock.fd, held);
    const int error = errno;
    if (why && state == LockState::heldElsewhere) {
        *why = "another run holds it";
    } else if (why && state == LockState::unavailable) {
        // A folder or a link where the lock belongs is no lock file of the program's.
        *why = std::generic_category().message(error) +
               (error == EISDIR || error == ELOOP ? "; move what is there aside" : "");
    }
    return state;
}

int settingsLockDescriptor() {
    auto& lock = settingsLock();
    std::lock_guard guard(lock.mutex);
    return lock.fd;
}

void releaseSettingsLock() {
    auto& lock = settingsLock();
    std::lock_guard guard(lock.mutex);
    if (lock.fd >= 0) {
        ::close(lock.fd);
        lock.fd = -1;
    }
}

StartupRuntimeFolder::StartupRuntimeFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime) {
        return;
    }
    const auto folder = privateFolder(cachesDirectory(), kApplicationFolder);
    // Qt reads the variable as text and would make a folder under what a name that is no UTF-8
    // comes back as (it takes no link to the folder): then it makes its stand-in, as without this.
    const QByteArray name = QByteArray::fromStdString(folder.string());
    const bool readsAsText = QFile::encodeName(QFile::decodeName(name)) == name;
    m_set = !folder.empty() && readsAsText && ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1) == 0;
}

StartupRuntimeFolder::~StartupRuntimeFolder() {
    end();
}

void StartupRuntimeFolder::end() {
    if (m_set) {
        ::unsetenv("XDG_RUNTIME_DIR");
        m_set = false;
    }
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

std::filesystem::path dataDirectory() {
    return fromEnvironment("XDG_DATA_HOME", homeDirectory() / ".local" / "share");
}

std::filesystem::path documentsDirectory() {
    return qtLocation(QStandardPaths::DocumentsLocation, "Documents");
}

std::filesystem::path downloadsDirectory() {
    return qtLocation(QStandardPaths::DownloadLocation, "Downloads");
}

std::filesystem::path temporaryDirectory() {
    // Looked up again on every call: the environment may move the caches folder (tests), and the
    // folder may have been removed or replaced meanwhile.
    std::lock_guard lock(temporaryFolderMutex());
    const auto folder = openTemporaryFolder();
    return folder ? folder->path : std::filesystem::path();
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
    std::lock_guard lock(temporaryFolderMutex());
    const auto temporary = openTemporaryFolder();
    if (!temporary || !isInsideFolder(temporary->path, path)) {
        return;
    }
    std::vector<std::string> steps;
    for (const auto& step : path.lexically_normal().lexically_relative(temporary->path)) {
        if (!step.empty() && step != ".") {
            steps.push_back(step.string());
        }
    }
    if (steps.empty()) {
        return;
    }
    // Every folder on the way is opened without following a link; the last step, a link
    // included, is what goes.
    Descriptor current;
    int folder = temporary->folder.get();
    for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
        current = openFolderAt(folder, steps[i].c_str());
        if (!current) {
            return;
        }
        folder = current.get();
    }
    removeEntryAt(folder, steps.back());
}

void removeTemporaryLeftovers(const std::vector<std::filesystem::path>& keep) {
    std::lock_guard lock(temporaryFolderMutex());
    const auto temporary = openTemporaryFolder();
    if (!temporary) {
        return;
    }
    std::vector<std::filesystem::path> kept;
    if (temporary->name != kTemporaryName) {
        kept.emplace_back(kFreshMarker);
    }
    for (const auto& path : keep) {
        if (isInsideFolder(temporary->path, path)) {
            kept.push_back(path.lexically_normal().lexically_relative(temporary->path));
        }
    }
    emptyFolder(temporary->folder.get(), kept);
    // The fresh folders earlier runs made while "tmp" was taken, marked as such, and no longer in
    // use. Anything else in the application folder is left alone.
    const int application = temporary->application.get();
    for (const auto& name : entriesOf(application)) {
        if (name == temporary->name) {
            continue;
        }
        if (const Descriptor stale = openFreshFolder(application, name)) {
            emptyFolder(stale.get(), {});
            ::unlinkat(application, name.c_str(), AT_REMOVEDIR);
        }
    }
}

}  // namespace orvane::platform
