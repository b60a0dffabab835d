/*
 * Records a page's document number and origin when built; page() returns the page only while it
 * exists and shows that same document.
 */
#include "bridge/PageRef.h"

#include "bridge/TrustedOrigins.h"

namespace orvane {

PageRef::PageRef(JsPage* page) : m_page(page) {
    if (page) {
        m_document = page->document();
        m_origin = TrustedOrigins::originOf(page->url());
    }
}

PageRef::PageRef(JsPage* page, const JsPage::MessageSource& source)
    : m_page(page),
      m_document(source.document),
      m_origin(TrustedOrigins::originOf(source.address)) {}

JsPage* PageRef::page() const {
    JsPage* page = m_page.data();
    // The origin must also match, but only for a page that does not tell its documents apart.
    if (!page || page->document() != m_document ||
        (!page->tellsDocumentsApart() && TrustedOrigins::originOf(page->url()) != m_origin)) {
        return nullptr;
    }
    return page;
}

}  // namespace orvane
