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
// empty X display is the default one). A Wayland display named by a relative name lies in the
// runtime folder: without one (XDG_RUNTIME_DIR unset or no absolute path) it does not open, and is
// not looked for, as the Wayland client library would then print a line of its own.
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

// The Qt display platform to start, as QT_QPA_PLATFORM names one ("name[:options]"), or the one
// line to print, and end with, when the windows have nowhere to go. The platforms Qt would try
// are walked in its order (QT_QPA_PLATFORM's, else Wayland before X11 when a Wayland display is
// named, then X11): one without a plugin here is passed over, a desktop display is taken when it
// answers within the time limit (a Wayland display that needs the runtime folder the environment
// does not name is not probed and fails), and a platform that draws elsewhere is taken as it is.
// Qt is then given that one alone: in its own order it would try again, and wait for ever on, a
// display that did not answer. The line: a platform named none of which has a plugin here, on
// which Qt would abort; a session that is missing; every display tried failing to open or not
// answering (for a Wayland display without its runtime folder, saying so); or only a platform
// named on which the program's windows cannot be drawn (kRefusedPlatforms), where Qt would crash.
struct DisplayPlatformChoice {
    std::string platform;
    std::optional<std::string> problem;
    // The X display tried that did not answer, if one did not.
    std::optional<std::string> unansweredX11Display;
};
DisplayPlatformChoice chooseDisplayPlatform(
    const EnvironmentReader& environment = processEnvironment, const DisplayProbes& probes = {});

// Unsets DISPLAY where it names the X display that did not answer: on the platform chosen, what
// draws with OpenGL (offscreen does, through the X client library) would open it still, and wait
// for ever.
void forgetUnansweredX11Display(const DisplayPlatformChoice& choice);

// The line of chooseDisplayPlatform, when there is one.
std::optional<std::string> graphicalSessionProblem(
    const EnvironmentReader& environment = processEnvironment, const DisplayProbes& probes = {});

// Platforms that start, and then crash as the first window is drawn: the Vulkan display platform
// gives widgets no way to draw, and nothing tells before a window is shown.
inline constexpr const char* kRefusedPlatforms[] = {"vkkhrdisplay"};

}  // namespace orvane::platform
