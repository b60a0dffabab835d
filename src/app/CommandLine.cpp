/*
 * Reads a launch's arguments into a CommandLine before any display is opened, and prints what a
 * launch that ends early prints. readCommandLine walks the arguments once. URLs are collected, and
 * the program's own options end the launch with an Exit. Qt's options are checked against three
 * lists, and the three that bear on the display check are kept. "--" or --webEngineArgs stops the
 * walk and fixes how many arguments Qt reads. CommandLine::environment then lays the kept options
 * over the process environment, and QtArguments builds the argument vector Qt is given from
 * argumentsForQt plus a trailing -platform.
 */
#include "app/CommandLine.h"

#include <signal.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/QtMessages.h"

namespace orvane {

namespace {

// Qt's own options, as QGuiApplication, QApplication and the X11 platform take them: followed by
// a value, alone, or with the value joined by "=".
constexpr std::array<std::string_view, 17> kQtOptionsWithValue{
    // Every platform.
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
    "qwindowtitle", "session", "style", "stylesheet", "qmljsdebugger",
    // X11.
    "display", "geometry", "title", "icon", "name", "visual"};
// Qt options that stand alone and take no value.
constexpr std::array<std::string_view, 5> kQtFlags{"reverse", "widgetcount", "testability",
                                                   "nograb", "dograb"};
// Matched as prefixes of the name: "-style=fusion" gives the name "style=fusion", which starts
// with "style=".
constexpr std::array<std::string_view, 3> kQtOptionsWithJoinedValue{
    "style=", "stylesheet=", "qmljsdebugger="};

// Where the web engine's own arguments begin.
constexpr std::string_view kWebEngineArguments = "--webEngineArgs";

// Exact match only, so "platform=x" is not found here and must be one of the joined forms.
template <std::size_t size>
bool isOneOf(const std::array<std::string_view, size>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// "stylesheet=a.qss" matches "stylesheet=" but not "style=", as the sixth character is 's', not
// '='.
bool isJoinedQtOption(std::string_view name) {
    return std::any_of(kQtOptionsWithJoinedValue.begin(), kQtOptionsWithJoinedValue.end(),
                       [name](std::string_view prefix) { return name.starts_with(prefix); });
}

// A CommandLine whose only meaningful field is the exit; urls and options stay empty.
CommandLine ending(int status, std::string output, std::string error) {
    CommandLine command;
    command.exit = CommandLine::Exit{status, std::move(output), std::move(error)};
    return command;
}

// Status 2 with nothing on standard output, and the message on standard error after the program's
// name.
CommandLine usageError(const std::string& text) {
    return ending(2, {}, "orvane: " + text + "; orvane --help lists what it takes\n");
}

}  // namespace

const char* const kUsage =
    "Usage: orvane [OPTION...] [URL...]\n"
    "\n"
    "Starts Orvane, the companion for presentation software. When Orvane already\n"
    "runs, the running one takes the URLs and brings its library window to the\n"
    "front, and this launch ends.\n"
    "\n"
    "URLs (the desktop passes links of the orvane: scheme this way):\n"
    "  orvane://message/send?message=MESSAGE\n"
    "      hands MESSAGE (percent-encoded) to the content service client, as the\n"
    "      service's pages send it, for example {\"event\":\"signedOut\"}; any scheme\n"
    "      will do. Other URLs are passed over.\n"
    "\n"
    "Options:\n"
    "  -h, --help     print this help and exit\n"
    "  -v, --version  print the version and exit\n"
    "  --             end the options: what follows is URLs\n"
    "Qt's own options are taken as well (-platform NAME, -display DISPLAY,\n"
    "-style NAME, -reverse and the others Qt documents); what follows\n"
    "--webEngineArgs goes to the web engine.\n"
    "\n"
    "Environment:\n"
    "  DISPLAY, WAYLAND_DISPLAY   the desktop session the windows go to; Wayland\n"
    "                             first, X11 when no Wayland display opens\n"
    "  QT_QPA_PLATFORM            the Qt display platform (offscreen: without a\n"
    "                             desktop)\n"
    "  QT_QUICK_BACKEND,          how Qt draws the windows of pages; with neither\n"
    "  QSG_RHI_BACKEND            set, without OpenGL where it draws on the\n"
    "                             processor\n"
    "  ORVANE_DEBUG               1: Qt's and Qt WebEngine's own messages on the\n"
    "                             terminal too\n"
    "  ORVANE_SERVICE_URL         the content service's address in place of the\n"
    "                             built-in one (https, or http on this machine)\n"
    "  XDG_CONFIG_HOME            holds the settings (orvane/settings.json)\n"
    "  XDG_CACHE_HOME             holds the log, the temporary files and the web\n"
    "                             pages' cache (orvane/)\n"
    "  XDG_DATA_HOME              holds what web pages keep from run to run\n"
    "                             (Orvane/QtWebEngine/Pages)\n"
    "  HOME                       without those three: ~/.config, ~/.cache and\n"
    "                             ~/.local/share\n"
    "  LC_ALL, LC_MESSAGES, LANG  the first one set: the language the content\n"
    "                             service is asked for\n"
    "\n"
    "Exit status: 0 when done, 1 when Orvane cannot start (no display, no way to\n"
    "the running one) or cannot write what it prints, 2 for an option it does not\n"
    "know.\n";

// ORVANE_VERSION must expand to a string literal, as it is joined to the others at compile time.
std::string versionText() {
    return "orvane " ORVANE_VERSION "\n";
}

CommandLine readCommandLine(const QStringList& arguments) {
    CommandLine command;
    // Without "--" or --webEngineArgs, Qt reads every argument, URLs included.
    command.argumentsForQt = arguments.size();
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const std::string argument = arguments[i].toStdString();
        // An empty argument does not start with '-', so it is taken as a URL.
        if (!argument.starts_with('-')) {
            command.urls << arguments[i];
            continue;
        }
        // Compared before the dashes are stripped, so only the exact "--webEngineArgs" starts the
        // engine's part; "-webEngineArgs" ends as an unknown option.
        if (argument == kWebEngineArguments) {
            command.webEngineArguments = arguments.mid(i + 1);
            // The marker's own index, so Qt reads the arguments before it and not the marker
            // itself.
            command.argumentsForQt = i;
            for (const QString& engineSwitch : command.webEngineArguments) {
                // The first switch that cannot be passed ends the launch with status 2, even
                // though the walk had already split the arguments.
                if (!platform::isPassableWebEngineSwitch(engineSwitch)) {
                    return usageError("the web engine's switch \"" + engineSwitch.toStdString() +
                                      "\" holds a double quote, which cannot be passed on to it");
                }
            }
            break;
        }
        // Whatever follows is taken as URLs, even "-h" or another "--".
        if (argument == "--") {
            command.urls << arguments.mid(i + 1);
            command.argumentsForQt = i;
            break;
        }
        // One dash or two, as Qt takes its own options.
        const std::string_view name =
            std::string_view(argument).substr(argument.starts_with("--") ? 2 : 1);
        // Both "-help" and "--h" reach here, as the dash count was stripped. A lone "-" leaves an
        // empty name, which matches no list and ends as an unknown option.
        if (name == "h" || name == "help") {
            return ending(0, kUsage, {});
        }
        if (name == "v" || name == "version") {
            return ending(0, versionText(), {});
        }
        // The value is the next argument whatever it looks like: "-platform -reverse" takes
        // "-reverse" as the platform.
        if (isOneOf(kQtOptionsWithValue, name)) {
            // A Qt option given last, with no value after it, ends the launch with status 2.
            if (i + 1 == arguments.size()) {
                return usageError("the option \"" + argument + "\" needs a value");
            }
            // The index moves past the value so that it is not read again as a URL or an option.
            const std::string value = arguments[++i].toStdString();
            // Only these three are kept, for the environment the display check reads; the other
            // options stay in the arguments Qt reads.
            if (name == "platform") {
                command.platform = value;
            } else if (name == "display") {
                command.display = value;
            } else if (name == "platformpluginpath") {
                command.platformPluginPath = value;
            }
            continue;
        }
        // Flags and joined options are only checked; Qt reads them itself from its share of the
        // arguments.
        if (!isOneOf(kQtFlags, name) && !isJoinedQtOption(name)) {
            return usageError("unknown option \"" + argument + "\"");
        }
    }
    return command;
}

// argv[0] is left out, and the bytes are decoded with the local 8-bit encoding.
CommandLine readCommandLine(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return readCommandLine(arguments);
}

// The lambda captures copies, so the reader stays usable after this CommandLine is gone. With
// "-platform offscreen" given, asking for QT_QPA_PLATFORM answers "offscreen" whatever the process
// environment holds; every other name goes to `base`.
platform::EnvironmentReader CommandLine::environment(platform::EnvironmentReader base) const {
    return [base = std::move(base), platform = platform, display = display,
            pluginPath = platformPluginPath](const char* name) -> std::optional<std::string> {
        const std::string_view variable = name;
        if (variable == "QT_QPA_PLATFORM" && platform) {
            return platform;
        }
        if (variable == "DISPLAY" && display) {
            return display;
        }
        if (variable == "QT_QPA_PLATFORM_PLUGIN_PATH" && pluginPath) {
            return pluginPath;
        }
        return base(name);
    };
}

QtArguments::QtArguments(char** argv, const CommandLine& command, std::string platform)
    : m_platform(std::move(platform)) {
    // The program's name plus the first argumentsForQt arguments. For "orvane -reverse -- x",
    // argumentsForQt is 1, so the values are orvane, -reverse, -platform and the chosen platform.
    m_values.assign(argv, argv + 1 + command.argumentsForQt);
    // These point into the strings of this object, which is why it cannot be copied: a copy would
    // point at the other object's strings.
    m_values.push_back(m_option.data());
    m_values.push_back(m_platform.data());
    // The count leaves out the terminating null, as argc does. count() hands out a reference
    // because QApplication takes argc by reference and may change it.
    m_count = int(m_values.size());
    // A null entry after the last value, as argv[argc] is.
    m_values.push_back(nullptr);
}

int printEnding(const CommandLine::Exit& exit, std::FILE* output, std::FILE* error) {
    // A write to a pipe whose reader has gone then fails with EPIPE instead of ending the process
    // by SIGPIPE, which would leave the user no line and a status of the shell's own. Left so: the
    // streams are flushed once more as the process exits, and what failed here would fail again.
    ::signal(SIGPIPE, SIG_IGN);
    // Standard error is written first and whatever happens to the output; an empty error writes
    // nothing.
    std::fputs(exit.error.c_str(), error);
    std::fflush(error);
    // With nothing to print on standard output, the status is returned as it is.
    if (exit.output.empty()) {
        return exit.status;
    }
    // Cleared so that a leftover value is not reported as the cause; when the failing call sets no
    // errno, the line has no cause after it.
    errno = 0;
    const bool written = std::fputs(exit.output.c_str(), output) >= 0;
    const bool flushed = std::fflush(output) == 0;
    // ferror also catches a write that failed earlier on the same stream.
    if (written && flushed && std::ferror(output) == 0) {
        return exit.status;
    }
    // Saved before fprintf, which may change errno.
    const int cause = errno;
    std::fprintf(error, "orvane: cannot write to the standard output%s%s\n", cause ? ": " : "",
                 cause ? std::strerror(cause) : "");
    std::fflush(error);
    // 1 whatever the status was: --help (0) written into a closed pipe ends with 1.
    return 1;
}

}  // namespace orvane
