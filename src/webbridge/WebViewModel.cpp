/*
 * Owns one BridgePage, made with its single option false, for as long as the model lives, and
 * passes webView and reload straight to it.
 */
#include "webbridge/WebViewModel.h"

#include "webbridge/BridgePage.h"

namespace orvane {

WebViewModel::WebViewModel(Native& native, QObject* parent)
    : QObject(parent), m_page(std::make_unique<BridgePage>(native, BridgePage::Options{false})) {}

WebViewModel::~WebViewModel() = default;

DragWebView* WebViewModel::webView() const {
    return m_page->view();
}

void WebViewModel::reload() {
    m_page->reload();
}

}  // namespace orvane
