/*
 * Turns a ThemedColor into a QColor for a given appearance, or for the one ThemeSwitch holds now,
 * and builds a two-stop gradient from two such colours.
 */
#include "ui/ThemedColor.h"

#include "ui/ThemeSwitch.h"

namespace orvane {

QColor ThemedColor::resolve(Appearance appearance) const {
    QColor color = QColor::fromRgba(appearance == Appearance::dark ? m_dark : m_light);
    // The stored alpha is scaled, not replaced: alpha 0.8 at opacity 0.5 comes out at 0.4.
    color.setAlphaF(static_cast<float>(color.alphaF() * m_opacity));
    return color;
}

QColor ThemedColor::resolve() const {
    return resolve(ThemeSwitch::instance().appearance());
}

QLinearGradient ThemedGradient::resolve(const QRectF& rect, Appearance appearance,
                                        Qt::LayoutDirection direction) const {
    const bool leftToRight = direction == Qt::LeftToRight;
    // Left to right, the gradient runs from bottom-right (stop 0, the start colour) to top-left;
    // right to left, it runs from bottom-left to top-right.
    const QPointF start = leftToRight ? rect.bottomRight() : rect.bottomLeft();
    const QPointF end = leftToRight ? rect.topLeft() : rect.topRight();
    QLinearGradient gradient(start, end);
    gradient.setColorAt(0, m_start->resolve(appearance));
    gradient.setColorAt(1, m_end->resolve(appearance));
    return gradient;
}

QLinearGradient ThemedGradient::resolve(const QRectF& rect, Qt::LayoutDirection direction) const {
    return resolve(rect, ThemeSwitch::instance().appearance(), direction);
}

}  // namespace orvane
