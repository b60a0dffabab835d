#pragma once

#include <QKeySequence>

class QWidget;

namespace orvane {

// Gives the window a shortcut that closes it, active wherever the focus is inside the window.
// Main thread only.
void addCloseShortcut(QWidget& window, const QKeySequence& keys);

// Closes the window on the key (pressed alone) that no widget inside it took, as a dialog closes on
// Escape: an open drop-down list takes Escape to close itself, and the next one closes the window.
// Main thread only.
void addCloseKey(QWidget& window, Qt::Key key);

}  // namespace orvane
