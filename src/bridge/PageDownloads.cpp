#include "bridge/PageDownloads.h"

namespace orvane {

PageDownloads::PageDownloads(JsPage& page)
    : QObject(&page),
      m_page(page),
      m_shown(&page),
      m_cancellation(std::make_shared<DownloadCancellation>()) {
    connect(&page, &JsPage::documentEnded, this, &PageDownloads::check);
    // The address a navigation leads to may be known only when it has started or ended.
    connect(&page, &JsPage::loadStarted, this, &PageDownloads::check);
    connect(&page, &JsPage::loadFinished, this, &PageDownloads::check);
}

PageDownloads::~PageDownloads() {
    m_cancellation->cancel();
}

PageDownloads* PageDownloads::find(JsPage& page) {
    return page.findChild<PageDownloads*>(QString(), Qt::FindDirectChildrenOnly);
}

std::shared_ptr<const DownloadCancellation> PageDownloads::of(JsPage& page) {
    auto* downloads = find(page);
    if (!downloads) {
        downloads = new PageDownloads(page);
    }
    downloads->check();
    return downloads->m_cancellation;
}

void PageDownloads::check() {
    if (!m_shown.page()) {
        renew();
    }
}

void PageDownloads::renew() {
    m_cancellation->cancel();
    m_cancellation = std::make_shared<DownloadCancellation>();
    m_shown = PageRef(&m_page);
}

}  // namespace orvane
