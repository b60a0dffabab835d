#pragma once

#include <QWidget>

namespace orvane {

// Flexible empty space of the design tools page, as small as nothing and filled with the common
// stroke colour wherever the layout gives it room. GUI thread only.
class FillerView : public QWidget {
    Q_OBJECT

public:
    explicit FillerView(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {0, 0}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace orvane
