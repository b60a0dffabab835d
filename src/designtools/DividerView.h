#pragma once

#include <QWidget>

namespace orvane {

// A one-point line between the bands and rows of the design tools page, in the secondary text
// colour at 80 % opacity. A vertical one spans the height it is given, a horizontal one the width.
// GUI thread only.
class DividerView : public QWidget {
    Q_OBJECT

public:
    explicit DividerView(Qt::Orientation orientation, QWidget* parent = nullptr);

    Qt::Orientation orientation() const { return m_orientation; }
    QSize sizeHint() const override { return {1, 1}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation m_orientation;
};

}  // namespace orvane
