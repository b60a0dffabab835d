#pragma once

#include <string>
#include <vector>

#include <QAbstractButton>
#include <QList>
#include <QWidget>

namespace orvane::test {

// The shown buttons under the root that draw no text of their own.
inline QList<QAbstractButton*> textlessButtons(const QWidget& root) {
    QList<QAbstractButton*> textless;
    for (auto* button : root.findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(&root) && button->text().isEmpty()) {
            textless.push_back(button);
        }
    }
    return textless;
}

// Every shown button that draws no text of its own must still say what it does: a screen reader
// announces its accessible name, and the name is all a new user's hover tip can show. The
// unnamed ones, by class and parent's class.
inline std::vector<std::string> unnamedButtons(const QWidget& root) {
    std::vector<std::string> unnamed;
    for (auto* button : textlessButtons(root)) {
        if (button->accessibleName().isEmpty()) {
            unnamed.push_back(std::string(button->metaObject()->className()) + " under " +
                              button->parentWidget()->metaObject()->className());
        }
    }
    return unnamed;
}

}  // namespace orvane::test
