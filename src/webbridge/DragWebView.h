#pragma once

#include <memory>

#include <QWebEngineView>

#include "bridge/DragStripTracker.h"

class QMouseEvent;

namespace orvane {

// The web view of every page window: a web engine view whose top strip drags and zooms its window
// (see DragStripTracker). Made by the page it shows; main thread only.
class DragWebView : public QWebEngineView {
    Q_OBJECT

public:
    explicit DragWebView(QWidget* parent = nullptr);
    ~DragWebView() override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool filterMouse(QObject* target, QMouseEvent* event);

    DragStripTracker m_tracker;
    std::unique_ptr<QMouseEvent> m_heldPress;
    bool m_replaying = false;
};

}  // namespace orvane
