#pragma once

#include <QMenu>

namespace orvane {

// A pop-up menu whose edge stands out from whatever lies under it, in either appearance: the
// style's own frame is drawn over with the control outline colour. A click outside closes it and
// goes no further, so that a click on the button that opened it does not open it again. Main
// thread only.
class OutlinedMenu : public QMenu {
    Q_OBJECT

public:
    explicit OutlinedMenu(QWidget* parent = nullptr);

    // Opens under the anchor, its trailing edge at the anchor's (kept on the screen). Opened from
    // the keyboard, its first item is chosen, so that the arrows and Return work at once.
    void popUpBelow(QWidget& anchor, bool fromKeyboard);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace orvane
