#include "platform/GraphicalSession.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <future>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>

#include <wayland-client.h>
#include <xcb/xcb.h>

namespace orvane::platform {

namespace {

// The platforms that show windows through a desktop session's display server.
bool needsSession(std::string_view platform) {
    return platform == "xcb" || platform.starts_with("wayland");
}

// A variable set to the empty text counts as unset, as it does for Qt.
std::optional<std::string> valueOf(const EnvironmentReader& environment, const char* name) {
    auto value = environment(name);
    return value && !value->empty() ? value : std::nullopt;
}

bool isSet(const EnvironmentReader& environment, const char* name) {
    return valueOf(environment, name).has_value();
}

// The platform names of QT_QPA_PLATFORM ("name[:options]", several separated by ";" in the order
// Qt tries them), without their options.
std::vector<std::string> platformNames(const std::string& platforms) {
    std::vector<std::string> names;
    std::string_view rest = platforms;
    while (!rest.empty()) {
        const auto end = rest.find(';');
        std::string_view entry = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        entry = entry.substr(0, entry.find(':'));
        if (!entry.empty()) {
            names.emplace_back(entry);
        }
    }
    return names;
}

// A display server Qt would try to show the windows on.
struct Display {
    bool wayland;
    std::string name;
    bool operator==(const Display&) const = default;
};

// The displays Qt would try, in its order; none when it may try a platform that needs no display
// (or one this does not know), which only Qt can tell.
std::optional<std::vector<Display>> displaysQtTries(const EnvironmentReader& environment) {
    auto names = platformNames(environment("QT_QPA_PLATFORM").value_or(std::string()));
    if (names.empty()) {
        // Qt's own choice: Wayland first where the session names it, then X11. Without a DISPLAY
        // the X11 Qt would try last cannot open.
        if (isSet(environment, "WAYLAND_DISPLAY") ||
            environment("XDG_SESSION_TYPE") == std::optional<std::string>("wayland")) {
            names.emplace_back("wayland");
        }
        if (isSet(environment, "DISPLAY")) {
            names.emplace_back("xcb");
        }
    }
    std::vector<Display> displays;
    for (const auto& name : names) {
        Display display;
        if (name == "xcb") {
            display = {false, valueOf(environment, "DISPLAY").value_or(std::string())};
        } else if (name.starts_with("wayland")) {
            // The one the Wayland client library connects to when none is named.
            display = {true, valueOf(environment, "WAYLAND_DISPLAY").value_or("wayland-0")};
        } else {
            return std::nullopt;
        }
        if (std::find(displays.begin(), displays.end(), display) == displays.end()) {
            displays.push_back(std::move(display));
        }
    }
    return displays;
}

// Names every display tried, each of which failed.
std::string cannotOpenMessage(const std::vector<Display>& displays) {
    std::string named;
    int wayland = 0;
    for (const auto& display : displays) {
        named += (named.empty() ? "" : " or ") +
                 std::string(display.wayland ? "the Wayland display \"" : "the X display \"") +
                 display.name + "\"";
        wayland += display.wayland;
    }
    const char* servers = wayland == 0                      ? "no X server answers there"
                          : wayland == int(displays.size()) ? "no Wayland compositor answers there"
                                                            : "no display server answers at either";
    return "orvane: cannot open " + named + " (" + servers +
           ", or it does not let this user in); name a display that answers (DISPLAY, "
           "WAYLAND_DISPLAY or -display), or see orvane --help";
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The platforms QT_QPA_PLATFORM names, none of which Qt could load: it would abort on them.
std::optional<std::string> missingPlatformMessage(const EnvironmentReader& environment,
                                                  const PlatformList& platforms) {
    const auto named = platformNames(environment("QT_QPA_PLATFORM").value_or(std::string()));
    if (named.empty()) {
        return std::nullopt;
    }
    const auto available = platforms(environment);
    std::string names;
    for (const auto& name : named) {
        if (std::find(available.begin(), available.end(), lowerCase(name)) != available.end()) {
            return std::nullopt;
        }
        names += (names.empty() ? "\"" : "\", \"") + name;
    }
    std::string known;
    for (const auto& name : available) {
        known += (known.empty() ? "" : ", ") + name;
    }
    return "orvane: cannot load the Qt display platform " + names + "\" (" +
           (known.empty() ? std::string("none is installed here") : "those here: " + known) +
           "); see orvane --help";
}

// The probe's answer, or false when it has none within the limit. A probe that hangs keeps its
// thread blocked until the process ends, which it then does at once.
bool answersWithin(const DisplayProbe& probe, const std::string& display,
                   std::chrono::milliseconds limit) {
    auto answer = std::make_shared<std::promise<bool>>();
    auto future = answer->get_future();
    std::thread([probe, display, answer] { answer->set_value(probe(display)); }).detach();
    return future.wait_for(limit) == std::future_status::ready && future.get();
}

}  // namespace

std::optional<std::string> processEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

bool hasGraphicalSession(const EnvironmentReader& environment) {
    if (isSet(environment, "DISPLAY") || isSet(environment, "WAYLAND_DISPLAY")) {
        return true;
    }
    for (const auto& name : platformNames(environment("QT_QPA_PLATFORM").value_or(std::string()))) {
        if (!needsSession(name)) {
            return true;
        }
    }
    // With none named Qt picks the desktop's own, which needs a session too.
    return false;
}

bool canOpenX11Display(const std::string& display) {
    xcb_connection_t* connection =
        xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
    const bool open = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return open;
}

bool canOpenWaylandDisplay(const std::string& display) {
    wl_display* connection = wl_display_connect(display.empty() ? nullptr : display.c_str());
    if (!connection) {
        return false;
    }
    // A compositor that takes the connection but will not serve this client closes it here.
    const bool open = wl_display_roundtrip(connection) != -1;
    wl_display_disconnect(connection);
    return open;
}

std::vector<std::string> availablePlatforms(const EnvironmentReader& environment) {
    QStringList folders;
    if (const auto path = valueOf(environment, "QT_QPA_PLATFORM_PLUGIN_PATH")) {
        folders << QString::fromLocal8Bit(*path);
    }
    QStringList roots;
    if (const auto paths = valueOf(environment, "QT_PLUGIN_PATH")) {
        roots << QString::fromLocal8Bit(*paths).split(QDir::listSeparator(), Qt::SkipEmptyParts);
    }
    roots << QLibraryInfo::path(QLibraryInfo::PluginsPath);
    // Qt also looks beside the program; read from the process, as the application is not made yet.
    roots << QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2);
    for (const auto& root : roots) {
        folders << root + QStringLiteral("/platforms");
    }
    std::vector<std::string> keys;
    for (const auto& folder : folders) {
        for (const auto& file : QDir(folder).entryInfoList(QDir::Files)) {
            // The plugin's metadata, read without loading it.
            const auto metaData = QPluginLoader(file.absoluteFilePath()).metaData();
            for (const auto& key : metaData.value("MetaData").toObject().value("Keys").toArray()) {
                auto name = lowerCase(key.toString().toStdString());
                if (!name.empty() && std::find(keys.begin(), keys.end(), name) == keys.end()) {
                    keys.push_back(std::move(name));
                }
            }
        }
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::optional<std::string> graphicalSessionProblem(const EnvironmentReader& environment,
                                                   const DisplayProbes& probes) {
    if (auto missing = missingPlatformMessage(environment, probes.platforms)) {
        return missing;
    }
    if (!hasGraphicalSession(environment)) {
        return std::string(kNoGraphicalSessionMessage);
    }
    const auto displays = displaysQtTries(environment);
    if (!displays) {
        return std::nullopt;
    }
    for (const auto& display : *displays) {
        if (answersWithin(display.wayland ? probes.wayland : probes.x11, display.name,
                          probes.timeLimit)) {
            return std::nullopt;
        }
    }
    return cannotOpenMessage(*displays);
}

}  // namespace orvane::platform
