#include "ui/FocusRing.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <utility>

namespace orvane {

namespace {
constexpr double kRingWidth = 2;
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

void KeyboardFocus::focusIn(Qt::FocusReason reason) {
    if (reason != Qt::ActiveWindowFocusReason) {
        m_quiet = reason == Qt::MouseFocusReason;
    }
}

bool KeyboardFocus::keyPressed() {
    return std::exchange(m_quiet, false);
}

bool KeyboardFocus::isActivationKey(const QKeyEvent& event) {
    const bool plain =
        event.modifiers() == Qt::NoModifier || event.modifiers() == Qt::KeypadModifier;
    return plain && (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter);
}

}  // namespace orvane
