#include "ui/CustomColorPicker.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "ui/ColorPanel.h"
#include "ui/Palette.h"

namespace orvane {

namespace {

constexpr double cornerRadius = 6;

}  // namespace

CustomColorPicker::CustomColorPicker(QWidget* parent)
    : CustomColorPicker(ColorPanel::shared(), parent) {}

CustomColorPicker::CustomColorPicker(ColorPanel& colorPanel, QWidget* parent)
    : QWidget(parent), m_colorPanel(colorPanel) {
    setCursor(Qt::PointingHandCursor);
}

void CustomColorPicker::setSelectColor(const QColor& color) {
    if (color == m_selectColor) {
        return;
    }
    m_selectColor = color;
    update();
    emit selectColorChanged(color);
}

void CustomColorPicker::tap() {
    // The panel outlives any swatch: a swatch that is gone simply stops receiving.
    QPointer<CustomColorPicker> self(this);
    m_colorPanel.setSelectionChanged([self](const QColor& color) {
        if (self) {
            self->setSelectColor(color);
        }
    });
    m_colorPanel.open();
}

void CustomColorPicker::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void CustomColorPicker::mouseReleaseEvent(QMouseEvent* event) {
    const bool tapped = m_pressed && event->button() == Qt::LeftButton &&
                        rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (tapped) {
        tap();
    }
}

void CustomColorPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(shape, m_selectColor);
    // The outline lies inside the edge and stands out from the window, so that a swatch of the
    // window's own colour (black in the dark appearance, white in the light) still shows.
    painter.setPen(QPen(palette::ControlBorderColor.resolve(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5,
                            cornerRadius - 0.5);
}

}  // namespace orvane
