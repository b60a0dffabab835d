#pragma once

#include <QColor>
#include <QRectF>
#include <Qt>

class QKeyEvent;
class QPainter;

namespace orvane {

// The ring that shows which control has the keyboard focus: two pixels wide, inside the given
// shape's edge, so that it needs no room beyond the control.
void paintFocusRing(QPainter& painter, const QRectF& shape, double cornerRadius,
                    const QColor& color);

// Whether a control's focus shows as a ring: only focus the keyboard gave or used. A click puts
// the ring away, a key brings it back, and a window that comes back keeps the kind it had. Held
// by the control; main thread only.
class KeyboardFocus {
public:
    void focusIn(Qt::FocusReason reason);
    void mousePressed() { m_quiet = true; }
    // Whether the ring came back, so that the control repaints.
    bool keyPressed();
    bool showsRing(bool hasFocus) const { return hasFocus && !m_quiet; }

    // Return or Enter (the keypad's too) without other modifiers: presses the control, as a
    // dialog's buttons are pressed.
    static bool isActivationKey(const QKeyEvent& event);

private:
    bool m_quiet = true;
};

}  // namespace orvane
