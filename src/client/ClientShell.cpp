/*
 * Runs work on the GUI thread: directly when the caller is already there, otherwise queued through
 * the platform's main-thread dispatch; with no application instance nothing counts as the GUI
 * thread.
 */
#include "client/ClientShell.h"

#include <QCoreApplication>
#include <QThread>

#include "platform/Dispatch.h"

namespace orvane {

bool isGuiThread() {
    const auto* application = QCoreApplication::instance();
    return application != nullptr && QThread::currentThread() == application->thread();
}

void runOnGuiThread(std::function<void()> work) {
    if (isGuiThread()) {
        work();
        return;
    }
    platform::runOnMain(std::move(work));
}

}  // namespace orvane
