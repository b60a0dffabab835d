#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace orvane {

// The ring that shows which control has the keyboard focus: two pixels wide, inside the given
// shape's edge, so that it needs no room beyond the control.
void paintFocusRing(QPainter& painter, const QRectF& shape, double cornerRadius,
                    const QColor& color);

}  // namespace orvane
