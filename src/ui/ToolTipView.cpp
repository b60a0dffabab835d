#include "ui/ToolTipView.h"

#include <QWidget>

namespace orvane {

void ToolTipView::attach(QWidget& control, const std::optional<QString>& toolTip) {
    control.setToolTip(toolTip.value_or(QString()));
}

}  // namespace orvane
