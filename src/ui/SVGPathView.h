#pragma once

#include <QPainterPath>
#include <QWidget>

#include "ui/SVGPath.h"

namespace orvane {

// Draws an icon's path filled in IconColor (non-zero winding, antialiased), unscaled: path
// coordinates are the widget's own pixels, origin top-left. It has no size of its own; title bars
// give it 16 × 16. Mouse presses pass to the widget beneath (it is a button's label).
class SVGPathView : public QWidget {
    Q_OBJECT

public:
    explicit SVGPathView(QWidget* parent = nullptr);
    explicit SVGPathView(SVGPath model, QWidget* parent = nullptr);

    const SVGPath& model() const { return m_model; }
    void setModel(SVGPath model);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SVGPath m_model;
    // Built once per model: the model never changes, so neither does its outline.
    QPainterPath m_outline;
};

}  // namespace orvane
