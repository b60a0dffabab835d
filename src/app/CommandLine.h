#pragma once

#include <optional>
#include <string>

#include <QStringList>

#include "platform/GraphicalSession.h"

namespace orvane {

// What the arguments of a launch ask for, read before anything is shown or connected, so that
// --help and --version work without a display. The program's own options are -h/--help and
// -v/--version; everything else that begins with "-" must be one of Qt's own options (in one dash
// or two, as Qt takes them), which are left to Qt, and what follows --webEngineArgs is the web
// engine's. The other arguments are URLs for the running application.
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

    // The environment as Qt will see it: -platform and -display in place of QT_QPA_PLATFORM and
    // DISPLAY, for the check that the windows have somewhere to go.
    platform::EnvironmentReader environment(
        platform::EnvironmentReader base = platform::processEnvironment) const;
};

// The arguments without the program's name.
CommandLine readCommandLine(const QStringList& arguments);
CommandLine readCommandLine(int argc, char** argv);

// What --help and --version print.
extern const char* const kUsage;
std::string versionText();

}  // namespace orvane
