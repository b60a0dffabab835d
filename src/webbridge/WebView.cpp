#include "webbridge/WebView.h"

#include <QVBoxLayout>

#include "webbridge/BrowserViewModel.h"
#include "webbridge/DragWebView.h"
#include "webbridge/WebViewNavigationDelegate.h"

namespace orvane {

WebView::WebView(BrowserViewModel* viewModel, DragWebView* webView, QWidget* parent)
    : QWidget(parent), m_viewModel(viewModel), m_webView(webView) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_delegate = new WebViewNavigationDelegate(viewModel, this);
    // Can hold the keyboard for the page, but is no stop of its own for Tab.
    setFocusPolicy(Qt::ClickFocus);
    if (webView) {
        layout->addWidget(webView);
    }
    if (viewModel) {
        showAlpha(viewModel->webViewAlpha());
        connect(viewModel, &BrowserViewModel::webViewAlphaChanged, this, &WebView::showAlpha);
    }
}

WebView::~WebView() {
    // The web view belongs to its page, not to this widget: take it out before the children go.
    if (m_webView && m_webView->parentWidget() == this) {
        m_webView->hide();
        m_webView->setParent(nullptr);
    }
}

void WebView::showAlpha(double alpha) {
    if (m_webView) {
        const bool shown = alpha > 0.0;
        m_webView->setVisible(shown);
        // Moves the keyboard that waited here on to the page.
        setFocusProxy(shown ? m_webView.data() : nullptr);
    }
}

}  // namespace orvane
