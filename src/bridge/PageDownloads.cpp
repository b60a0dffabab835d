#include "bridge/PageDownloads.h"

namespace orvane {

PageDownloads::PageDownloads(JsPage& page)
    : QObject(&page),
      m_page(page),
      m_shown(&page),
      m_cancellation(std::make_shared<DownloadCancellation>()),
      m_unfinished(std::make_shared<std::atomic<int>>(0)) {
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

std::shared_ptr<void> PageDownloads::admit(JsPage& page) {
    of(page);
    auto counter = find(page)->m_unfinished;
    // Only the GUI thread adds, so the count read here can only have gone down meanwhile.
    if (counter->load() >= kMaxUnfinished) {
        return nullptr;
    }
    ++*counter;
    // Not empty, so that it tests true.
    return std::shared_ptr<void>(counter.get(), [counter](void*) { --*counter; });
}

void PageDownloads::check() {
    if (!m_shown.page()) {
        renew();
    }
}

void PageDownloads::renew() {
    m_cancellation->cancel();
    m_cancellation = std::make_shared<DownloadCancellation>();
    // The next document starts with none of its own.
    m_unfinished = std::make_shared<std::atomic<int>>(0);
    m_shown = PageRef(&m_page);
}

}  // namespace orvane
