#pragma once

#include <filesystem>
#include <vector>

// The user's standard places. XDG_CONFIG_HOME, XDG_CACHE_HOME and HOME move every file the
// application writes; nothing is ever written to the shared /tmp.
namespace orvane::platform {

std::filesystem::path homeDirectory();
// The user's configuration folder (XDG_CONFIG_HOME, else ~/.config).
std::filesystem::path configDirectory();
// The user's caches folder (XDG_CACHE_HOME, else ~/.cache).
std::filesystem::path cachesDirectory();
// The user's documents and downloads folders (the XDG user directories, else ~/Documents and
// ~/Downloads).
std::filesystem::path documentsDirectory();
std::filesystem::path downloadsDirectory();
// Makes the folder (and its parents) when missing and closes it to everyone but the user; false
// when the place holds something else: a link, a file, or someone else's folder.
bool ensurePrivateFolder(const std::filesystem::path& path);

// A temporary folder private to the user: made on first use with mode 0700, owned by the user and
// not a link; a folder at that place that fails these checks is never used.
std::filesystem::path temporaryDirectory();

// Whether the path names something strictly inside the folder, judged on the texts alone after
// resolving "." and ".." (so "folder/../x" is outside); both must be absolute.
bool isInsideFolder(const std::filesystem::path& folder, const std::filesystem::path& path);

// Removes a file, or a folder with its contents, that lies inside the private temporary folder:
// what a job made there once nothing needs it. A path anywhere else is never touched; a path that
// is already gone is no failure.
void removeTemporaryPath(const std::filesystem::path& path);

// Empties the private temporary folder of what earlier runs left there, keeping only the entries
// on the way to the kept paths. For the one running instance, at start-up, before any job runs.
void removeTemporaryLeftovers(const std::vector<std::filesystem::path>& keep = {});

}  // namespace orvane::platform
