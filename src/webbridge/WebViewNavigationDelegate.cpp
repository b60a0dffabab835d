/*
 * Turns a page's navigation events into its view model's state. A start marks the page loading and
 * the application busy. A finish shows the page, clears both flags and, unless pages keep their
 * menu, runs a script that cancels the page's context menu.
 */
#include "webbridge/WebViewNavigationDelegate.h"

#include "webbridge/BrowserViewModel.h"
#include "webbridge/DragWebView.h"
#include "webbridge/Native.h"
#include "platform/Services.h"

namespace orvane {

WebViewNavigationDelegate::WebViewNavigationDelegate(BrowserViewModel* viewModel, QObject* parent)
    : QObject(parent), m_viewModel(viewModel) {
    if (viewModel) {
        viewModel->setNavigationDelegate(this);
    }
}

const char* WebViewNavigationDelegate::contextMenuScript() {
    return "document.body.setAttribute('oncontextmenu', 'event.preventDefault();');";
}

bool WebViewNavigationDelegate::pagesKeepContextMenu() {
    return platform::settings().boolean("Debugger") == true;
}

void WebViewNavigationDelegate::didStartNavigation() {
    setLoading(true);
}

void WebViewNavigationDelegate::didFinishNavigation(bool /*ok*/) {
    if (!m_viewModel) {
        return;
    }
    m_viewModel->setWebViewAlpha(1.0);
    setLoading(false);
    if (pagesKeepContextMenu()) {
        return;
    }
    // Run after each finished navigation, because every new document has a new body without the
    // attribute.
    m_viewModel->evaluateJavaScript(QString::fromLatin1(contextMenuScript()));
}

void WebViewNavigationDelegate::setLoading(bool loading) {
    if (!m_viewModel) {
        return;
    }
    m_viewModel->setIsLoading(loading);
    // Once any navigation has started or finished, the page can always be reloaded.
    m_viewModel->setCanReload(true);
    // The application's busy flag follows this page's loading.
    m_viewModel->native().setBusy(loading);
}

}  // namespace orvane
