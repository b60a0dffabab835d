#pragma once

#include <QWidget>

namespace orvane {

// What a window whose own page is not there yet shows: its title and a line saying that its
// content will appear there.
class PlaceholderView : public QWidget {
    Q_OBJECT

public:
    explicit PlaceholderView(const QString& title, QWidget* parent = nullptr);
};

}  // namespace orvane
