#pragma once

class QWidget;

namespace orvane {

// Puts a top-level window on the floating level ("stays on top") or back on the normal one.
// Changing the level re-creates the native window, so a visible window is shown again and, when
// it was the active window, made active again.
void setWindowFloating(QWidget& window, bool floating);

}  // namespace orvane
