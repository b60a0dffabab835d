/*
 * Closes a window from the keyboard: addCloseShortcut gives it a window-wide QAction, and
 * addCloseKey installs a filter on the window that closes it on a plain key no child consumed.
 * Both the action and the filter are children of the window, so they go with it.
 */
#include "ui/CloseShortcut.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace orvane {

namespace {

// Sees the key presses that reach the window itself: those the focus widget and its parents left.
class CloseKey final : public QObject {
public:
    CloseKey(QWidget& window, Qt::Key key) : QObject(&window), m_window(window), m_key(key) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_window || event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* press = static_cast<QKeyEvent*>(event);
        // Any held modifier, Shift included, lets the press pass untouched.
        if (press->key() != m_key || press->modifiers() != Qt::NoModifier) {
            return false;
        }
        m_window.close();
        return true;
    }

private:
    QWidget& m_window;
    Qt::Key m_key;
};

}  // namespace

void addCloseShortcut(QWidget& window, const QKeySequence& keys) {
    auto* close = new QAction(&window);
    close->setShortcut(keys);
    close->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(close, &QAction::triggered, &window, &QWidget::close);
    window.addAction(close);
}

void addCloseKey(QWidget& window, Qt::Key key) {
    new CloseKey(window, key);
}

}  // namespace orvane
