/*
 * A widget that fills an SVGPath's outline. setModel stores the path, rebuilds the cached
 * QPainterPath and schedules a repaint, so paintEvent only fills that cache.
 */
#include "ui/SVGPathView.h"

#include <QPainter>
#include <utility>

#include "ui/Palette.h"

namespace orvane {

SVGPathView::SVGPathView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

SVGPathView::SVGPathView(SVGPath model, QWidget* parent) : SVGPathView(parent) {
    setModel(std::move(model));
}

void SVGPathView::setModel(SVGPath model) {
    m_model = std::move(model);
    m_outline = m_model.toBezierPath();
    // Non-zero winding: where same-direction subpaths overlap the region stays filled, where
    // odd-even would leave a hole.
    m_outline.setFillRule(Qt::WindingFill);
    update();
}

void SVGPathView::paintEvent(QPaintEvent*) {
    // An empty outline draws nothing, and no painter is created.
    if (m_outline.isEmpty()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(m_outline, palette::IconColor.resolve());
}

}  // namespace orvane
