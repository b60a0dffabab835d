#include "ui/FocusRing.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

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

}  // namespace orvane
