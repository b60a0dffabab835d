#pragma once

#include <memory>

#include <QList>
#include <QWebEngineView>

#include "bridge/DragStripTracker.h"

class QAction;
class QMouseEvent;

namespace orvane {

// The web view of every page window: a web engine view whose top strip drags and zooms its window
// (see DragStripTracker), and that may offer actions of its own on a right click. Made by the page
// it shows; main thread only.
class DragWebView : public QWebEngineView {
    Q_OBJECT

public:
    explicit DragWebView(QWidget* parent = nullptr);
    ~DragWebView() override;

    // Shown in a menu at a right click on the page, whatever the page does with the click; none
    // (the default) shows nothing. The view does not own the actions.
    void setContextActions(QList<QAction*> actions) { m_contextActions = std::move(actions); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool filterMouse(QObject* target, QMouseEvent* event);

    DragStripTracker m_tracker;
    std::unique_ptr<QMouseEvent> m_heldPress;
    bool m_replaying = false;
    QList<QAction*> m_contextActions;
};

}  // namespace orvane
