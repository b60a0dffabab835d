#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>
#include <Qt>

class QKeyEvent;
class QPainter;

namespace orvane {

// The ring that shows which control has the keyboard focus: two pixels wide, inside the given
// shape's edge, so that it needs no room beyond the control.
void paintFocusRing(QPainter& painter, const QRectF& shape, double cornerRadius,
                    const QColor& color);

// Whether a control's focus shows as a ring: only focus the keyboard gave or used. A click puts
// the ring away, a key brings it back, and a window that comes back (or a pop-up that closes)
// keeps the kind it had. The focus a window hands its first control when it opens shows the ring
// when a key opened the window. Held by the control; main thread only.
class KeyboardFocus {
public:
    KeyboardFocus();

    void focusIn(Qt::FocusReason reason);
    void mousePressed() { m_quiet = true; }
    // Whether the ring came back, so that the control repaints.
    bool keyPressed();
    bool showsRing(bool hasFocus) const { return hasFocus && !m_quiet; }

    // Whether the user's last press in the application was a key, not a mouse button.
    static bool keyboardInUse();

    // Return or Enter (the keypad's too) without other modifiers: presses the control, as a
    // dialog's buttons are pressed.
    static bool isActivationKey(const QKeyEvent& event);

private:
    bool m_quiet = true;
    bool m_focusedBefore = false;
};

// The same ring over a control that draws none of its own (a standard push button or pop-up),
// shown by the same rule. A child of the control, made by attach and gone with it; main thread
// only.
class FocusRingOverlay : public QWidget {
    Q_OBJECT

public:
    static FocusRingOverlay* attach(QWidget& control, double cornerRadius = 3);

    bool showsRing() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    FocusRingOverlay(QWidget& control, double cornerRadius);

    QWidget& m_control;
    double m_cornerRadius;
    KeyboardFocus m_keyboardFocus;
};

}  // namespace orvane
