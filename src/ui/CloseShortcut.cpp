#include "ui/CloseShortcut.h"

#include <QAction>
#include <QWidget>

namespace orvane {

void addCloseShortcut(QWidget& window, const QKeySequence& keys) {
    auto* close = new QAction(&window);
    close->setShortcut(keys);
    close->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(close, &QAction::triggered, &window, &QWidget::close);
    window.addAction(close);
}

}  // namespace orvane
