#pragma once

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace orvane {

class BrowserViewModel;
struct BrowserWindowCommandConfig;

// Why the shell does not navigate to an address under a browser id.
enum class NavigationRefusal {
    // The id is the key of one of the application's own windows (settings, a tool).
    reservedWindowId,
    // The address neither names a tool nor is a web address.
    notWebAddress,
};

// What the "browser" namespace and the browser windows need of the application shell: its window
// table, the library's page and the root view model's title-bar state. The shell implements it and
// installs it on the bridge (Native::setBrowserShell) while it lives. GUI thread only.
class BrowserShell {
public:
    virtual ~BrowserShell() = default;

    // A tool address opens the tool; any other opens or brings to the front the window of the
    // browser id and loads the address (the text as the page sent it) into its page.
    // Does nothing when navigationRefusal() has a reason. `done` runs once the navigation is
    // over: for a tool, once its readiness alert, if any, has been answered; else at once.
    virtual void navigate(const std::string& url, const std::string& id,
                          std::function<void()> done) = 0;
    virtual std::optional<NavigationRefusal> navigationRefusal(const std::string& url,
                                                               const std::string& id) const = 0;
    // The window table's entry under the key, or null.
    virtual QWidget* window(const std::string& key) const = 0;
    // Takes the closed browser window of the id out of the table and deletes it: its page is
    // going. A later navigation to the id makes a new window.
    virtual void releaseWindow(const std::string& key) = 0;
    // The "libraries" window once launching has finished, else null.
    virtual QWidget* mainWindow() const = 0;
    // The library page's view model ("libraries").
    virtual BrowserViewModel& libraryBrowser() const = 0;

    // The root view model's title-bar flags.
    virtual void setHiddenTitle(bool hidden) = 0;
    virtual void setShowTitleBar(bool show) = 0;
    // The main window's title-bar commands. Adding answers false when the bar is full (nothing
    // changed then).
    virtual bool addCommand(const BrowserWindowCommandConfig& command) = 0;
    virtual void removeCommandsNamed(const std::optional<std::string>& name) = 0;
};

}  // namespace orvane
