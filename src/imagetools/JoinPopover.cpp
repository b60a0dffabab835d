#include "imagetools/JoinPopover.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/Metrics.h"
#include "ui/Palette.h"

namespace orvane {

namespace {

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
    layout->setContentsMargins(0, arrowHeight, 0, 0);
    layout->setSpacing(0);
    setFixedSize(contentSize.width(), contentSize.height() + arrowHeight);
}

void JoinPopover::open() {
    if (m_content) {
        delete m_content;
    }
    m_content = m_build ? m_build() : new QWidget;
    m_content->setFixedSize(m_contentSize);
    layout()->addWidget(m_content);
    if (m_anchor) {
        const QPoint bottomCentre =
            m_anchor->mapToGlobal(QPoint(m_anchor->width() / 2, m_anchor->height()));
        move(bottomCentre.x() - width() / 2, bottomCentre.y());
    }
    show();
    raise();
}

void JoinPopover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body(0.5, arrowHeight + 0.5, width() - 1.0, height() - arrowHeight - 1.0);
    QPainterPath path;
    path.addRoundedRect(body, metrics::largeCornerRadius, metrics::largeCornerRadius);
    QPainterPath arrow;
    const double middle = width() / 2.0;
    arrow.moveTo(middle - kArrowHalfWidth, arrowHeight + 1.0);
    arrow.lineTo(middle, 0.5);
    arrow.lineTo(middle + kArrowHalfWidth, arrowHeight + 1.0);
    arrow.closeSubpath();
    path = path.united(arrow);
    painter.setPen(QPen(palette::Gray2Color.resolve(), 1));
    painter.setBrush(palette::BackgroundColor.resolve());
    painter.drawPath(path);
}

void JoinPopover::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (m_dismissed) {
        m_dismissed();
    }
}

}  // namespace orvane
