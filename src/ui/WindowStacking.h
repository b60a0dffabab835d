#pragma once

#include <QObject>

class QWidget;

namespace orvane {

// Where the application's windows lie against one another. A window that floats ("Keep on Top",
// or a page that asked for it) lies above every normal window of the desktop, the application's
// own included; nothing the application opens may then come up behind it. Windows it opens take
// the floating level along while one of its windows floats, and alerts and panels are transient
// for the window they concern, so that the window manager keeps them above it. GUI thread only.

// Puts a top-level window on the floating level or back on the normal one: its own level, which
// it keeps until it is set again. A window that exists keeps its native window (its id, its
// place, its focus): the level is set on it in place. Once no visible window floats by its own
// level any more, the windows that only floated along with it (keepAboveFloatingWindows) go back
// to the normal level.
void setWindowFloating(QWidget& window, bool floating);

// Whether the top-level window lies on the floating level, by its own level or along with another.
bool isWindowFloating(const QWidget& window);

// Tells of every change of a window's level made here (setWindowFloating, keepAboveFloatingWindows
// and the windows that go back with them), on the GUI thread, once the window is on its new level.
class WindowLevels : public QObject {
    Q_OBJECT

public:
    static WindowLevels& instance();

signals:
    void levelChanged(QWidget* window, bool floating);

private:
    WindowLevels() = default;
};

// For a window about to be shown or brought to the front: while another visible window of the
// application floats, this one floats along, so that it comes up above it.
void keepAboveFloatingWindows(QWidget& window);

// Who asked for a window to come up, which decides whether it may take the keyboard.
enum class Focus {
    // The user, in this program (a menu, a shortcut, a launch): it takes the keyboard.
    take,
    // A page: the keyboard only while the application is the active one. Otherwise the window
    // comes up without it, the user's work in the other program goes on, and it asks for
    // attention instead.
    onlyWhileActive,
};

// Shows a top-level window or brings it back to the front: above the application's own windows
// (floating along with a pinned one), and with the keyboard as `focus` allows.
void bringToFront(QWidget& window, Focus focus);

// The window an alert or a panel concerns: the application's active window; when the application
// is not active, a visible window of it that floats, else any visible window of it. Null when
// none is visible.
QWidget* concernedWindow();

// Makes a window transient for its owner, so that the window manager keeps it above the owner,
// also after the owner was closed and shown again. Makes the window's native window when it has
// none yet.
void makeTransientFor(QWidget& window, QWidget& owner);

// Makes a dialog about to be shown transient for the window it concerns, so that the window
// manager keeps it above that window and the dialog centres itself on it, and lets it float along
// when a window of the application floats. Call before the dialog is first shown. The window it
// concerns is the shown window that holds `owner` (the window of the page that asked for the
// dialog, or any object inside a window), else concernedWindow().
void placeOverConcernedWindow(QWidget& dialog, const QObject* owner = nullptr);

}  // namespace orvane
