#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QStringList>

#include "app/ToolKind.h"
#include "client/ClientShell.h"
#include "host/ShellActions.h"
#include "ui/WindowStacking.h"

class QAction;
class QKeyEvent;
class QWidget;

namespace orvane {

struct DocumentModel;

class ApplicationContext;
class BrowserShell;
class BrowserViewModel;
class Client;
class HomeViewModel;
class JsPage;
class Native;
class ScrollWindow;
class SingleInstance;
class WebViewModel;

// The application delegate: owns the window table and the root view model, and answers what the
// application is asked for over its life (finishing launching, closing windows, URLs handed in
// from outside, the settings command). It is also what the service client, the host readiness
// checks and the bridge's tool rows reach the shell through: while it lives it is installed as
// the client's shell, as the readiness checks' shell actions, as the bridge's message and busy
// handlers, and as the service client's application context.
//
// One per process in the application (tests make their own, one at a time), reached through
// AppDelegate::shared(). Made after the Qt application object; GUI thread only.
class AppDelegate : public QObject, public ClientShell, public ShellActions {
    Q_OBJECT

public:
    using RootBuilder = std::function<QWidget*()>;
    // Builds a tool window's root; the tool's view model is made with it and enters the tool
    // registry.
    using ToolRootBuilder = std::function<QWidget*(AppDelegate& delegate, ToolKind kind)>;

    struct Options {
        // None: the process's bridge and service client.
        Native* native = nullptr;
        Client* client = nullptr;
        // The library's page; none: a web engine page.
        std::unique_ptr<JsPage> libraryPage;
        // Add the console and file log destinations.
        bool setUpLogging = true;
    };

    // Chooses how the windows that hold pages are drawn (chooseWebViewDrawing), then creates the
    // application menu's commands (settings, quit) and from then on gives them to
    // every window of the program as it comes up (and at once to every window up already), then
    // the root view model (and with it the library's browser view model, the bridge and the
    // service client), then the log destinations, and installs itself where the other subsystems
    // reach the shell.
    AppDelegate();
    explicit AppDelegate(Options options);
    ~AppDelegate() override;

    // The live delegate, or null.
    static AppDelegate* shared();

    HomeViewModel& rootViewModel() const { return *m_rootViewModel; }
    Native& native() const { return m_native; }
    Client& client() const { return m_client; }
    // What a help button does: asks the service client for the document, in the background.
    std::function<void(const DocumentModel&)> helpAction() const;
    // The "libraries" window, from the end of launching on.
    ScrollWindow* mainWindow() const { return m_mainWindow; }
    // Every window built, under its key; only a browser window released with its page leaves.
    const std::map<std::string, ScrollWindow*>& windows() const { return m_windows; }
    ScrollWindow* window(const std::string& key) const;
    // Takes the window under the key out of the table and deletes it. Not for a window whose own
    // event is being handled.
    void releaseWindow(const std::string& key);
    // Keys of the application's own windows, settings and tools, which page content never takes.
    static bool isReservedWindowKey(const std::string& key);

    // Opens the main window. From then on the application quits once a window of the table has
    // closed and none of them is on screen (a minimised one counts as on screen).
    void applicationDidFinishLaunching();
    // Brings the window under the key to the front (restored when minimised); builds, shows and
    // keeps one when there is none, with the builder's root. Every window answers the settings
    // and quit shortcuts (Ctrl+, and Ctrl+Q), as does every other window of the program (alerts,
    // panels, the colour dialog, the developer tools); every window but the main one closes with
    // Ctrl+W, the settings window also with Escape. The main window is titled with the
    // application's name, the settings and tool windows with their names, a browser window with its
    // page's title. The settings window is a dialog of the main window, of one fixed size. While a
    // window of the application floats (kept on top), the window comes up floating along, above it.
    // It takes the keyboard as `focus` allows.
    // What building the window asks for belongs to it (platform::Dialogs::AskedFrom) and comes
    // up once it is on screen.
    ScrollWindow* openWindow(const std::string& key, const RootBuilder& builder,
                             Focus focus = Focus::take);
    // Opens the tool's window, or brings it to the front, as openWindow does, then refreshes the
    // tool's registered view model, whose alerts belong to the tool's window too. `refreshed`
    // runs once the refresh is over, after the readiness alert it asked for, if any, has been
    // answered; at once when no view model is registered.
    ScrollWindow* openToolWindow(ToolKind kind, Focus focus = Focus::take,
                                 std::function<void()> refreshed = {});
    // A later launch of the application: the main window comes to the front, shown again when it
    // was closed, then the launch's URLs, if any, go to openUrls.
    void launched(const QStringList& urls);
    // Takes the launches that the single-instance socket reports; a failed start-up removes
    // that socket before the process ends.
    void acceptLaunches(SingleInstance& instance);
    // The settings command: shows the stored host in the host flags again, then opens the
    // settings window.
    void orderFrontSettingsPanel();
    // URLs handed to the application from outside: each message URL's message goes to the
    // service client, in the order given; anything else is passed over.
    void openUrls(const QStringList& urls);

    // The roots of the windows.
    QWidget* buildHomeView();
    QWidget* buildSettingsView();
    QWidget* buildBrowserWindowContent(const std::string& id);
    QWidget* buildToolRoot(ToolKind kind);
    // The tools' own pages install their builders here; until then a tool window shows a
    // placeholder over a base tool view model.
    void setToolRootBuilder(ToolKind kind, ToolRootBuilder builder);

    // The end of the process after a failed start-up; by default exitAfterWritingLog.
    void setExitHandler(std::function<void(int status)> handler) { m_exit = std::move(handler); }
    // Writes out every queued log line, then ends the process at once with the status.
    [[noreturn]] static void exitAfterWritingLog(int status);

    // ClientShell
    bool isInitialing() const override;
    void finishInitialing() override;
    void loadInLibrary(const QUrl& url) override;
    void reloadLibrary() override;
    void reloadWebBrowsers() override;
    void reloadClientWeb() override;
    void closeUserWindow() override;
    void terminate(int status) override;
    bool bringingUpSettings() const override;
    void afterSettings(std::function<void()> work) override;

    // ShellActions
    void openSettings() override;
    void selectNoHost() override;

protected:
    // Hands the application's commands to every window of the program as it comes up.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Gives a window or dialog the application menu's commands, once.
    void takeCommands(QWidget& window);
    // The window was made the active one while a window-modal dialog blocks it (a click into it):
    // the dialog takes the keyboard back, as an application-modal one does.
    void handOnToItsDialog(QWidget& window);
    // Runs the command the key calls for while a menu is open, which Qt's own shortcuts do not
    // reach; the menu closes first. Whether it ran.
    bool commandInMenu(QKeyEvent& key);
    // The settings command, typed in the window: what would keep the settings from the user is
    // answered as closed first.
    void settingsCommand(QWidget* typedIn);
    void windowWillClose(ScrollWindow* window);
    void runAfterSettings();
    void quitWhenNoWindowIsShown();
    void installBridgeRows();

    Native& m_native;
    Client& m_client;
    std::map<std::string, ScrollWindow*> m_windows;
    ScrollWindow* m_mainWindow = nullptr;
    bool m_quitCheckQueued = false;
    // The application menu's commands (settings, quit), which every window and the main window's
    // primary menu hold.
    QAction* m_settingsAction = nullptr;
    QAction* m_quitAction = nullptr;
    HomeViewModel* m_rootViewModel = nullptr;
    std::unique_ptr<WebViewModel> m_clientWeb;
    std::map<ToolKind, ToolRootBuilder> m_toolRootBuilders;
    std::function<void(int)> m_exit;
    QPointer<SingleInstance> m_instance;
    // While the settings command answers the open alerts as closed.
    bool m_bringingUpSettings = false;
    // What waits for the settings that the command brought up to close (afterSettings).
    std::vector<std::function<void()>> m_afterSettings;
    ShellActions* m_previousShellActions = nullptr;
    std::shared_ptr<const ApplicationContext> m_previousContext;
    // What the bridge's "browser" namespace reaches of this delegate.
    std::unique_ptr<BrowserShell> m_browserShell;
};

}  // namespace orvane
