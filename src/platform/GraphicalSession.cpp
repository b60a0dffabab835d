#include "platform/GraphicalSession.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <future>
#include <iterator>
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

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The platforms that show windows through a desktop session's display server (Qt takes their
// names in any case).
bool needsSession(const std::string& platform) {
    const auto key = lowerCase(platform);
    return key == "xcb" || key.starts_with("wayland");
}

// A variable set to the empty text counts as unset, as it does for Qt.
std::optional<std::string> valueOf(const EnvironmentReader& environment, const char* name) {
    auto value = environment(name);
    return value && !value->empty() ? value : std::nullopt;
}

bool isSet(const EnvironmentReader& environment, const char* name) {
    return valueOf(environment, name).has_value();
}

// The entries of QT_QPA_PLATFORM ("name[:options]", several separated by ";" in the order Qt tries
// them).
std::vector<std::string> platformEntries(const std::string& platforms) {
    std::vector<std::string> entries;
    std::string_view rest = platforms;
    while (!rest.empty()) {
        const auto end = rest.find(';');
        const std::string_view entry = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!entry.empty() && entry.front() != ':') {
            entries.emplace_back(entry);
        }
    }
    return entries;
}

std::string nameOf(const std::string& entry) {
    return entry.substr(0, entry.find(':'));
}

// The platform names of QT_QPA_PLATFORM, without their options.
std::vector<std::string> platformNames(const std::string& platforms) {
    std::vector<std::string> names;
    for (const auto& entry : platformEntries(platforms)) {
        names.push_back(nameOf(entry));
    }
    return names;
}

// A display server Qt would try to show the windows on.
struct Display {
    bool wayland;
    std::string name;
    bool operator==(const Display&) const = default;
};

// A platform Qt would try: the entry as Qt is given it, its name in lower case, and the display
// server it shows the windows on (none for a platform that draws elsewhere).
struct Candidate {
    std::string entry;
    std::string key;
    std::optional<Display> display;
};

// The platforms Qt would try, in its order.
std::vector<Candidate> platformsQtTries(const EnvironmentReader& environment) {
    auto entries = platformEntries(environment("QT_QPA_PLATFORM").value_or(std::string()));
    if (entries.empty()) {
        // Qt's own choice: Wayland first where the session names it, then X11. Without a DISPLAY
        // the X11 Qt would try last cannot open.
        if (isSet(environment, "WAYLAND_DISPLAY") ||
            environment("XDG_SESSION_TYPE") == std::optional<std::string>("wayland")) {
            entries.emplace_back("wayland");
        }
        if (isSet(environment, "DISPLAY")) {
            entries.emplace_back("xcb");
        }
    }
    std::vector<Candidate> candidates;
    for (auto& entry : entries) {
        Candidate candidate{entry, lowerCase(nameOf(entry)), std::nullopt};
        if (candidate.key == "xcb") {
            candidate.display = {false, valueOf(environment, "DISPLAY").value_or(std::string())};
        } else if (candidate.key.starts_with("wayland")) {
            // The one the Wayland client library connects to when none is named.
            candidate.display = {true,
                                 valueOf(environment, "WAYLAND_DISPLAY").value_or("wayland-0")};
        }
        candidates.push_back(std::move(candidate));
    }
    return candidates;
}

bool isRefused(const std::string& key) {
    return std::any_of(std::begin(kRefusedPlatforms), std::end(kRefusedPlatforms),
                       [&](const char* refused) { return key == refused; });
}

std::string refusedMessage(const std::string& name) {
    return "orvane: cannot show its windows on the Qt display platform \"" + name +
           "\" (they cannot be drawn there); name another (-platform or QT_QPA_PLATFORM), or see "
           "orvane --help";
}

std::string named(const std::vector<Display>& displays) {
    std::string text;
    for (const auto& display : displays) {
        text += (text.empty() ? "" : " or ") +
                std::string(display.wayland ? "the Wayland display \"" : "the X display \"") +
                display.name + "\"";
    }
    return text;
}

// Names every display tried, each of which failed: the one whose socket could not be looked for
// (withoutRuntimeFolder) with that reason, the others together.
std::string cannotOpenMessage(const std::vector<Display>& displays,
                              const std::optional<Display>& withoutRuntimeFolder) {
    std::vector<Display> probed;
    std::copy_if(displays.begin(), displays.end(), std::back_inserter(probed),
                 [&](const Display& display) { return display != withoutRuntimeFolder; });
    const auto wayland = std::count_if(probed.begin(), probed.end(),
                                       [](const Display& display) { return display.wayland; });
    const char* servers = wayland == 0                     ? "no X server answers there"
                          : wayland == long(probed.size()) ? "no Wayland compositor answers there"
                                                           : "no display server answers at either";
    std::string text;
    for (const auto& display : displays) {
        if (display == withoutRuntimeFolder) {
            text += (text.empty() ? "" : " or ") + named({display}) +
                    " (XDG_RUNTIME_DIR, where its socket is looked for, is not set to an absolute "
                    "path)";
        } else if (display == probed.front()) {
            text += (text.empty() ? "" : " or ") + named(probed) + " (" + servers +
                    ", or it does not let this user in)";
        }
    }
    return "orvane: cannot open " + text +
           "; name a display that answers (DISPLAY, WAYLAND_DISPLAY or -display), or see orvane "
           "--help";
}

// The Wayland client library looks for a display named by a relative name in the runtime folder;
// without one it refuses, and says so on the terminal itself.
bool hasRuntimeFolderFor(const std::string& display, const std::optional<std::string>& runtime) {
    return display.starts_with('/') || (runtime && runtime->starts_with('/'));
}

// The platforms QT_QPA_PLATFORM names, none of which Qt could load: it would abort on them.
std::optional<std::string> missingPlatformMessage(const std::vector<std::string>& named,
                                                  const std::vector<std::string>& available) {
    if (named.empty()) {
        return std::nullopt;
    }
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
    const std::string name =
        display.empty() ? valueOf(processEnvironment, "WAYLAND_DISPLAY").value_or("wayland-0")
                        : display;
    if (!hasRuntimeFolderFor(name, processEnvironment("XDG_RUNTIME_DIR"))) {
        return false;
    }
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

DisplayPlatformChoice chooseDisplayPlatform(const EnvironmentReader& environment,
                                            const DisplayProbes& probes) {
    const auto available = probes.platforms(environment);
    if (auto missing = missingPlatformMessage(
            platformNames(environment("QT_QPA_PLATFORM").value_or(std::string())), available)) {
        return {{}, std::move(missing), std::nullopt};
    }
    if (!hasGraphicalSession(environment)) {
        return {{}, std::string(kNoGraphicalSessionMessage), std::nullopt};
    }
    const auto candidates = platformsQtTries(environment);
    std::vector<Display> tried;
    std::optional<Display> withoutRuntimeFolder;
    std::optional<std::string> refused;
    DisplayPlatformChoice choice;
    for (const auto& candidate : candidates) {
        // Qt passes over a platform it cannot load, and so does the choice.
        if (std::find(available.begin(), available.end(), candidate.key) == available.end()) {
            continue;
        }
        if (isRefused(candidate.key)) {
            refused = refused.value_or(nameOf(candidate.entry));
            continue;
        }
        if (!candidate.display) {
            choice.platform = candidate.entry;
            // Offscreen draws with OpenGL through the X client library, which opens DISPLAY when
            // it is set: an X server that takes the connection and never answers would hold the
            // start, so it is checked as a display would be and forgotten when it does not answer.
            const auto x11 = valueOf(environment, "DISPLAY");
            if (candidate.key == "offscreen" && x11 && !x11->empty() &&
                !choice.unansweredX11Display) {
                if (!answersWithin(probes.x11, *x11, probes.timeLimit)) {
                    choice.unansweredX11Display = *x11;
                }
            }
            return choice;
        }
        if (std::find(tried.begin(), tried.end(), *candidate.display) != tried.end()) {
            continue;
        }
        tried.push_back(*candidate.display);
        if (candidate.display->wayland &&
            !hasRuntimeFolderFor(candidate.display->name, environment("XDG_RUNTIME_DIR"))) {
            withoutRuntimeFolder = candidate.display;
            continue;
        }
        if (answersWithin(candidate.display->wayland ? probes.wayland : probes.x11,
                          candidate.display->name, probes.timeLimit)) {
            choice.platform = candidate.entry;
            return choice;
        }
        if (!candidate.display->wayland) {
            choice.unansweredX11Display = candidate.display->name;
        }
    }
    if (!tried.empty()) {
        return {{}, cannotOpenMessage(tried, withoutRuntimeFolder), std::nullopt};
    }
    if (refused) {
        return {{}, refusedMessage(*refused), std::nullopt};
    }
    // Qt's own choice, whose plugins are all missing.
    std::vector<std::string> names;
    for (const auto& candidate : candidates) {
        names.push_back(nameOf(candidate.entry));
    }
    return {{}, missingPlatformMessage(names, available), std::nullopt};
}

void forgetUnansweredX11Display(const DisplayPlatformChoice& choice) {
    if (choice.unansweredX11Display &&
        valueOf(processEnvironment, "DISPLAY") == choice.unansweredX11Display) {
        ::unsetenv("DISPLAY");
    }
}

std::optional<std::string> graphicalSessionProblem(const EnvironmentReader& environment,
                                                   const DisplayProbes& probes) {
    return chooseDisplayPlatform(environment, probes).problem;
}

}  // namespace orvane::platform
