#pragma once

class QWidget;

namespace orvane {

// Puts a top-level window on the floating level ("stays on top") or back on the normal one. A
// window that exists keeps its native window (its id, its place, its focus): the level is set on
// it in place.
void setWindowFloating(QWidget& window, bool floating);

}  // namespace orvane
