#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Whether the program can show windows at all, asked before the Qt application is made: without a
// display Qt ends the process with an abort and a misleading hint.
namespace orvane::platform {

// Reads one environment variable; none when it is not set.
using EnvironmentReader = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> processEnvironment(const char* name);

// True unless every display platform Qt would try (QT_QPA_PLATFORM, by default the desktop's
// X11 and Wayland) needs a desktop session and neither DISPLAY nor WAYLAND_DISPLAY names one.
// Platforms that draw elsewhere (offscreen, vnc, the frame buffer) need none.
bool hasGraphicalSession(const EnvironmentReader& environment = processEnvironment);

// The one line the program prints when it has none.
inline constexpr const char* kNoGraphicalSessionMessage =
    "orvane: needs a graphical session, and neither DISPLAY nor WAYLAND_DISPLAY is set; name a "
    "display (DISPLAY, WAYLAND_DISPLAY or -display), or see orvane --help";

// Whether the display server named by a DISPLAY or WAYLAND_DISPLAY value lets this user in (an
// empty X display is the default one).
using DisplayProbe = std::function<bool(const std::string& display)>;
bool canOpenX11Display(const std::string& display);
bool canOpenWaylandDisplay(const std::string& display);

// How long a display server may take to answer the check: one that took the connection and
// never answers (a hung compositor or X server) counts as one that cannot be opened.
inline constexpr std::chrono::milliseconds kDisplayCheckTimeLimit{5000};

// The keys of the Qt display platforms whose plugins are found where Qt looks for them
// (QT_QPA_PLATFORM_PLUGIN_PATH, QT_PLUGIN_PATH, Qt's own plugin folder, the program's folder), in
// lower case.
using PlatformList = std::function<std::vector<std::string>(const EnvironmentReader& environment)>;
std::vector<std::string> availablePlatforms(const EnvironmentReader& environment);

struct DisplayProbes {
    DisplayProbe x11 = canOpenX11Display;
    DisplayProbe wayland = canOpenWaylandDisplay;
    std::chrono::milliseconds timeLimit = kDisplayCheckTimeLimit;
    PlatformList platforms = availablePlatforms;
};

// The one line to print, and end with, when the windows have nowhere to go; none when they have.
// That is: a platform named (QT_QPA_PLATFORM) none of which has a plugin here, on which Qt would
// abort; a session that is missing; or every display Qt would try, in its order (Wayland before
// X11 when a Wayland display is named), failing to open or not answering within the time limit, on
// which Qt would abort with advice that does not help, or wait for ever. As soon as one opens, or
// Qt may try a platform that draws elsewhere, Qt is left to choose.
std::optional<std::string> graphicalSessionProblem(
    const EnvironmentReader& environment = processEnvironment, const DisplayProbes& probes = {});

}  // namespace orvane::platform
