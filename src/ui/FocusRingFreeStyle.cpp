#include "ui/FocusRingFreeStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

#include "ui/Palette.h"

namespace orvane {

namespace {

// Redraws the outline of a check box or radio indicator where the Fusion style draws it, in a
// colour that stands out from the window: Fusion derives its outline from the window colour,
// which all but disappears on a dark window. The keyboard focus keeps Fusion's own ring.
void outlineIndicator(QStyle::PrimitiveElement element, const QStyleOption& option,
                      QPainter& painter) {
    if ((option.state & QStyle::State_HasFocus) &&
        (option.state & QStyle::State_KeyboardFocusChange)) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette::ControlBorderColor.resolve(), 1));
    const QRect rect = option.rect;
    if (element == QStyle::PE_IndicatorCheckBox) {
        painter.translate(0.5, 0.5);
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    } else {
        const QPointF centre = rect.center() + QPoint(1, 1);
        const qreal radius = (rect.width() + (rect.width() + 1) % 2) / 2.0 - 1;
        QPainterPath circle;
        circle.addEllipse(centre, radius, radius);
        painter.drawPath(circle);
    }
    painter.restore();
}

}  // namespace

FocusRingFreeStyle::FocusRingFreeStyle(const QString& baseStyleKey) : QProxyStyle(baseStyleKey) {}

void FocusRingFreeStyle::install() {
    QStyle* current = QApplication::style();
    if (qobject_cast<FocusRingFreeStyle*>(current)) {
        return;
    }
    // A fresh base: the application deletes the style it replaces.
    QApplication::setStyle(new FocusRingFreeStyle(current->name()));
}

void FocusRingFreeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                       QPainter* painter, const QWidget* widget) const {
    if ((element == PE_PanelLineEdit || element == PE_FrameLineEdit) && option &&
        (option->state & State_HasFocus)) {
        if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option)) {
            QStyleOptionFrame unfocused(*frame);
            unfocused.state &= ~State_HasFocus;
            QProxyStyle::drawPrimitive(element, &unfocused, painter, widget);
            return;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if ((element == PE_IndicatorCheckBox || element == PE_IndicatorRadioButton) && option &&
        painter && baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0) {
        outlineIndicator(element, *option, *painter);
    }
}

}  // namespace orvane
