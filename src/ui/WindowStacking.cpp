#include "ui/WindowStacking.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace orvane {

namespace {

// Marks a window that floats only to stay above another of the application's windows.
constexpr const char* kFloatsAlong = "orvaneFloatsAlong";

bool floats(const QWidget& window) {
    return window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

bool floatsAlong(const QWidget& window) {
    return window.property(kFloatsAlong).toBool();
}

// A window or dialog on screen; not a menu, a tooltip or another pop-up.
bool isShownWindow(const QWidget& widget) {
    const Qt::WindowType type = widget.windowType();
    return widget.isWindow() && widget.isVisible() && (type == Qt::Window || type == Qt::Dialog);
}

void applyLevel(QWidget& window, bool floating) {
    if (floats(window) == floating) {
        return;
    }
    const Qt::WindowFlags flags = window.windowFlags().setFlag(Qt::WindowStaysOnTopHint, floating);
    if (QWindow* native = window.windowHandle()) {
        // The widget's own flag change would destroy the native window and make a new one (a
        // flash, a new window id, the focus lost); the platform window takes the level in place
        // instead (on X11 the window manager's above state).
        window.overrideWindowFlags(flags);
        native->setFlags(flags);
        return;
    }
    // No native window yet: the flag is simply taken along when it is made.
    window.setWindowFlags(flags);
}

}  // namespace

void setWindowFloating(QWidget& window, bool floating) {
    window.setProperty(kFloatsAlong, QVariant());
    applyLevel(window, floating);
    if (floating) {
        return;
    }
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* other : windows) {
        if (isShownWindow(*other) && floats(*other) && !floatsAlong(*other)) {
            return;
        }
    }
    for (QWidget* other : windows) {
        if (floatsAlong(*other)) {
            other->setProperty(kFloatsAlong, QVariant());
            applyLevel(*other, false);
        }
    }
}

void keepAboveFloatingWindows(QWidget& window) {
    if (floats(window)) {
        return;
    }
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != &window && isShownWindow(*other) && floats(*other)) {
            applyLevel(window, true);
            window.setProperty(kFloatsAlong, true);
            return;
        }
    }
}

QWidget* concernedWindow() {
    if (QWidget* active = QApplication::activeWindow(); active && isShownWindow(*active)) {
        return active;
    }
    QWidget* shown = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!isShownWindow(*window)) {
            continue;
        }
        if (floats(*window)) {
            return window;
        }
        if (!shown) {
            shown = window;
        }
    }
    return shown;
}

void makeTransientFor(QWidget& window, const QWidget& owner) {
    window.winId();
    if (QWindow* native = window.windowHandle()) {
        native->setTransientParent(owner.windowHandle());
    }
}

void placeOverConcernedWindow(QWidget& dialog, const QObject* owner) {
    const auto* inOwner = qobject_cast<const QWidget*>(owner);
    QWidget* concerned = inOwner ? inOwner->window() : nullptr;
    if (!concerned || !isShownWindow(*concerned)) {
        concerned = concernedWindow();
    }
    if (!concerned || concerned == &dialog) {
        return;
    }
    // Before the native window is made, so that it is made on its level.
    keepAboveFloatingWindows(dialog);
    makeTransientFor(dialog, *concerned);
}

}  // namespace orvane
