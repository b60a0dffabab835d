#pragma once

#include <QWidget>
#include <memory>

#include "ui/ClickCatcher.h"
#include "ui/ClickCounter.h"

namespace orvane {

// A transparent widget that takes mouse presses and turns them into the ClickCatcher's four
// actions: laid over a control (cover()), it catches left, right and double clicks on it.
// Control-click counts as a right click. Main thread only.
class RightClickableView : public QWidget {
    Q_OBJECT

public:
    explicit RightClickableView(ClickCatcher::Actions actions, QWidget* parent = nullptr,
                                std::unique_ptr<DebounceTimer> timer = nullptr);

    // A view laid over the whole control, following its size; owned by the control.
    static RightClickableView* cover(QWidget& control, ClickCatcher::Actions actions,
                                     std::unique_ptr<DebounceTimer> timer = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ClickCatcher m_catcher;
    ClickCounter m_leftClicks;
};

}  // namespace orvane
