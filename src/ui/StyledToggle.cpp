#include "ui/StyledToggle.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <algorithm>

#include "ui/ImageAsset.h"
#include "ui/Metrics.h"
#include "ui/Palette.h"
#include "ui/ThemeSwitch.h"

namespace orvane {

namespace {

constexpr int indicatorSize = 16;
constexpr int flatMargin = 3;
constexpr double boxCornerRadius = 2;
const int small = static_cast<int>(metrics::smallPadding);

}  // namespace

StyledToggle::StyledToggle(ToggleStyle style, const QString& text, QWidget* parent)
    : QAbstractButton(parent), m_style(style) {
    setCheckable(true);
    setAutoExclusive(false);
    setFocusPolicy(Qt::NoFocus);
    setText(text);
    setSizePolicy(style == ToggleStyle::metroFlat ? QSizePolicy::Expanding : QSizePolicy::Preferred,
                  style == ToggleStyle::metroFlat ? QSizePolicy::Expanding : QSizePolicy::Fixed);
}

void StyledToggle::setImageLabel(const QString& assetName, QSize size, const ThemedColor* tint) {
    m_imageName = assetName;
    m_imageSize = size;
    m_imageTint = tint;
    updateGeometry();
    update();
}

QSize StyledToggle::labelSize() const {
    if (!m_imageName.isEmpty()) {
        return m_imageSize;
    }
    return text().isEmpty() ? QSize() : fontMetrics().size(Qt::TextSingleLine, text());
}

QSize StyledToggle::sizeHint() const {
    const QSize label = labelSize();
    switch (m_style) {
        case ToggleStyle::metroCheckBox:
        case ToggleStyle::metroRadio:
            return QSize(small + indicatorSize + small + label.width() + small,
                         std::max(indicatorSize, label.height()) + 2 * small);
        case ToggleStyle::metroFlat:
            return label + QSize(2 * flatMargin, 2 * flatMargin);
        case ToggleStyle::noReact:
            return label;
    }
    return label;
}

QSize StyledToggle::minimumSizeHint() const {
    if (m_style == ToggleStyle::metroCheckBox || m_style == ToggleStyle::metroRadio) {
        return QSize(small + indicatorSize + small, sizeHint().height());
    }
    return m_style == ToggleStyle::noReact ? sizeHint() : QSize(0, 0);
}

void StyledToggle::paintLabel(QPainter& painter, const QRect& area, Qt::Alignment alignment,
                              const QColor& color, bool oneLine) const {
    if (!m_imageName.isEmpty()) {
        const QColor tint = m_imageTint ? m_imageTint->resolve() : color;
        const QImage image =
            ImageAsset::render(m_imageName, m_imageSize, devicePixelRatioF(), tint);
        const QRect placed = QStyle::alignedRect(layoutDirection(), alignment, m_imageSize, area);
        painter.drawImage(placed.topLeft(), image);
        return;
    }
    painter.setPen(color);
    painter.setFont(font());
    if (oneLine) {
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
        painter.drawText(area, static_cast<int>(alignment) | Qt::TextSingleLine, shown);
    } else {
        painter.drawText(area, static_cast<int>(alignment) | Qt::TextWordWrap, text());
    }
}

void StyledToggle::paintIndicator(QPainter& painter, const QRectF& box) const {
    const bool radio = m_style == ToggleStyle::metroRadio;
    if (hasFocus()) {
        // Only switches given a focus policy take the focus; they show it as a ring.
        QPainterPath ring;
        const QRectF around = box.adjusted(-2, -2, 2, 2);
        if (radio) {
            ring.addEllipse(around);
        } else {
            ring.addRoundedRect(around, boxCornerRadius + 2, boxCornerRadius + 2);
        }
        painter.strokePath(ring, QPen(palette::AccentColor.resolve(), 1));
    }
    QPainterPath shape;
    if (radio) {
        shape.addEllipse(box);
    } else {
        shape.addRoundedRect(box, boxCornerRadius, boxCornerRadius);
    }
    if (!isChecked()) {
        // The window's own colour inside a clear outline: an off switch that reads as one that
        // can be turned on, not as a disabled one.
        painter.fillPath(shape, palette::BackgroundColor.resolve());
        // The border lies inside the edge.
        const QRectF inner = box.adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath border;
        if (radio) {
            border.addEllipse(inner);
        } else {
            border.addRoundedRect(inner, boxCornerRadius - 0.5, boxCornerRadius - 0.5);
        }
        painter.strokePath(border, QPen(palette::ControlBorderColor.resolve(), 1));
        return;
    }
    painter.fillPath(shape, palette::accentGradient.resolve(box, layoutDirection()));
    if (radio) {
        QPainterPath dot;
        dot.addEllipse(box.adjusted(5, 5, -5, -5));
        painter.fillPath(dot, palette::IdealForegroundColor.resolve());
    } else {
        const QRect mark = box.adjusted(3, 3, -3, -3).toAlignedRect();
        const QImage image =
            ImageAsset::render(QStringLiteral("Checkmark"), mark.size(), devicePixelRatioF(),
                               palette::IdealForegroundColor.resolve());
        painter.drawImage(mark.topLeft(), image);
    }
}

void StyledToggle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor labelColor = palette::ForegroundColor.resolve();
    switch (m_style) {
        case ToggleStyle::metroCheckBox:
        case ToggleStyle::metroRadio: {
            const QRect row = rect().adjusted(small, small, -small, -small);
            const QRectF box(row.x(), row.y() + (row.height() - indicatorSize) / 2.0, indicatorSize,
                             indicatorSize);
            paintIndicator(painter, box);
            const QRect label = row.adjusted(indicatorSize + small, 0, 0, 0);
            paintLabel(painter, label, Qt::AlignLeading | Qt::AlignVCenter, labelColor, true);
            break;
        }
        case ToggleStyle::metroFlat: {
            QPainterPath tile;
            tile.addRoundedRect(QRectF(rect()), boxCornerRadius, boxCornerRadius);
            painter.fillPath(
                tile, (isChecked() ? palette::HighlightColor : palette::HitAreaColor).resolve());
            const QRect label = rect().adjusted(flatMargin, flatMargin, -flatMargin, -flatMargin);
            paintLabel(painter, label, Qt::AlignCenter, labelColor, true);
            break;
        }
        case ToggleStyle::noReact: {
            const QColor color =
                (isChecked() ? palette::ForegroundColor : palette::Gray4Color).resolve();
            paintLabel(painter, rect(), Qt::AlignCenter, color, false);
            break;
        }
    }
}

}  // namespace orvane
