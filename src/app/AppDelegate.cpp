#include "app/AppDelegate.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include "app/BaseToolView.h"
#include "app/BaseToolViewModel.h"
#include "app/HomeView.h"
#include "app/HomeViewModel.h"
#include "app/LoggingSetup.h"
#include "app/MessageUrl.h"
#include "app/PlaceholderView.h"
#include "app/ScrollWindow.h"
#include "app/SettingsView.h"
#include "app/SingleInstance.h"
#include "app/ToolRegistry.h"
#include "app/UrlRouting.h"
#include "app/WebBrowserView.h"
#include "bridge/JsPage.h"
#include "client/ApplicationContext.h"
#include "client/Client.h"
#include "client/DocumentModel.h"
#include "host/AppleScriptBase.h"
#include "host/PowerPoint.h"
#include "platform/Dialogs.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "ui/CloseShortcut.h"
#include "ui/Palette.h"
#include "ui/WindowStacking.h"
#include "webbridge/BrowserShell.h"
#include "webbridge/BrowserViewModel.h"
#include "webbridge/Native.h"
#include "webbridge/NativeClient.h"
#include "webbridge/WebEngineSetup.h"
#include "webbridge/WebViewModel.h"

namespace orvane {

namespace {

AppDelegate* g_delegate = nullptr;

constexpr const char* kMainKey = "libraries";
constexpr const char* kSettingsKey = "preferences";
constexpr const char* kUserKey = "user";

// What the service client reads of the running application. The host flags always name the
// current host kind (the root view model keeps them in step), which any thread may read.
class ShellApplicationContext final : public ApplicationContext {
public:
    explicit ShellApplicationContext(const Client& client) : m_client(client) {}

    HostSelection hostSelection() const override {
        const auto kind = currentApplicationKind();
        HostSelection selection;
        selection.keynoteSelected = kind == ApplicationKind::keynote;
        selection.pptSelected = kind == ApplicationKind::powerPoint;
        selection.noneSelected = kind == ApplicationKind::none;
        return selection;
    }
    std::string hostVersion(ApplicationKind kind) const override {
        return hostObject(kind).getVersion();
    }
    std::string powerPointVersionYear() const override {
        return PowerPoint::shared().getVersionYear();
    }
    const TrackManager& trackManager() const override { return m_client.trackManager(); }

private:
    const Client& m_client;
};

// A tool window's root until the tool's own page exists: a placeholder over a base view model,
// which enters the registry as the tools' own view models do.
QWidget* placeholderToolRoot(AppDelegate& delegate, ToolKind kind) {
    auto* content =
        new PlaceholderView(QString::fromStdString(platform::localized(titleKey(kind))));
    auto* model = new BaseToolViewModel(kind);
    auto* frame = new BaseToolView(*model, content, delegate.helpAction());
    model->setParent(frame);
    toolRegistry().enter(*model);
    return frame;
}

QString text(const std::string& key) {
    return QString::fromStdString(platform::localized(key));
}

void centre(QWidget& window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

// Answers as closed (cancelled) the modal window that the settings command came from, and every
// modal window that would keep the input from the settings, a dialog of `settingsOwner`: each
// application-modal one (an alert, a panel), and each window-modal one (a page's colour dialog)
// over that owner or over a window it owns, as such a dialog blocks all the owner's dialogs too.
void closeDialogsBeforeSettings(const QWidget* commandFrom, const QWidget* settingsOwner) {
    const QWindow* owner = settingsOwner ? settingsOwner->windowHandle() : nullptr;
    std::vector<QPointer<QWidget>> modals;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || !window->isModal() || !window->windowHandle()) {
            continue;
        }
        if (window == commandFrom || window->windowModality() == Qt::ApplicationModal ||
            (owner && owner->isAncestorOf(window->windowHandle()))) {
            modals.emplace_back(window);
        }
    }
    // Kept by guarded pointers: answering one may take another down with it.
    for (const QPointer<QWidget>& modal : modals) {
        if (modal) {
            modal->close();
        }
    }
}

// The modal dialog that keeps the input from the window: an application-modal one, or a
// window-modal one over it or over a window it owns. Null when none does.
QWidget* dialogBlocking(const QWindow& window) {
    for (QWidget* dialog : QApplication::topLevelWidgets()) {
        const QWindow* handle = dialog->windowHandle();
        if (!dialog->isVisible() || !dialog->isModal() || !handle || handle == &window) {
            continue;
        }
        if (dialog->windowModality() == Qt::ApplicationModal || window.isAncestorOf(handle)) {
            return dialog;
        }
    }
    return nullptr;
}

// ---- The bridge's view of the shell: browser windows, the library page, title-bar state ----

class ShellBrowserShell final : public BrowserShell {
public:
    explicit ShellBrowserShell(AppDelegate& delegate) : m_delegate(delegate) {}

    void navigate(const std::string& url, const std::string& id,
                  std::function<void()> done) override {
        orvane::navigate(url, id, std::move(done));
    }
    std::optional<NavigationRefusal> navigationRefusal(const std::string& url,
                                                       const std::string& id) const override {
        return orvane::navigationRefusal(url, id);
    }
    QWidget* window(const std::string& key) const override { return m_delegate.window(key); }
    void releaseWindow(const std::string& key) override { m_delegate.releaseWindow(key); }
    QWidget* mainWindow() const override { return m_delegate.mainWindow(); }
    BrowserViewModel& libraryBrowser() const override {
        return *m_delegate.rootViewModel().browserManager();
    }
    void setHiddenTitle(bool hidden) override { m_delegate.rootViewModel().setHiddenTitle(hidden); }
    void setShowTitleBar(bool show) override { m_delegate.rootViewModel().setIsShowTitleBar(show); }
    bool addCommand(const BrowserWindowCommandConfig& command) override {
        return m_delegate.rootViewModel().addCommand(command);
    }
    void removeCommandsNamed(const std::optional<std::string>& name) override {
        m_delegate.rootViewModel().removeCommandsNamed(name);
    }

private:
    AppDelegate& m_delegate;
};

// ---- end of the bridge's view of the shell ----

}  // namespace

AppDelegate::AppDelegate() : AppDelegate(Options{}) {}

AppDelegate::AppDelegate(Options options)
    : m_native(options.native ? *options.native : Native::shared()),
      m_client(options.client ? *options.client : Client::shared()) {
    // Before the root view model makes the library's page, the first of the web engine.
    chooseWebViewDrawing();
    // The application menu's commands come first, and every window takes them in as it comes up
    // (and every window already up now), so that their shortcuts work wherever the user is: an
    // alert may come up before the delegate, or while the root view model is made, and answers
    // them as every other one does.
    m_settingsAction = new QAction(text("Shell.Settings"), this);
    m_settingsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    connect(m_settingsAction, &QAction::triggered, this,
            [this] { settingsCommand(QApplication::activeWindow()); });
    m_quitAction = new QAction(text("Shell.Quit"), this);
    m_quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(m_quitAction, &QAction::triggered, this, [] { QCoreApplication::quit(); });
    for (auto* action : {m_settingsAction, m_quitAction}) {
        action->setShortcutContext(Qt::WindowShortcut);
    }
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->installEventFilter(this);
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            takeCommands(*window);
        }
    }

    m_rootViewModel = new HomeViewModel(m_native, m_client, std::move(options.libraryPage), this);
    if (options.setUpLogging) {
        setUpLogging();
    }
    m_exit = &AppDelegate::exitAfterWritingLog;

    g_delegate = this;
    m_previousShellActions = shellActions();
    installShellActions(this);
    m_previousContext = setApplicationContext(std::make_shared<ShellApplicationContext>(m_client));
    m_client.setShell(this);
    m_native.setMessageHandler(
        [this](const std::string& message) { m_client.handleMessage(message); });
    m_native.setBusyHandler([this](bool busy) { m_rootViewModel->setIsBusy(busy); });
    setSessionCreator([this] { return m_client.createSession(); });
    // The service's address in effect, also after the portal has moved it.
    m_native.trustedOrigins().setServiceAddress(
        [&client = m_client] { return QUrl(QString::fromStdString(client.session().baseUrl())); });
    installBridgeRows();
    m_browserShell = std::make_unique<ShellBrowserShell>(*this);
    m_native.setBrowserShell(m_browserShell.get());
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event) {
    // Every event passes here first, work queued from other threads among them.
    platform::receivedOnMain(event);
    switch (event->type()) {
        case QEvent::Show:
            if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow()) {
                takeCommands(*widget);
            }
            break;
        case QEvent::WindowActivate:
            if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow()) {
                handOnToItsDialog(*widget);
            }
            break;
        case QEvent::Quit:
            // What waits for the settings to close is done before the application ends.
            if (watched == QCoreApplication::instance()) {
                runAfterSettings();
            }
            break;
        case QEvent::ShortcutOverride:
            // What a window is sent first of a key, before Qt looks for its shortcut, and then its
            // widgets and a page's own items, which are not all of a type this program can read:
            // the receiver is not looked at. Once the command runs, no other receiver sees it.
            return commandInMenu(*static_cast<QKeyEvent*>(event));
        default:
            break;
    }
    return false;
}

void AppDelegate::takeCommands(QWidget& window) {
    const Qt::WindowType kind = window.windowType();
    if ((kind == Qt::Window || kind == Qt::Dialog) && !window.actions().contains(m_quitAction)) {
        window.addAction(m_settingsAction);
        window.addAction(m_quitAction);
    }
}

void AppDelegate::handOnToItsDialog(QWidget& window) {
    // Qt hands the activation of a window that an application-modal dialog blocks on to that
    // dialog, and not that of a window a window-modal one blocks (a page's colour dialog): the
    // window would take the keyboard and drop every key, the application's own among them.
    QWindow* handle = window.windowHandle();
    QWidget* dialog = handle ? dialogBlocking(*handle) : nullptr;
    if (dialog && dialog->windowModality() == Qt::WindowModal) {
        dialog->activateWindow();
    }
}

bool AppDelegate::commandInMenu(QKeyEvent& key) {
    // Qt's shortcuts reach no window's commands while a pop-up (a menu) is up, which takes the
    // keys.
    if (!QApplication::activePopupWidget()) {
        return false;
    }
    const QKeySequence typed(key.keyCombination());
    const bool settings = typed == m_settingsAction->shortcut();
    if (!settings && typed != m_quitAction->shortcut()) {
        return false;
    }
    key.accept();
    // The menu closes as it does when one of its entries is picked.
    while (QWidget* popup = QApplication::activePopupWidget()) {
        if (!popup->close()) {
            break;
        }
    }
    if (settings) {
        settingsCommand(QApplication::activeWindow());
    } else {
        QCoreApplication::quit();
    }
    return true;
}

void AppDelegate::settingsCommand(QWidget* typedIn) {
    m_bringingUpSettings = true;
    closeDialogsBeforeSettings(typedIn, m_mainWindow);
    m_bringingUpSettings = false;
    // Not before the root view model exists: no loop runs before then.
    if (m_rootViewModel) {
        orderFrontSettingsPanel();
    }
}

AppDelegate::~AppDelegate() {
    m_native.trustedOrigins().setServiceAddress(TrustedOrigins::AddressSource());
    m_native.setMessageHandler({});
    m_native.setBusyHandler({});
    if (m_native.browserShell() == m_browserShell.get()) {
        m_native.setBrowserShell(nullptr);
    }
    setSessionCreator({});
    m_client.setShell(nullptr);
    setApplicationContext(m_previousContext);
    installShellActions(m_previousShellActions);
    if (g_delegate == this) {
        g_delegate = nullptr;
    }
    for (auto& [key, window] : m_windows) {
        delete window;
    }
    // The browser windows' pages go with their windows, while the web engine's profile, which
    // the Qt application object takes down, still exists.
    for (auto* model : m_native.webBrowsers()) {
        delete model;
    }
}

void AppDelegate::exitAfterWritingLog(int status) {
    platform::shutdownLogging();
    std::fflush(nullptr);
    // At once: no window, web view or static object is torn down on the way out.
    std::_Exit(status);
}

AppDelegate* AppDelegate::shared() {
    return g_delegate;
}

ScrollWindow* AppDelegate::window(const std::string& key) const {
    const auto found = m_windows.find(key);
    return found == m_windows.end() ? nullptr : found->second;
}

void AppDelegate::releaseWindow(const std::string& key) {
    const auto found = m_windows.find(key);
    if (found == m_windows.end()) {
        return;
    }
    ScrollWindow* window = found->second;
    m_windows.erase(found);
    delete window;
}

bool AppDelegate::isReservedWindowKey(const std::string& key) {
    return key == kSettingsKey || fromRawValue<ToolKind>(key).has_value();
}

void AppDelegate::installBridgeRows() {
    const std::pair<const char*, const char*> rows[] = {
        {"exportImageSetPresentation", "ExportImagePresentationViewModel"},
        {"exportImages", "ExportImagesViewModel"},
        {"joinImage", "JoinImagesViewModel"},
    };
    for (const auto& [name, key] : rows) {
        m_native.setMethod(
            BridgeNamespace::application, name,
            [key = std::string(key)](const BridgeCall& call) { openToolFromBridge(call, key); });
    }
}

void AppDelegate::applicationDidFinishLaunching() {
    // The delegate decides when the last window has closed (windowWillClose): Qt counts no window
    // with a transient parent, and the settings window is a dialog of the library.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    m_mainWindow = openWindow(kMainKey, [this] { return buildHomeView(); });
}

ScrollWindow* AppDelegate::openWindow(const std::string& key, const RootBuilder& builder,
                                      Focus focus) {
    ScrollWindow* shown = window(key);
    // What building the window asks for (a tool's readiness alert, as its view model is made) is
    // the window's own: it waits until the window is up and then comes over it, not over the
    // window that was active (the library, whose page may have asked for the tool).
    platform::Dialogs& dialogs = platform::dialogs();
    std::optional<platform::Dialogs::Hold> held;
    std::optional<platform::Dialogs::AskedFrom> asking;
    if (shown) {
        shown->setWindowState(shown->windowState() & ~Qt::WindowMinimized);
    } else {
        shown = new ScrollWindow();
        held.emplace(dialogs);
        asking.emplace(dialogs, shown, dialogs.askingKeeps());
        shown->setContent(builder());
        connect(shown, &ScrollWindow::willClose, this, &AppDelegate::windowWillClose);
        shown->addAction(m_settingsAction);
        shown->addAction(m_quitAction);
        if (key != kMainKey) {
            addCloseShortcut(*shown, QKeySequence(Qt::CTRL | Qt::Key_W));
        }
        if (key == kSettingsKey) {
            shown->makeDialogOf(m_mainWindow);
            addCloseKey(*shown, Qt::Key_Escape);
            shown->setWindowTitle(text("Sider.Settings.Title"));
            shown->setBackground(&palette::SettingBackgroundColor);
        } else {
            if (const auto kind = fromRawValue<ToolKind>(key)) {
                shown->setWindowTitle(text(titleKey(*kind)));
            } else if (key == kMainKey) {
                shown->setWindowTitle(QGuiApplication::applicationDisplayName());
            }
            shown->setBackground(&palette::BackgroundColor);
        }
        shown->adjustSize();
        if (key == kSettingsKey) {
            // The page has one size; a larger window would only add empty space around it.
            shown->setFixedSize(shown->size());
        }
        centre(*shown);
        m_windows.emplace(key, shown);
    }
    bringToFront(*shown, focus);
    return shown;
}

ScrollWindow* AppDelegate::openToolWindow(ToolKind kind, Focus focus,
                                          std::function<void()> refreshed) {
    const std::string key(rawValue(kind));
    ScrollWindow* shown = openWindow(
        key, [this, kind] { return buildToolRoot(kind); }, focus);
    // The refresh's readiness alert is the tool's, whoever asked for the tool.
    platform::Dialogs& dialogs = platform::dialogs();
    const platform::Dialogs::AskedFrom asking(dialogs, shown, dialogs.askingKeeps());
    if (auto* model = toolRegistry().find(key)) {
        model->refreshThen(std::move(refreshed));
    } else if (refreshed) {
        refreshed();
    }
    return shown;
}

void AppDelegate::orderFrontSettingsPanel() {
    const auto stored = platform::settings().string("applicationKind");
    const auto kind = (stored ? fromRawValue<ApplicationKind>(*stored) : std::nullopt)
                          .value_or(ApplicationKind::none);
    m_rootViewModel->setHostSelected(kind, true);
    openWindow(kSettingsKey, [this] { return buildSettingsView(); });
}

void AppDelegate::launched(const QStringList& urls) {
    m_mainWindow = openWindow(kMainKey, [this] { return buildHomeView(); });
    openUrls(urls);
}

void AppDelegate::acceptLaunches(SingleInstance& instance) {
    m_instance = &instance;
    connect(&instance, &SingleInstance::launched, this, &AppDelegate::launched);
}

void AppDelegate::openUrls(const QStringList& urls) {
    for (const QString& url : urls) {
        if (const auto message = messageOfOpenedUrl(url.toStdString())) {
            m_client.handleMessage(*message);
        }
    }
}

void AppDelegate::quitWhenNoWindowIsShown() {
    m_quitCheckQueued = false;
    const bool shown = std::any_of(m_windows.begin(), m_windows.end(),
                                   [](const auto& entry) { return entry.second->isVisible(); });
    if (!shown) {
        QCoreApplication::quit();
    }
}

void AppDelegate::windowWillClose(ScrollWindow* window) {
    // Counted once the closing window is hidden; once for windows closed together (as quitting
    // closes them all).
    if (!m_quitCheckQueued) {
        m_quitCheckQueued = true;
        QMetaObject::invokeMethod(this, &AppDelegate::quitWhenNoWindowIsShown,
                                  Qt::QueuedConnection);
    }
    // Once the settings are hidden: what comes up then (an alert put aside for them) takes their
    // place.
    if (window && window == this->window(kSettingsKey) && !m_afterSettings.empty()) {
        QMetaObject::invokeMethod(this, &AppDelegate::runAfterSettings, Qt::QueuedConnection);
    }
    if (!window || !window->content()) {
        return;
    }
    const QString id = window->content()->property("browserId").toString();
    if (id.isEmpty()) {
        return;
    }
    auto* model = m_native.webBrowser(id.toStdString());
    if (!model) {
        return;
    }
    // Cleared before the blank page replaces it: the storage to clear is the closed page's.
    model->evaluateJavaScript(QStringLiteral("sessionStorage.clear()"));
    model->blank();
}

QWidget* AppDelegate::buildHomeView() {
    return new HomeView(*m_rootViewModel, {m_settingsAction, m_quitAction});
}

QWidget* AppDelegate::buildSettingsView() {
    return new SettingsView(*m_rootViewModel);
}

QWidget* AppDelegate::buildBrowserWindowContent(const std::string& id) {
    return new WebBrowserView(m_native.ensureWebBrowser(id), id, helpAction());
}

std::function<void(const DocumentModel&)> AppDelegate::helpAction() const {
    return [&client = m_client](const DocumentModel& document) {
        client.openDocument("/document", document);
    };
}

QWidget* AppDelegate::buildToolRoot(ToolKind kind) {
    const auto found = m_toolRootBuilders.find(kind);
    return found != m_toolRootBuilders.end() ? found->second(*this, kind)
                                             : placeholderToolRoot(*this, kind);
}

void AppDelegate::setToolRootBuilder(ToolKind kind, ToolRootBuilder builder) {
    m_toolRootBuilders[kind] = std::move(builder);
}

bool AppDelegate::isInitialing() const {
    return m_rootViewModel->isInitialing();
}

void AppDelegate::finishInitialing() {
    m_rootViewModel->setIsInitialing(false);
}

void AppDelegate::loadInLibrary(const QUrl& url) {
    // Only the service asks for this (its start page, its embed actions): the page is its own.
    if (m_rootViewModel->browserManager()->load(url)) {
        m_native.trustedOrigins().trust(url);
    }
}

void AppDelegate::reloadLibrary() {
    m_rootViewModel->browserManager()->reload();
}

void AppDelegate::reloadWebBrowsers() {
    for (auto* model : m_native.webBrowsers()) {
        model->reload();
    }
}

void AppDelegate::reloadClientWeb() {
    // The client's page-less web view is made the first time it is told to reload.
    if (!m_clientWeb) {
        m_clientWeb = std::make_unique<WebViewModel>(m_native);
    }
    m_clientWeb->reload();
}

void AppDelegate::closeUserWindow() {
    if (auto* user = window(kUserKey)) {
        user->close();
    }
}

void AppDelegate::terminate(int status) {
    // The process ends without its destructors: the socket file goes now, as on a normal quit.
    if (m_instance) {
        m_instance->stopListening();
    }
    m_exit(status);
}

bool AppDelegate::bringingUpSettings() const {
    return m_bringingUpSettings;
}

void AppDelegate::afterSettings(std::function<void()> work) {
    m_afterSettings.push_back(std::move(work));
}

void AppDelegate::runAfterSettings() {
    // Taken first: the work may wait for the settings again.
    for (auto& work : std::exchange(m_afterSettings, {})) {
        work();
    }
}

void AppDelegate::openSettings() {
    orderFrontSettingsPanel();
}

void AppDelegate::selectNoHost() {
    m_rootViewModel->setNoneSelected(true);
}

}  // namespace orvane
