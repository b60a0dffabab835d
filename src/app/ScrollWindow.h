#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

namespace orvane {

class ThemedColor;

// Every window of the window table. It shows one root widget filling it, takes the root's window
// title as its own (following it), draws a palette colour behind it, and is only hidden when
// closed (its table keeps it). Wheel events that reach the
// window itself, and not a widget inside it, go to the scroll action when one is set and are
// never passed on. GUI thread only.
class ScrollWindow : public QWidget {
    Q_OBJECT

public:
    using ScrollAction = std::function<void(double deltaY, double deltaX)>;

    explicit ScrollWindow(QWidget* parent = nullptr);

    void setScrollAction(ScrollAction action) { m_scrollAction = std::move(action); }
    void setContent(QWidget* content);
    // Makes it a dialog of `owner`: the window manager keeps it above that window and offers no
    // minimise or maximise. Call before it is first shown.
    void makeDialogOf(QWidget* owner);
    QWidget* content() const { return m_content.data(); }
    // A palette colour; follows the appearance. Null draws nothing.
    void setBackground(const ThemedColor* color);

signals:
    // Fires as the window closes, before it is hidden.
    void willClose(orvane::ScrollWindow* window);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ScrollAction m_scrollAction;
    QPointer<QWidget> m_content;
    const ThemedColor* m_background = nullptr;
};

}  // namespace orvane
