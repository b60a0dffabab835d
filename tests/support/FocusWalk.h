#pragma once

#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWidget>

namespace orvane::test {

// What a screen reader would call the widget: its accessible name, else a button's text, else
// its object name, else its class.
inline std::string focusName(const QWidget* widget) {
    if (!widget) {
        return "(nothing)";
    }
    if (!widget->accessibleName().isEmpty()) {
        return widget->accessibleName().toStdString();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget);
        button && !button->text().isEmpty()) {
        return button->text().toStdString();
    }
    if (!widget->objectName().isEmpty()) {
        return widget->objectName().toStdString();
    }
    return widget->metaObject()->className();
}

// Makes the window the active one, as the user's click on it would.
inline void activate(QWidget& window) {
    window.show();
    QApplication::setActiveWindow(&window);
}

// The widgets Tab reaches in the window, in order, from the first Tab stop until the walk comes
// round to where it began (at most `limit` presses). The window is made active; it has no focus
// before the first press.
inline std::vector<QWidget*> tabWalk(QWidget& window, int limit = 60) {
    activate(window);
    if (QWidget* focused = window.focusWidget()) {
        focused->clearFocus();
    }
    std::vector<QWidget*> reached;
    for (int press = 0; press < limit; ++press) {
        QWidget* from = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QTest::keyClick(from, Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (!now || (!reached.empty() && now == reached.front())) {
            break;
        }
        reached.push_back(now);
    }
    return reached;
}

inline std::vector<std::string> focusNames(const std::vector<QWidget*>& widgets) {
    std::vector<std::string> names;
    for (const QWidget* widget : widgets) {
        names.push_back(focusName(widget));
    }
    return names;
}

}  // namespace orvane::test
