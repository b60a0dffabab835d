#pragma once

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

// What identifies this machine and its operating system to the content service.
namespace orvane::platform {

// An id of this machine for this application: a keyed hash of the machine id, written as an
// upper-case UUID. The machine id itself is confidential and never leaves the process; the same
// machine id always gives the same text. Empty when the text is not a machine id (32 hex digits).
std::string hardwareIdFromMachineId(std::string_view machineIdText);

// The fields of an os-release file that name the system.
struct OsRelease {
    std::string name;       // NAME, "Linux" when the file does not give one
    std::string versionId;  // VERSION_ID, empty when absent
    std::string buildId;    // BUILD_ID, empty when absent
    bool operator==(const OsRelease&) const = default;
};

// Reads os-release text: KEY=value lines, values optionally in single or double quotes with
// backslash escapes inside double quotes; comments and other lines are skipped.
OsRelease parseOsRelease(std::string_view text);

// The whole text of the first of the files that can be read; none when none can.
std::optional<std::string> readFirstFile(std::initializer_list<std::filesystem::path> paths);

inline constexpr const char* kMachineIdFile = "/etc/machine-id";
inline constexpr const char* kOsReleaseFile = "/etc/os-release";
inline constexpr const char* kOsReleaseFallbackFile = "/usr/lib/os-release";

}  // namespace orvane::platform
