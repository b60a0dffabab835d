#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/Client.h"

// How the device information is made from what the machine tells.
namespace orvane {

struct DeviceFacts {
    std::optional<std::string> machineId;     // the machine-id file's text
    std::optional<std::string> osRelease;     // the os-release file's text
    std::optional<std::string> architecture;  // "uname -m" output; none when not text
    std::string clientVersion;
    std::string officeVersion;
    std::vector<std::pair<double, double>> screens;  // width and height of each screen, in order
};

// The nine texts: the hardware id a keyed hash of the machine id (never the id itself), the system
// name and version from os-release, outputs trimmed, "x64" as the office bitness, and the screens
// as "800.0x600.0,640.0x480.0".
Client::DeviceInfoModel makeDeviceInfo(const DeviceFacts& facts);

// Reads the machine: its id and os-release files, "/usr/bin/uname -m", the application's version,
// the stored host's version and the screens as the GUI thread reads them (ScreenWatch).
DeviceFacts gatherDeviceFacts();

// The version of the host named by the user default "applicationKind"; empty for "none", any
// other text, no stored text, or no application around the client.
std::string storedHostVersion();

// Leading and trailing white space removed.
std::string trimmedText(std::string_view text);

}  // namespace orvane
