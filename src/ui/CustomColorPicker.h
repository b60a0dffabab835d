#pragma once

#include <QColor>
#include <QWidget>

namespace orvane {

class ColorPanel;

// A colour swatch: rounded (6), outlined in StrokeColor. A click makes it the receiver of the
// colour panel and brings the panel to the front; the panel keeps the colour it showed last.
// It has no size of its own (the join tool gives 70 × 28). Main thread only.
class CustomColorPicker : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor selectColor READ selectColor WRITE setSelectColor NOTIFY selectColorChanged)

public:
    explicit CustomColorPicker(QWidget* parent = nullptr);
    // A swatch of another panel than the shared one (tests).
    explicit CustomColorPicker(ColorPanel& colorPanel, QWidget* parent = nullptr);

    QColor selectColor() const { return m_selectColor; }
    void setSelectColor(const QColor& color);

    // What a click does.
    void tap();

signals:
    void selectColorChanged(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ColorPanel& m_colorPanel;
    QColor m_selectColor = Qt::white;
    bool m_pressed = false;
};

}  // namespace orvane
