#include "webbridge/BrowserViewModel.h"

#include <algorithm>

#include "webbridge/BridgePage.h"
#include "webbridge/Native.h"
#include "bridge/NavigationPolicy.h"
#include "webbridge/WebViewNavigationDelegate.h"
#include "platform/Log.h"

namespace orvane {

namespace {

// The next place in the order in which models were left without a window. Main thread only, like
// every model.
std::uint64_t nextWindowlessOrder() {
    static std::uint64_t last = 0;
    return ++last;
}

}  // namespace

BrowserViewModel::BrowserViewModel(Native& native, std::string id, std::unique_ptr<JsPage> page,
                                   QObject* parent)
    : QObject(parent),
      m_native(native),
      m_id(std::move(id)),
      m_page(std::move(page)),
      m_closedOrder(nextWindowlessOrder()) {
    if (!m_page) {
        m_page = std::make_unique<BridgePage>(native, BridgePage::Options{.developerTools = true});
    }
    m_page->setScriptMessageHandler(
        [this](const json::Json& body, const JsPage::MessageSource& source) {
            m_native.dispatch(m_page.get(), source, body, m_id);
        });
    connect(m_page.get(), &JsPage::titleChanged, this, &BrowserViewModel::titleChanged);
    connect(m_page.get(), &JsPage::loadStarted, this, [this] {
        if (m_delegate) {
            m_delegate->didStartNavigation();
        }
    });
    connect(m_page.get(), &JsPage::loadFinished, this, [this](bool ok) {
        if (m_delegate) {
            m_delegate->didFinishNavigation(ok);
        }
    });
}

BrowserViewModel::~BrowserViewModel() {
    m_page->setScriptMessageHandler({});
}

DragWebView* BrowserViewModel::webView() const {
    auto* enginePage = qobject_cast<BridgePage*>(m_page.get());
    return enginePage ? enginePage->view() : nullptr;
}

bool BrowserViewModel::load(const QUrl& url) {
    if (!navigation::isWebAddress(url)) {
        ORVANE_LOG_ERROR("refuse to load an address that is not http or https into \"" + m_id +
                         "\" (scheme \"" + url.scheme().toStdString() + "\")");
        return false;
    }
    m_page->load(url);
    m_closedOrder = 0;
    return true;
}

void BrowserViewModel::reload() {
    const QUrl shown = m_page->url();
    if (shown.isEmpty()) {
        return;
    }
    if (!navigation::isWebAddress(shown) && shown != navigation::blankPage()) {
        ORVANE_LOG_ERROR("refuse to reload a page that is not http or https in \"" + m_id + "\"");
        return;
    }
    m_page->reload();
}

void BrowserViewModel::blank() {
    // The window closes: what its page was doing is of no use to anyone, but what it asked for up
    // to its end is carried out. The page's document ends once the blank page has replaced it;
    // a page that cannot tell when that is ends it now.
    if (!m_page->tellsDocumentsApart()) {
        m_page->endDocument();
    }
    m_page->load(navigation::blankPage());
    m_closedOrder = nextWindowlessOrder();
}

void BrowserViewModel::expectWindow() {
    m_closedOrder = 0;
}

void BrowserViewModel::setIsLoading(bool loading) {
    if (m_isLoading == loading) {
        return;
    }
    m_isLoading = loading;
    emit isLoadingChanged(loading);
}

void BrowserViewModel::setCanReload(bool canReload) {
    if (m_canReload == canReload) {
        return;
    }
    m_canReload = canReload;
    emit canReloadChanged(canReload);
}

void BrowserViewModel::setIsShowTitleBar(bool show) {
    if (m_isShowTitleBar == show) {
        return;
    }
    m_isShowTitleBar = show;
    emit isShowTitleBarChanged(show);
}

void BrowserViewModel::setWebViewAlpha(double alpha) {
    if (m_webViewAlpha == alpha) {
        return;
    }
    m_webViewAlpha = alpha;
    emit webViewAlphaChanged(alpha);
}

bool BrowserViewModel::addCommand(const BrowserWindowCommandConfig& command) {
    const bool replaces = std::ranges::any_of(
        m_commands, [&](const auto& entry) { return entry.name == command.name; });
    if (!replaces && m_commands.size() >= kMaxCommands) {
        return false;
    }
    takeOutByName(command);
    m_commands.push_back(command);
    splitCommands();
    return true;
}

void BrowserViewModel::removeCommand(const BrowserWindowCommandConfig& command) {
    takeOutByName(command);
    splitCommands();
}

void BrowserViewModel::takeOutByName(const BrowserWindowCommandConfig& command) {
    std::erase_if(m_commands, [&](const BrowserWindowCommandConfig& entry) {
        return entry.name == command.name;
    });
}

void BrowserViewModel::splitCommands() {
    // Both lists are set again and announced after every change, even when their content is the
    // same: the title bar redraws from them.
    m_leftCommands.clear();
    m_rightCommands.clear();
    for (const auto& command : m_commands) {
        (command.position == BrowserWindowCommandPosition::left ? m_leftCommands : m_rightCommands)
            .push_back(command);
    }
    emit leftCommandsChanged();
    emit rightCommandsChanged();
}

void BrowserViewModel::setNavigationDelegate(WebViewNavigationDelegate* delegate) {
    m_delegate = delegate;
}

}  // namespace orvane
