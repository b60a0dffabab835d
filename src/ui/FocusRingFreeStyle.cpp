#include "ui/FocusRingFreeStyle.h"

#include <QApplication>
#include <QStyleOption>

namespace orvane {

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
}

}  // namespace orvane
