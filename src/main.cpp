#include <cstdio>

#include <QApplication>
#include <QFile>

#include "app/AppDelegate.h"
#include "app/SingleInstance.h"
#include "webbridge/WebEngineSetup.h"
#include "designtools/DesignTools.h"
#include "host/PdfPageRenderer.h"
#include "imagetools/ImageTools.h"
#include "platform/GraphicalSession.h"
#include "platform/Log.h"
#include "platform/QtMessages.h"
#include "platform/Services.h"
#include "platform/StandardPaths.h"
#include "ui/AppIcon.h"
#include "ui/FocusRingFreeStyle.h"
#include "ui/QtDialogs.h"

// Builds the application and runs it. URLs on the command line (message URLs of the application's
// scheme) are handled once launching has finished; when the application is already running they
// are handed to it instead (a launch without any brings its main window back), and this launch
// ends. PDF pages are rendered by the render program beside this one.
int main(int argc, char* argv[]) {
    if (!orvane::platform::hasGraphicalSession()) {
        std::fprintf(stderr, "%s\n", orvane::platform::kNoGraphicalSessionMessage);
        return 1;
    }
    orvane::platform::quietQtMessages();
    orvane::prepareWebEngine();
    QApplication application(argc, argv);
    QApplication::setApplicationName("Orvane");
    // Every window shows the icon; the desktop entry names the same one for the desktop's menus.
    QApplication::setWindowIcon(orvane::applicationIcon());
    QGuiApplication::setDesktopFileName("orvane");
    orvane::PdfPageRenderer::setWorkers(orvane::PdfRenderWorkers::Options{
        QFile::encodeName(QApplication::applicationDirPath() + "/" ORVANE_RENDER_PROGRAM)
            .toStdString(),
        {orvane::PdfRenderWorkers::serveArgument}});
    const QStringList urls = QApplication::arguments().mid(1);

    orvane::SingleInstance instance;
    if (instance.forwardToRunning(urls)) {
        return 0;
    }

    orvane::QtDialogs dialogs;
    orvane::platform::installDialogs(dialogs);
    orvane::FocusRingFreeStyle::install();

    orvane::AppDelegate delegate;
    orvane::installDesignTools(delegate);
    orvane::installImageTools(delegate);
    if (instance.listen()) {
        // The running instance: what the private temporary folder holds was left by earlier runs
        // (the instance's own socket may live there when the system has no runtime folder).
        orvane::platform::removeTemporaryLeftovers(
            {orvane::SingleInstance::socketPath().toStdString()});
    }
    delegate.acceptLaunches(instance);
    delegate.applicationDidFinishLaunching();
    delegate.openUrls(urls);

    const int status = QApplication::exec();
    orvane::platform::shutdownLogging();
    return status;
}
