#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include "bridge/BrowserWindowCommandConfig.h"
#include "bridge/JsPage.h"
#include "webbridge/WebViewNavigationDelegate.h"

namespace orvane {

class DragWebView;
class Native;

// The model of one page window: the main window's library ("libraries") or a browser window that a
// page opened (its browser id). It owns the page, hands every message the page posts to
// "external" to the bridge with its browser id, keeps the flags the window's views show and the
// title-bar commands the page registered. Made and used on the main thread; lives as long as its
// owner (the root view model, or the bridge's table of browser windows).
class BrowserViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(bool isLoading READ isLoading WRITE setIsLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack CONSTANT)
    Q_PROPERTY(bool canGoForward READ canGoForward CONSTANT)
    Q_PROPERTY(bool canReload READ canReload WRITE setCanReload NOTIFY canReloadChanged)
    Q_PROPERTY(bool isShowTitleBar READ isShowTitleBar WRITE setIsShowTitleBar NOTIFY
                   isShowTitleBarChanged)
    // 0 until the page's first navigation has finished, then 1: the page is not shown before.
    Q_PROPERTY(
        double webViewAlpha READ webViewAlpha WRITE setWebViewAlpha NOTIFY webViewAlphaChanged)

public:
    using Commands = std::vector<BrowserWindowCommandConfig>;

    // The most title-bar commands one window holds: more than its title bar has room for, few
    // enough that rebuilding the bar stays cheap whatever a page sends.
    static constexpr std::size_t kMaxCommands = 16;

    // With no page given, makes the web engine's page with the bridge's page settings.
    BrowserViewModel(Native& native, std::string id, std::unique_ptr<JsPage> page = nullptr,
                     QObject* parent = nullptr);
    ~BrowserViewModel() override;

    // The page's title.
    QString title() const { return m_page->title(); }
    bool isLoading() const { return m_isLoading; }
    bool canGoBack() const { return true; }
    bool canGoForward() const { return true; }
    bool canReload() const { return m_canReload; }
    bool isShowTitleBar() const { return m_isShowTitleBar; }
    double webViewAlpha() const { return m_webViewAlpha; }
    void setIsLoading(bool loading);
    void setCanReload(bool canReload);
    void setIsShowTitleBar(bool show);
    void setWebViewAlpha(double alpha);

    const std::string& id() const { return m_id; }
    Native& native() const { return m_native; }
    JsPage& page() const { return *m_page; }
    // The widget that shows the page, made on first use; null when the page is not the web
    // engine's (tests).
    DragWebView* webView() const;

    // The one way the application loads an address into this page: web addresses only
    // (navigation::isWebAddress); any other is refused, logged, and false returned. Loading trusts
    // nothing: the bridge answers the page only when its origin is the service's.
    bool load(const QUrl& url);
    // Reloads the page shown when it is a web address or the blank page.
    void reload();
    // Shows the blank page (a closed browser window), ending the document the page showed.
    void blank();
    // The page is about to be shown in a window: it counts as open from now on (until blank()).
    void expectWindow();
    // Whether the page has a window on screen, or one on its way: from load() or expectWindow()
    // until blank(). A model made for a page that no window shows (a tool's address) has none.
    bool isWindowOpen() const { return m_closedOrder == 0; }
    // While it has no window open, where it stands among every model that was made or whose
    // window closed in the process, by when that happened: larger is later. 0 while it is open.
    std::uint64_t closedOrder() const { return m_closedOrder; }
    void evaluateJavaScript(const QString& script) { m_page->evaluateJavaScript(script, {}); }
    QUrl url() const { return m_page->url(); }

    const Commands& commands() const { return m_commands; }
    const Commands& leftCommands() const { return m_leftCommands; }
    const Commands& rightCommands() const { return m_rightCommands; }
    // Takes out every command with the same name (absent names are equal), appends the new one.
    // A window that holds kMaxCommands takes no new name: false, and nothing changes.
    bool addCommand(const BrowserWindowCommandConfig& command);
    // Takes out every command with the given command's name; nothing else of it is looked at.
    void removeCommand(const BrowserWindowCommandConfig& command);

    // The navigation delegate in charge: the one made by the view made last.
    void setNavigationDelegate(WebViewNavigationDelegate* delegate);
    WebViewNavigationDelegate* navigationDelegate() const { return m_delegate.data(); }

signals:
    void titleChanged(const QString& title);
    void isLoadingChanged(bool loading);
    void canReloadChanged(bool canReload);
    void isShowTitleBarChanged(bool show);
    void webViewAlphaChanged(double alpha);
    // Fire after every change of the command lists, also when their content stays the same.
    void leftCommandsChanged();
    void rightCommandsChanged();

private:
    void takeOutByName(const BrowserWindowCommandConfig& command);
    void splitCommands();

    Native& m_native;
    std::string m_id;
    std::unique_ptr<JsPage> m_page;
    bool m_isLoading = true;
    bool m_canReload = true;
    bool m_isShowTitleBar = false;
    double m_webViewAlpha = 0.0;
    Commands m_commands;
    Commands m_leftCommands;
    Commands m_rightCommands;
    QPointer<WebViewNavigationDelegate> m_delegate;
    std::uint64_t m_closedOrder;
};

}  // namespace orvane
