#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace orvane {

// A tooltip for a control that still takes every click itself: the platform shows a widget's own
// tooltip on hover without taking the mouse from it, so the tip is given to the control. A button
// without text also takes the tip as its accessible name.
class ToolTipView {
public:
    // Absent text means no tooltip.
    static void attach(QWidget& control, const std::optional<QString>& toolTip);
};

}  // namespace orvane
