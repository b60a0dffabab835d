#pragma once

#include <QKeySequence>

class QWidget;

namespace orvane {

// Gives the window a shortcut that closes it, active wherever the focus is inside the window.
// Main thread only.
void addCloseShortcut(QWidget& window, const QKeySequence& keys);

}  // namespace orvane
