#pragma once

#include <QPointer>
#include <QString>

#include "bridge/JsPage.h"

namespace orvane {

// The page that sent a request, as it was when it sent it. Answers and events go to it only while
// it exists and still shows a document of the same origin, so that an answer never runs in a
// document the request did not come from. Copyable on any thread; `page()` on the main thread.
class PageRef {
public:
    PageRef() = default;
    explicit PageRef(JsPage* page);

    // The page, or null when it is gone or now shows a document of another origin.
    JsPage* page() const;

private:
    QPointer<JsPage> m_page;
    QString m_origin;
};

}  // namespace orvane
