#include <QApplication>
#include <QMainWindow>

#include "app/LoggingSetup.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "ui/QtDialogs.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Orvane");
    orvane::setUpLogging();
    orvane::QtDialogs dialogs;
    orvane::platform::installDialogs(dialogs);

    QMainWindow window;
    window.setWindowTitle("Orvane");
    window.resize(420, 720);
    window.show();

    const int status = QApplication::exec();
    orvane::platform::shutdownLogging();
    return status;
}
