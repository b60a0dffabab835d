#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <QStringList>

#include "platform/GraphicalSession.h"

namespace orvane {

// What the arguments of a launch ask for, read before anything is shown or connected, so that
// --help and --version work without a display. The program's own options are -h/--help and
// -v/--version; everything else that begins with "-" must be one of Qt's own options (in one dash
// or two, as Qt takes them), which are left to Qt, and what follows --webEngineArgs is the web
// engine's (a switch there that the engine cannot be given as it is ends the launch as an unknown
// option does). "--" ends the options: what follows it is URLs, whatever it begins with. The other
// arguments are URLs for the running application.
struct CommandLine {
    // A launch that ends before it starts: what to print on standard output and on standard
    // error, and the exit status.
    struct Exit {
        int status = 0;
        std::string output;
        std::string error;
        bool operator==(const Exit&) const = default;
    };
    std::optional<Exit> exit;
    QStringList urls;
    // Qt's -platform and -display, which Qt takes before QT_QPA_PLATFORM and DISPLAY.
    std::optional<std::string> platform;
    std::optional<std::string> display;
    // Qt's -platformpluginpath, which Qt takes before QT_QPA_PLATFORM_PLUGIN_PATH.
    std::optional<std::string> platformPluginPath;
    // How many of the arguments (without the program's name) are Qt's to read: those before "--"
    // or --webEngineArgs.
    qsizetype argumentsForQt = 0;
    // What follows --webEngineArgs: the web engine's switches, which the program hands it
    // (passWebEngineSwitches), as the engine reads them from the command line only while
    // QTWEBENGINE_CHROMIUM_FLAGS is unset.
    QStringList webEngineArguments;

    // The environment as Qt will see it: -platform, -display and -platformpluginpath in place of
    // QT_QPA_PLATFORM, DISPLAY and QT_QPA_PLATFORM_PLUGIN_PATH, for the check that the windows
    // have somewhere to go.
    platform::EnvironmentReader environment(
        platform::EnvironmentReader base = platform::processEnvironment) const;
};

// The arguments Qt is given, kept for the application's lifetime: the program's name and the
// arguments before "--" or --webEngineArgs, then "-platform" and the platform the display check
// chose. Qt takes the last -platform before QT_QPA_PLATFORM, so it starts that platform and tries
// no other.
class QtArguments {
public:
    QtArguments(char** argv, const CommandLine& command, std::string platform);
    QtArguments(const QtArguments&) = delete;
    QtArguments& operator=(const QtArguments&) = delete;
    int& count() { return m_count; }
    char** values() { return m_values.data(); }

private:
    std::string m_option = "-platform";
    std::string m_platform;
    std::vector<char*> m_values;
    int m_count = 0;
};

// The arguments without the program's name.
CommandLine readCommandLine(const QStringList& arguments);
CommandLine readCommandLine(int argc, char** argv);

// Prints what a launch that ends before it starts prints and answers its exit status. Output that
// cannot be written (a full disk, a closed pipe) ends with status 1 and a line on `error` saying
// so, as nothing else would tell the user that the help or version never arrived. From then on
// the process ignores SIGPIPE: it is for the end of a launch.
int printEnding(const CommandLine::Exit& exit, std::FILE* output = stdout,
                std::FILE* error = stderr);

// What --help and --version print.
extern const char* const kUsage;
std::string versionText();

}  // namespace orvane
