#pragma once

#include <functional>
#include <optional>
#include <string>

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
    "orvane: needs a graphical session, and neither DISPLAY nor WAYLAND_DISPLAY is set";

// Whether the X server named by a DISPLAY value lets this user in (empty: the default display).
using DisplayProbe = std::function<bool(const std::string& display)>;
bool canOpenX11Display(const std::string& display);

// The one line to print, and end with, when the windows have nowhere to go; none when they have.
// Beside a session that is missing, this is an X display that cannot be opened when X11 is the
// only platform Qt would try: Qt then ends the process with an abort and advice that does not
// help. Where Wayland or a platform that draws elsewhere may serve, Qt is left to try.
std::optional<std::string> graphicalSessionProblem(
    const EnvironmentReader& environment = processEnvironment,
    const DisplayProbe& canOpen = canOpenX11Display);

}  // namespace orvane::platform
