/*
 * Draws and places the popover. The constructor fixes the window to the content size plus
 * arrowHeight and keeps that strip free above the layout. open rebuilds the content, puts the
 * arrow tip at the anchor's bottom centre and shows the window. One shape from outline serves both
 * as the window mask and as the painted border. hideEvent reports each hide through the dismissed
 * callback.
 */
#include "imagetools/JoinPopover.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

#include "ui/Metrics.h"
#include "ui/Palette.h"

namespace orvane {

namespace {

// This is half the arrow's base, so the arrow is 18 pixels wide and arrowHeight tall.
constexpr int kArrowHalfWidth = 9;

}  // namespace

JoinPopover::JoinPopover(QWidget& anchor, QSize contentSize, ContentBuilder content,
                         std::function<void()> dismissed, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      m_anchor(&anchor),
      m_contentSize(contentSize),
      m_build(std::move(content)),
      m_dismissed(std::move(dismissed)) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    // The top margin keeps the arrow strip empty, so the content starts just below the arrow.
    layout->setContentsMargins(0, arrowHeight, 0, 0);
    layout->setSpacing(0);
    // The window is exactly the content plus the arrow: a 300x200 content gives a 300x208 window.
    setFixedSize(contentSize.width(), contentSize.height() + arrowHeight);
}

void JoinPopover::open() {
    // The previous content is deleted before the next is built; QPointer makes m_content null if
    // that widget was already destroyed elsewhere.
    if (m_content) {
        delete m_content;
    }
    // Without a builder, an empty widget is used so the layout and size still hold.
    m_content = m_build ? m_build() : new QWidget;
    m_content->setFixedSize(m_contentSize);
    layout()->addWidget(m_content);
    if (m_anchor) {
        const QPoint bottomCentre =
            m_anchor->mapToGlobal(QPoint(m_anchor->width() / 2, m_anchor->height()));
        // Centres the window on the anchor horizontally; the window's top, where the arrow tip
        // sits, meets the anchor's bottom edge.
        move(bottomCentre.x() - width() / 2, bottomCentre.y());
    }
    show();
    raise();
}

namespace {

// The panel with its arrow, inset by `inset` on every side.
QPainterPath outline(QSize size, double inset) {
    // The body starts below the arrow strip. The arrow's base reaches one pixel into the body so
    // that the two shapes overlap and unite without a seam.
    const QRectF body(inset, JoinPopover::arrowHeight + inset, size.width() - 2 * inset,
                      size.height() - JoinPopover::arrowHeight - 2 * inset);
    QPainterPath path;
    path.addRoundedRect(body, metrics::largeCornerRadius, metrics::largeCornerRadius);
    QPainterPath arrow;
    const double middle = size.width() / 2.0;
    arrow.moveTo(middle - kArrowHalfWidth, JoinPopover::arrowHeight + inset + 1.0);
    arrow.lineTo(middle, inset);
    arrow.lineTo(middle + kArrowHalfWidth, JoinPopover::arrowHeight + inset + 1.0);
    arrow.closeSubpath();
    return path.united(arrow);
}

}  // namespace

void JoinPopover::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Where no compositor blends the translucent corners, the window is cut to its shape.
    setMask(QRegion(outline(size(), 0).toFillPolygon().toPolygon()));
}

void JoinPopover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1-pixel stroke wholly inside the window and its mask.
    const QPainterPath path = outline(size(), 0.5);
    painter.setPen(QPen(palette::Gray2Color.resolve(), 1));
    painter.setBrush(palette::BackgroundColor.resolve());
    painter.drawPath(path);
}

void JoinPopover::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Runs on every hide, whether from an outside click or a programmatic close.
    if (m_dismissed) {
        m_dismissed();
    }
}

}  // namespace orvane
