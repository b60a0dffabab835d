#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include <QApplication>
#include <QDBusConnection>
#include <QFile>

#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "app/SingleInstance.h"
#include "designtools/DesignTools.h"
#include "host/PdfPageRenderer.h"
#include "imagetools/ImageTools.h"
#include "platform/DataFolderAsText.h"
#include "platform/GraphicalSession.h"
#include "platform/Log.h"
#include "platform/QtMessages.h"
#include "platform/QuitSignals.h"
#include "platform/Services.h"
#include "platform/StandardPaths.h"
#include "ui/AppIcon.h"
#include "ui/FocusRingFreeStyle.h"
#include "ui/QtDialogs.h"
#include "ui/ThemeSwitch.h"
#include "webbridge/WebEngineSetup.h"

// Builds the application and runs it, unless the command line asks for its help or version or
// names an option nobody takes. URLs on the command line (message URLs of the application's
// scheme) are handled once launching has finished; when the application is already running (another
// launch holds the instance lock) they are handed to it instead (a launch without any brings its
// main window back), and this launch ends. PDF pages are rendered by the render program beside
// this one.
int main(int argc, char* argv[]) {
    const auto command = orvane::readCommandLine(argc, argv);
    if (command.exit) {
        return orvane::printEnding(*command.exit);
    }
    const auto display = orvane::platform::chooseDisplayPlatform(command.environment());
    if (display.problem) {
        std::fprintf(stderr, "%s\n", display.problem->c_str());
        std::fflush(stderr);
        // Ends without the exit handlers: a display check given up on may still be inside the X
        // client library, whose handler frees what that check is using.
        std::_Exit(1);
    }
    orvane::platform::forgetUnansweredX11Display(display);
    orvane::platform::passWebEngineSwitches(command.webEngineArguments);
    orvane::platform::quietQtMessages();
    // The engine's processes start through the launcher beside this program.
    std::error_code noSelf;
    if (const auto self = std::filesystem::read_symlink("/proc/self/exe", noSelf); !noSelf) {
        orvane::platform::quietWebEngineProcesses(self.parent_path() / ORVANE_WEBENGINE_PROGRAM);
    }
    orvane::prepareWebEngine();
    orvane::platform::keepQtFilesInTheUsersFolders();
    // Qt reads its options up to "--" alone (what follows is URLs), and starts the platform chosen.
    orvane::QtArguments qtArguments(argv, command, display.platform);
    std::optional<orvane::platform::DisplayPlatformStart> platformStart(std::in_place,
                                                                        display.platform);
    orvane::platform::StartupRuntimeFolder runtime;
    QApplication application(qtArguments.count(), qtArguments.values());
    runtime.end();
    platformStart->requireScreen();
    platformStart.reset();
    // Logout, shutdown, Ctrl+C or a closed terminal end the program as its Quit command does; kept
    // to the end, so that a second one while it writes out what it holds ends it at once.
    orvane::platform::QuitSignals quitSignals;
    QObject::connect(&quitSignals, &orvane::platform::QuitSignals::received, &application,
                     &QCoreApplication::quit);
    QApplication::setApplicationName("Orvane");
    // Every window shows the icon; the desktop entry names the same one for the desktop's menus.
    QApplication::setWindowIcon(orvane::applicationIcon());
    QGuiApplication::setDesktopFileName("orvane");
    orvane::PdfPageRenderer::setWorkers(orvane::PdfRenderWorkers::Options{
        QFile::encodeName(QApplication::applicationDirPath() + "/" ORVANE_RENDER_PROGRAM)
            .toStdString(),
        {orvane::PdfRenderWorkers::serveArgument}});
    const QStringList& urls = command.urls;

    // Decided before anything else is touched: a launch that is not the lock holder hands its URLs
    // over and ends, or says why it cannot and ends with status 1.
    orvane::SingleInstance instance;
    switch (instance.start(urls)) {
        case orvane::SingleInstance::Start::running:
            break;
        case orvane::SingleInstance::Start::handedOver:
            return 0;
        case orvane::SingleInstance::Start::unreachable:
            std::fprintf(stderr, "%s\n", orvane::SingleInstance::unreachableMessage);
            return 1;
        case orvane::SingleInstance::Start::noLock:
            std::fprintf(stderr, "%s\n", orvane::SingleInstance::noLockMessage);
            return 1;
        case orvane::SingleInstance::Start::noFolder:
            std::fprintf(stderr, "%s\n",
                         orvane::SingleInstance::noFolderMessage(
                             instance.folderRefusal().value_or(orvane::platform::FolderRefusal{}))
                             .c_str());
            return 1;
        case orvane::SingleInstance::Start::foreign:
            std::fprintf(stderr, "%s\n", orvane::SingleInstance::foreignMessage);
            return 1;
        case orvane::SingleInstance::Start::tooLarge:
            std::fprintf(stderr, "%s\n", orvane::SingleInstance::tooLargeMessage);
            return 1;
        case orvane::SingleInstance::Start::notTaken:
            std::fprintf(stderr, "%s\n", orvane::SingleInstance::notTakenMessage);
            return 1;
        case orvane::SingleInstance::Start::inUse:
            std::fprintf(stderr, "%s\n",
                         orvane::SingleInstance::inUseMessage(instance.folderInUse()).c_str());
            return 1;
        case orvane::SingleInstance::Start::ending:
            std::fprintf(stderr, "%s\n", orvane::SingleInstance::endingMessage);
            return 1;
    }
    // The folders are this run's until its process has gone: after the application object, whose
    // end writes the last of the pages' storage.
    instance.keepLocksUntilExit();
    // The lock holder alone: what the private temporary folder holds was left by earlier runs.
    orvane::platform::removeTemporaryLeftovers();

    orvane::QtDialogs dialogs;
    orvane::platform::installDialogs(dialogs);
    orvane::FocusRingFreeStyle::install();
    // "System" follows the desktop's light or dark preference while the application runs.
    orvane::ThemeSwitch::instance().followDesktop(QDBusConnection::sessionBus());

    orvane::AppDelegate delegate;
    orvane::installDesignTools(delegate);
    orvane::installImageTools(delegate);
    delegate.acceptLaunches(instance);
    delegate.applicationDidFinishLaunching();
    delegate.openUrls(urls);

    const int status = QApplication::exec();
    // No launch is taken from now on; one meanwhile waits for this process to go.
    instance.stopListening();
    orvane::platform::shutdownLogging();
    return status;
}
