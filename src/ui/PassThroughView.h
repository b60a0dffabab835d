#pragma once

#include <QWidget>

namespace orvane {

// A widget that takes no click itself: a click lands on one of its visible children when one is
// there, and otherwise on whatever lies beneath the view. Main thread only.
class PassThroughView : public QWidget {
    Q_OBJECT

public:
    explicit PassThroughView(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Narrows the area that takes clicks to the visible children.
    void refreshHitArea();
};

}  // namespace orvane
