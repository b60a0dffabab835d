#include "ui/FocusRing.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <algorithm>
#include <utility>

#include "platform/Dispatch.h"
#include "ui/Palette.h"

namespace orvane {

namespace {

constexpr double kRingWidth = 2;

// Tells which the user pressed last in the application, a key or a mouse button. Shortcuts reach
// it as their override request: a key that triggers one is never delivered as a key press.
class InputWatch final : public QObject {
public:
    using QObject::QObject;
    bool keyboard = false;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        platform::receivedOnMain(event);
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::ShortcutOverride:
                keyboard = true;
                break;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::TouchBegin:
                keyboard = false;
                break;
            default:
                break;
        }
        return false;
    }
};

// Installed on the application object with the first control that asks, and gone with it.
InputWatch* inputWatch() {
    static QPointer<InputWatch> watch;
    if (!watch && QCoreApplication::instance()) {
        watch = new InputWatch(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(watch);
    }
    return watch;
}

}  // namespace

void paintFocusRing(QPainter& painter, const QRectF& shape, double cornerRadius,
                    const QColor& color) {
    const double half = kRingWidth / 2;
    const QRectF ring = shape.adjusted(half, half, -half, -half);
    const double radius =
        std::clamp(cornerRadius - half, 0.0, std::min(ring.width(), ring.height()) / 2);
    QPainterPath path;
    path.addRoundedRect(ring, radius, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(path, QPen(color, kRingWidth));
    painter.restore();
}

KeyboardFocus::KeyboardFocus() {
    inputWatch();
}

void KeyboardFocus::focusIn(Qt::FocusReason reason) {
    // A window coming back, or a pop-up of the control's own closing, gives back the focus that
    // was there.
    const bool returned = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
    if (!returned) {
        m_quiet = reason == Qt::MouseFocusReason;
    } else if (!m_focusedBefore) {
        m_quiet = !keyboardInUse();
    }
    m_focusedBefore = true;
}

bool KeyboardFocus::keyboardInUse() {
    const InputWatch* watch = inputWatch();
    return watch && watch->keyboard;
}

bool KeyboardFocus::keyPressed() {
    return std::exchange(m_quiet, false);
}

bool KeyboardFocus::isActivationKey(const QKeyEvent& event) {
    const bool plain =
        event.modifiers() == Qt::NoModifier || event.modifiers() == Qt::KeypadModifier;
    return plain && (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter);
}

FocusRingOverlay* FocusRingOverlay::attach(QWidget& control, double cornerRadius) {
    return new FocusRingOverlay(control, cornerRadius);
}

FocusRingOverlay::FocusRingOverlay(QWidget& control, double cornerRadius)
    : QWidget(&control), m_control(control), m_cornerRadius(cornerRadius) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(control.rect());
    control.installEventFilter(this);
}

bool FocusRingOverlay::showsRing() const {
    return m_keyboardFocus.showsRing(m_control.hasFocus());
}

bool FocusRingOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &m_control) {
        return false;
    }
    switch (event->type()) {
        case QEvent::FocusIn: {
            // A dialog hands its default button the focus before its window is active, as if by
            // Tab: that is the focus the window gives out as it opens.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            m_keyboardFocus.focusIn(
                m_control.window()->isActiveWindow() ? reason : Qt::ActiveWindowFocusReason);
            update();
            break;
        }
        case QEvent::FocusOut:
            update();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            m_keyboardFocus.mousePressed();
            update();
            break;
        case QEvent::KeyPress:
            if (m_keyboardFocus.keyPressed()) {
                update();
            }
            break;
        case QEvent::Resize:
            setGeometry(m_control.rect());
            break;
        case QEvent::ChildAdded:
        case QEvent::Show:
            // Over whatever the control shows of its own.
            raise();
            break;
        default:
            break;
    }
    return false;
}

void FocusRingOverlay::paintEvent(QPaintEvent* /*event*/) {
    if (!showsRing()) {
        return;
    }
    QPainter painter(this);
    paintFocusRing(painter, QRectF(rect()), m_cornerRadius, palette::AccentColor.resolve());
}

}  // namespace orvane
