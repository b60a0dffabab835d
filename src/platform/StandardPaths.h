#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileLock.h"
#include "platform/FolderTrust.h"

// The user's standard places. XDG_CONFIG_HOME, XDG_CACHE_HOME, XDG_DATA_HOME and HOME move every
// file the application writes; nothing is ever written to the shared /tmp.
namespace orvane::platform {

std::filesystem::path homeDirectory();
// The user's configuration folder (XDG_CONFIG_HOME, else ~/.config).
std::filesystem::path configDirectory();
// The user's caches folder (XDG_CACHE_HOME, else ~/.cache).
std::filesystem::path cachesDirectory();
// The user's data folder (XDG_DATA_HOME, else ~/.local/share).
std::filesystem::path dataDirectory();
// The user's documents and downloads folders (the XDG user directories, else ~/Documents and
// ~/Downloads).
std::filesystem::path documentsDirectory();
std::filesystem::path downloadsDirectory();
// A folder that cannot be used, and why, in words for the user that end in what the user can do.
struct FolderRefusal {
    std::filesystem::path folder;
    std::string reason;
    // "FOLDER: REASON", for one line.
    std::string text() const;
};

// Every folder the functions below make is made with mode 0700, whatever the umask, and never
// changed after: missing parents of the user's folders included. Whether a folder found there may
// be used is decided by one rule (folderRefusal, FolderTrust.h), under which a folder the user's
// own private group may change is as good as the user's alone.

// Makes each missing folder of the path, the last included, with mode 0700 whatever the umask;
// what is there already is taken as it is. Why the path could not be made, in words for the user
// about it (naming the folder on the way that could not be made, and the system's reason); none
// when every step is there.
std::optional<std::string> makeFolders(const std::filesystem::path& path);

// Makes the folder (and its parents) when missing and closes it to everyone but the user; false
// when the place holds something else: a link, a file, or someone else's folder, or a folder of
// the user's that others may change, or when its parent may not hold it, as `refusal` says. A
// folder of the user's that others could only look into is closed to them and used; one they may
// change is passed over, never tightened and used, as something of theirs may lie in it already.
// The parent is judged as one of the user's standard folders, or as `parentUse` says (a link to
// it, or among its own parents, is the user's own set-up); the folder itself is never reached
// through a link.
bool ensurePrivateFolder(const std::filesystem::path& path, FolderRefusal* refusal = nullptr,
                         FolderUse parentUse = FolderUse::standard);

// The folder at the relative path in one of the user's folders (cachesDirectory(),
// dataDirectory(), the runtime folder), private to the user. The user's folder is taken as set (a
// link there is the user's own choice) when it is safe to build on: the user's or the system's,
// and not one where others may rename what it holds. Every step below it is made when missing
// (mode 0700) and opened without following a link: the steps on the way must be folders of the
// user's own that nobody else may change, the last one too, closed to everyone else (or closed
// by this call when others could only look into it). Empty when no such folder can be had, or
// when the relative path is empty or has "." or ".." in it; `refusal` then names the folder that
// stood in the way and why.
std::filesystem::path privateFolder(const std::filesystem::path& home,
                                    const std::filesystem::path& relative,
                                    FolderRefusal* refusal = nullptr);

// Where the settings are kept. The way there is walked from the root folder one name at a time,
// each folder opened without following a link and judged before the next name is looked up in it:
// the folders on the way (those above the home and the settings folder, the home, the settings
// folder, and every folder a link leads through) as one of the user's standard folders, so the
// user's or the system's, where nobody else may add, rename or remove what they hold unless the
// sticky bit keeps others from the user's entries (folderRefusal, FolderTrust.h); the folder the
// file lies in as one of the program's, the user's, that nobody else may change. A link is
// followed only when it is the user's (or the system's) and the folder it lies in passed; at most
// kMaxLinksOnTheWay of them on one way. The settings lie in the folder "orvane" of the settings
// folder, or, when that name is such a link (a dotfiles folder linked in), in the folder it leads
// to; either is made private (0700) when missing, and closed to others when it is the user's and
// nobody else may change it. When "settings.json" there is a link of the user's that leads, so
// walked, to a regular file of the user's (a dotfiles file linked in), the settings are that file:
// written beside it and moved over it, the link stays; any other link there is the file's own
// name, which the store sets aside. A folder on the way that fails its judgement, a link of
// another's, a link that leads to no folder or through too many links leaves the settings no
// place: the refusal names it and what to do, and nothing on the way is changed.
struct SettingsPlace {
    SettingsPlace() = default;
    SettingsPlace(SettingsPlace&& other) noexcept;
    SettingsPlace& operator=(SettingsPlace&& other) noexcept;
    SettingsPlace(const SettingsPlace&) = delete;
    SettingsPlace& operator=(const SettingsPlace&) = delete;
    ~SettingsPlace();

    // The folder the file lies in, open as it was judged: the file, its new contents and the lock
    // are found and made in it by name, whatever is done to the folders on the way meanwhile. -1
    // when there is no place.
    int folder = -1;
    // The file's name in it.
    std::string name;
    // The file as the user knows it, for lines about it; empty when there is no place.
    std::filesystem::path file;
    std::optional<FolderRefusal> refusal;
};
constexpr int kMaxLinksOnTheWay = 40;
// The place under that settings folder, found now.
SettingsPlace findSettingsPlace(const std::filesystem::path& configFolder);
// The place under configDirectory(), found on the first call and kept for the process, so that
// the lock and the settings store use one folder and one file whatever becomes of the way
// meanwhile.
const SettingsPlace& settingsPlace();
// Its file and its refusal.
std::filesystem::path settingsFile();
std::optional<FolderRefusal> settingsFolderRefusal();

// The settings lock, "instance.lock" in the folder the settings file lies in (taken there by its
// descriptor); empty when there is no settings file.
std::filesystem::path settingsLockFile();
// Takes the settings lock for the process, without waiting; once held it stays held until
// released. The settings are written only while it is held. A lock file this process holds by
// one of the given descriptors is held already (the settings lock is the caches folder's when the
// two folders are one). `why` says why it is not held.
LockState lockSettings(const std::vector<int>& held = {}, std::string* why = nullptr);
void releaseSettingsLock();
// The descriptor that holds it, -1 while it is not held.
int settingsLockDescriptor();

// While it lives, a launch given no runtime folder (from ssh, su or cron) has the application's
// private caches folder as one, so that the toolkit, which looks into the runtime folder as its
// application object is made, makes no stand-in for it in the shared temporary folder. For the
// making of that object alone, before any other thread runs: it changes the environment, and puts
// it back when it ends.
class StartupRuntimeFolder {
public:
    StartupRuntimeFolder();
    ~StartupRuntimeFolder();
    StartupRuntimeFolder(const StartupRuntimeFolder&) = delete;
    StartupRuntimeFolder& operator=(const StartupRuntimeFolder&) = delete;
    void end();

private:
    bool m_set = false;
};

// A temporary folder private to the user, $XDG_CACHE_HOME/orvane/tmp: made on first use with mode
// 0700. Every step below the caches folder is opened without following a link and must be a
// folder of the user's own that nobody else may change, "tmp" one that nobody else may enter; a
// folder found there that fails this is never used, tightened or emptied. When "tmp" is taken, a
// fresh "tmp-XXXXXX" beside it serves (the same one on every later call and run); only a folder
// this program made and marked so is ever taken for one. Empty when no
// private folder can be had: the tools that need one then fail.
std::filesystem::path temporaryDirectory();

// Whether the path names something strictly inside the folder, judged on the texts alone after
// resolving "." and ".." (so "folder/../x" is outside); both must be absolute.
bool isInsideFolder(const std::filesystem::path& folder, const std::filesystem::path& path);

// Removes a file, or a folder with its contents, that lies inside the private temporary folder:
// what a job made there once nothing needs it. A path anywhere else, or one reached through a link,
// is never touched; a path that is already gone is no failure.
void removeTemporaryPath(const std::filesystem::path& path);

// Empties the private temporary folder of what earlier runs left there, keeping only the entries
// on the way to the kept paths, and removes the fresh folders earlier runs made while "tmp" was
// taken. Works on what it opened without following links: a link inside is removed, never
// followed. Removes nothing when no private folder can be had. For the one running instance (the
// holder of the instance lock), at start-up, before any job runs.
void removeTemporaryLeftovers(const std::vector<std::filesystem::path>& keep = {});

}  // namespace orvane::platform
