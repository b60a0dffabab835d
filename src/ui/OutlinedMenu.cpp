/*
 * Places the menu by the anchor's bottom-right corner and, after the default painting, draws a
 * one-pixel outline over the style's frame.
 */
#include "ui/OutlinedMenu.h"

#include <QPainter>

#include "ui/Palette.h"

namespace orvane {

OutlinedMenu::OutlinedMenu(QWidget* parent) : QMenu(parent) {
    setAttribute(Qt::WA_NoMouseReplay);
}

void OutlinedMenu::popUpBelow(QWidget& anchor, bool fromKeyboard) {
    const QSize size = sizeHint();
    const QPoint corner = anchor.mapToGlobal(QPoint(anchor.width(), anchor.height()));
    // Subtracting the hinted width lines up the menu's right edge with the anchor's.
    popup(QPoint(corner.x() - size.width(), corner.y()));
    if (fromKeyboard && !actions().isEmpty()) {
        setActiveAction(actions().constFirst());
    }
}

void OutlinedMenu::paintEvent(QPaintEvent* event) {
    QMenu::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette::ControlBorderColor.resolve());
    painter.setBrush(Qt::NoBrush);
    // The -1 adjustment keeps the right and bottom lines of the 1-pixel outline inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace orvane
