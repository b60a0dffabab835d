#pragma once

#include <cstdint>

#include <QPointer>
#include <QString>

#include "bridge/JsPage.h"

namespace orvane {

// The page that sent a request, with the document that sent it. Answers and events go to it only
// while it exists and still shows that very document (not a reload of it, nor another document of
// its origin), so that an answer never runs in a document the request did not come from. Copyable
// on any thread; `page()` on the main thread.
class PageRef {
public:
    PageRef() = default;
    explicit PageRef(JsPage* page);
    // The page, for the document `source` names, which it may have ended already: then the
    // reference never gives the page.
    PageRef(JsPage* page, const JsPage::MessageSource& source);

    // The page, or null when it is gone or no longer shows the document.
    JsPage* page() const;
    // The document of the page that was shown when the reference was made.
    std::uint64_t document() const { return m_document; }

private:
    QPointer<JsPage> m_page;
    std::uint64_t m_document = 0;
    // Looked at too for a page that does not tell its documents apart, which may change its
    // address without announcing a navigation.
    QString m_origin;
};

}  // namespace orvane
