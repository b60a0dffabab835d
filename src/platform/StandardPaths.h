#pragma once

#include <filesystem>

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

}  // namespace orvane::platform
