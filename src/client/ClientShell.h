#pragma once

#include <functional>

#include <QUrl>

namespace orvane {

// What the service client needs of the application around it: the root view model's
// initialising flag, the library page, the browser windows, the account window and the end of
// the process. The application installs its implementation on the client at start
// (Client::setShell); without one the client's start-up does nothing and its shell steps are
// skipped. Every call is made on the GUI thread: the client moves work there first.
class ClientShell {
public:
    virtual ~ClientShell() = default;

    // While true the main window shows its loading screen; the watchdog reads it.
    virtual bool isInitialing() const = 0;
    // Clears the flag; it never becomes true again.
    virtual void finishInitialing() = 0;
    // Loads an address into the library's web view (the trusted way).
    virtual void loadInLibrary(const QUrl& url) = 0;
    virtual void reloadLibrary() = 0;
    // Reloads every browser window's page; the library is not among them.
    virtual void reloadWebBrowsers() = 0;
    // Reloads the client's own page-less web view.
    virtual void reloadClientWeb() = 0;
    // Closes the account window ("user") when there is one.
    virtual void closeUserWindow() = 0;
    // Ends the process with the status after the log has been written out. The application's
    // implementation does not return; a test's records the call.
    virtual void terminate(int status) = 0;
    // Whether the settings command is answering the open alerts as closed to bring the settings
    // up: an alert answered now was put aside by the user, not answered.
    virtual bool bringingUpSettings() const = 0;
    // Runs the work once the settings that the command brought up have closed, or as the
    // application quits.
    virtual void afterSettings(std::function<void()> work) = 0;
};

// Runs work on the GUI thread: at once when called there, otherwise queued.
void runOnGuiThread(std::function<void()> work);
bool isGuiThread();

}  // namespace orvane
