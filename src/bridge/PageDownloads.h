#pragma once

#include <atomic>
#include <memory>

#include <QObject>

#include "bridge/JsPage.h"
#include "bridge/PageRef.h"
#include "client/DownloadCancellation.h"

namespace orvane {

// The downloads one page asked for through the bridge, cancelled together once the document that
// asked is gone: the page is destroyed, its window closes, another document has replaced it (a
// reload's too), or it shows another origin (which the events of the downloads could no longer
// reach). A navigation that loads no document ends nothing. A waiting download then never starts
// and a running one stops. The document the page shows next starts afresh.
//
// Made on a page's first download as a child of the page, so it goes with it. GUI thread only; the
// cancellations it hands out may be read on any thread.
class PageDownloads : public QObject {
    Q_OBJECT

public:
    // What cancels a download that the page, as it is now, asks for: set once the document it
    // shows now is gone.
    static std::shared_ptr<const DownloadCancellation> of(JsPage& page);

    // Downloads that one document may have asked for and not yet seen completed: enough for a
    // page that downloads a few hundred files at once, and a page queueing without end is
    // refused long before the queue weighs on anyone else.
    static constexpr int kMaxUnfinished = 1024;
    // Counts a download of the document the page shows now until the returned token goes (keep it
    // with the download's completion); none when the document has kMaxUnfinished downloads
    // unfinished already.
    static std::shared_ptr<void> admit(JsPage& page);

    ~PageDownloads() override;

private:
    explicit PageDownloads(JsPage& page);
    static PageDownloads* find(JsPage& page);

    // Cancels what the page asked for when it no longer shows the document that asked.
    void check();
    void renew();

    JsPage& m_page;
    PageRef m_shown;
    std::shared_ptr<DownloadCancellation> m_cancellation;
    // The unfinished downloads of the document shown now; tokens go on any thread.
    std::shared_ptr<std::atomic<int>> m_unfinished;
};

}  // namespace orvane
