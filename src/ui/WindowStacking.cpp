#include "ui/WindowStacking.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include "platform/NativeWindows.h"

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
    } else {
        // No native window yet: the flag is simply taken along when it is made.
        window.setWindowFlags(flags);
    }
    emit WindowLevels::instance().levelChanged(&window, floating);
}

// Asks for attention for a window once its native window is on screen: the window manager reads
// the request only of a window it manages already, and a window just shown is not yet. The
// native window may be made again meanwhile (a page's drawing surface needs another kind).
class AttentionOnceShown : public QObject {
public:
    explicit AttentionOnceShown(QWidget& window) : QObject(&window), m_window(window) {
        window.installEventFilter(this);
        watch();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_window) {
            if (event->type() == QEvent::WinIdChange) {
                watch();
            }
        } else if (event->type() == QEvent::Expose && watched == m_native &&
                   m_native->isExposed()) {
            m_window.removeEventFilter(this);
            m_native->removeEventFilter(this);
            QApplication::alert(&m_window);
            deleteLater();
        }
        return false;
    }

private:
    void watch() {
        if (m_native) {
            m_native->removeEventFilter(this);
        }
        m_native = m_window.windowHandle();
        if (m_native) {
            m_native->installEventFilter(this);
        }
    }

    QWidget& m_window;
    QPointer<QWindow> m_native;
};

// Names the owner to the window manager again each time the owner comes back on screen: hidden,
// its native window was withdrawn (or made anew), the window manager forgot the relation, and Qt
// writes it only as the transient window itself is shown. Without it a click on the owner would
// put it above the window that should stay above it. The owner came up above the window before
// the relation was known: the window is raised again, which now lays it above its owner.
class OwnerOnScreenAgain : public QObject {
public:
    static constexpr const char* kName = "orvaneOwnerOnScreenAgain";

    OwnerOnScreenAgain(QWidget& window, QWidget& owner)
        : QObject(&window), m_window(window), m_owner(&owner) {
        setObjectName(QLatin1String(kName));
        owner.installEventFilter(this);
        watch();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_owner) {
            if (event->type() == QEvent::WinIdChange) {
                watch();
            } else if (event->type() == QEvent::Show) {
                m_shownAgain = true;
            }
        } else if (watched == m_native && event->type() == QEvent::Expose &&
                   m_native->isExposed() && m_shownAgain) {
            // Exposed: the window manager has taken the owner's native window on again.
            m_shownAgain = false;
            // The platform window's own id: the widget's does not follow when the platform
            // window is made anew (shown again after its level changed).
            QWindow* native = m_window.windowHandle();
            if (native && native->handle()) {
                platform::setTransientForOnDisplay(native->winId(), m_native->winId());
                if (m_window.isVisible()) {
                    native->raise();
                }
            }
        }
        return false;
    }

private:
    void watch() {
        if (m_native) {
            m_native->removeEventFilter(this);
        }
        m_native = m_owner ? m_owner->windowHandle() : nullptr;
        if (m_native) {
            m_native->installEventFilter(this);
        }
    }

    QWidget& m_window;
    QPointer<QWidget> m_owner;
    QPointer<QWindow> m_native;
    bool m_shownAgain = false;
};

}  // namespace

WindowLevels& WindowLevels::instance() {
    static WindowLevels* levels = new WindowLevels();
    return *levels;
}

bool isWindowFloating(const QWidget& window) {
    return floats(window);
}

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

void bringToFront(QWidget& window, Focus focus) {
    keepAboveFloatingWindows(window);
    const bool takesFocus = focus == Focus::take || QApplication::activeWindow() != nullptr;
    // On X11 the window is then mapped with a user time of 0, by which the window manager knows
    // not to focus it; it places it above the application's own windows. The native window's
    // flag is set too: the widget passes it on only when it makes one, and only when set.
    window.setAttribute(Qt::WA_ShowWithoutActivating, !takesFocus);
    if (QWindow* native = window.windowHandle()) {
        native->setProperty("_q_showWithoutActivating", !takesFocus);
    }
    window.show();
    if (takesFocus) {
        window.raise();
        window.activateWindow();
        return;
    }
    // Until the user turns to it (the task bar's blinking entry).
    if (window.windowHandle() && !window.windowHandle()->isExposed()) {
        new AttentionOnceShown(window);
    } else {
        QApplication::alert(&window);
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

void makeTransientFor(QWidget& window, QWidget& owner) {
    window.winId();
    if (QWindow* native = window.windowHandle()) {
        native->setTransientParent(owner.windowHandle());
    }
    delete window.findChild<OwnerOnScreenAgain*>(QLatin1String(OwnerOnScreenAgain::kName),
                                                 Qt::FindDirectChildrenOnly);
    new OwnerOnScreenAgain(window, owner);
}

void placeOverConcernedWindow(QWidget& dialog, const QObject* owner) {
    // An object that is no widget (a tool's view model) lies in the window of the widget that
    // holds it.
    while (owner && !owner->isWidgetType()) {
        owner = owner->parent();
    }
    const auto* inOwner = static_cast<const QWidget*>(owner);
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
