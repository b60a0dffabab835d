/*
 * Draws a one-point line, vertical or horizontal, that stretches along its length and is filled
 * with a faded foreground colour.
 */
#include "designtools/DividerView.h"

#include <QPainter>

#include "ui/Palette.h"

namespace orvane {

DividerView::DividerView(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), m_orientation(orientation) {
    if (orientation == Qt::Vertical) {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    } else {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
}

void DividerView::paintEvent(QPaintEvent*) {
    // The secondary text colour is the foreground at half strength.
    QColor colour = palette::ForegroundColor.resolve();
    // Half strength scaled by 0.8 gives an alpha of 0.4.
    colour.setAlphaF(0.5f * 0.8f);
    QPainter(this).fillRect(rect(), colour);
}

}  // namespace orvane
