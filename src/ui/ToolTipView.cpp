#include "ui/ToolTipView.h"

#include <QAbstractButton>
#include <QWidget>

namespace orvane {

void ToolTipView::attach(QWidget& control, const std::optional<QString>& toolTip) {
    control.setToolTip(toolTip.value_or(QString()));
    // A button that shows only an icon has nothing else a screen reader could announce.
    if (const auto* button = qobject_cast<QAbstractButton*>(&control);
        button && button->text().isEmpty()) {
        control.setAccessibleName(toolTip.value_or(QString()));
    }
}

}  // namespace orvane
