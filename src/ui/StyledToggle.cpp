/*
 * Draws and drives the checkable switches of every ToggleStyle. sizeHint and minimumSizeHint lay
 * out padding, a 16-pixel indicator and the label. paintEvent picks a layout by style and hands
 * the indicator to paintIndicator and the text or image to paintLabel. Focus, mouse and key events
 * feed m_keyboardFocus, and showsFocusRing reads it while painting. For radios in a QButtonGroup,
 * placeGroupTabStop leaves one member a Tab stop and runs again on toggle, focus-in and show; the
 * arrow keys go through moveInGroup, which focuses and clicks the next usable member.
 */
#include "ui/StyledToggle.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <algorithm>

#include "ui/FocusRing.h"
#include "ui/ImageAsset.h"
#include "ui/Metrics.h"
#include "ui/Palette.h"
#include "ui/ThemeSwitch.h"

namespace orvane {

namespace {

// Side of the check box square or radio circle, in pixels.
constexpr int indicatorSize = 16;
// Inset of a flat tile's label from each edge; sizeHint adds it on both sides.
constexpr int flatMargin = 3;
// Corner radius of the check box and the flat tile; the ring around a check box widens it by its
// 3-pixel offset.
constexpr double boxCornerRadius = 2;
// The padding metric as whole pixels, used between edge, indicator and label.
const int small = static_cast<int>(metrics::smallPadding);

}  // namespace

StyledToggle::StyledToggle(ToggleStyle style, const QString& text, QWidget* parent)
    : QAbstractButton(parent), m_style(style) {
    setCheckable(true);
    // Qt's sibling auto-exclusivity is off for every style; any exclusivity comes from a
    // QButtonGroup the owner may add.
    setAutoExclusive(false);
    setFocusPolicy(Qt::StrongFocus);
    setText(text);
    // Flat tiles take whatever space the layout offers in both directions; the other styles keep
    // their preferred width and a fixed height from sizeHint.
    setSizePolicy(style == ToggleStyle::metroFlat ? QSizePolicy::Expanding : QSizePolicy::Preferred,
                  style == ToggleStyle::metroFlat ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    if (style == ToggleStyle::metroRadio) {
        // Any change of checked state runs the search again, so the Tab stop follows the chosen
        // radio.
        connect(this, &QAbstractButton::toggled, this, [this] { placeGroupTabStop(); });
    }
}

bool StyledToggle::showsFocusRing() const {
    return m_keyboardFocus.showsRing(hasFocus());
}

void StyledToggle::focusInEvent(QFocusEvent* event) {
    // The focus reason is recorded before the base class handles the event.
    m_keyboardFocus.focusIn(event->reason());
    QAbstractButton::focusInEvent(event);
    // The button's own focus-in makes the focused radio the group's Tab stop; ours is the chosen.
    placeGroupTabStop();
}

void StyledToggle::showEvent(QShowEvent* event) {
    QAbstractButton::showEvent(event);
    // By now the owner has put its radios into their group.
    placeGroupTabStop();
}

void StyledToggle::placeGroupTabStop() {
    // Other styles and ungrouped radios leave their focus policy as it is.
    if (m_style != ToggleStyle::metroRadio || !group()) {
        return;
    }
    const QList<QAbstractButton*> members = group()->buttons();
    QAbstractButton* stop = nullptr;
    for (QAbstractButton* member : members) {
        if (member->isChecked()) {
            stop = member;
            break;
        }
    }
    // With no radio chosen, Tab enters at the first button of the group's list.
    if (!stop && !members.isEmpty()) {
        stop = members.constFirst();
    }
    for (QAbstractButton* member : members) {
        // The others still take the focus by click, but Tab passes over them; the setter runs only
        // on a real change.
        const Qt::FocusPolicy policy = member == stop ? Qt::StrongFocus : Qt::ClickFocus;
        if (member->focusPolicy() != policy) {
            member->setFocusPolicy(policy);
        }
    }
}

bool StyledToggle::moveInGroup(bool forward) {
    if (m_style != ToggleStyle::metroRadio || !group()) {
        return false;
    }
    const QList<QAbstractButton*> members = group()->buttons();
    const qsizetype count = members.size();
    const qsizetype at = members.indexOf(this);
    // Visits each other member once, in circular order from this one. Forward, step s lands on
    // (at+s)%count; backward, on (at+count−s)%count. With 4 members and at 1, backward step 1
    // gives 0 and step 2 gives 3.
    for (qsizetype step = 1; step < count; ++step) {
        QAbstractButton* next = members.at((at + (forward ? step : count - step)) % count);
        // Disabled members and members hidden within the window are skipped; if none remain, focus
        // and choice stay where they are.
        if (!next->isEnabled() || !next->isVisibleTo(window())) {
            continue;
        }
        next->setFocus(Qt::OtherFocusReason);
        // Moving to a radio chooses it, as the desktop's radio groups do.
        if (!next->isChecked()) {
            next->click();
        }
        return true;
    }
    return true;
}

void StyledToggle::mousePressEvent(QMouseEvent* event) {
    // The click is reported before the base class handles it, and the repaint shows the ring state
    // that results.
    m_keyboardFocus.mousePressed();
    update();
    QAbstractButton::mousePressEvent(event);
}

void StyledToggle::keyPressEvent(QKeyEvent* event) {
    // A repaint is needed only when keyPressed reports a change in the ring's state.
    if (m_keyboardFocus.keyPressed()) {
        update();
    }
    // An activation key turns the switch over through click(), with the signals a mouse click
    // gives; the key goes no further.
    if (KeyboardFocus::isActivationKey(*event)) {
        click();
        return;
    }
    // Only bare arrows, or arrows from the keypad, move within a group; arrows with Shift or Ctrl
    // go to the base class.
    const bool plain =
        event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (plain && m_style == ToggleStyle::metroRadio && group()) {
        // Left and Right follow reading order, so in a right-to-left layout Right goes to the
        // previous radio; Up and Down go by the group's list order.
        const bool reversed = layoutDirection() == Qt::RightToLeft;
        switch (event->key()) {
            case Qt::Key_Down:
                moveInGroup(true);
                return;
            case Qt::Key_Up:
                moveInGroup(false);
                return;
            case Qt::Key_Right:
                moveInGroup(!reversed);
                return;
            case Qt::Key_Left:
                moveInGroup(reversed);
                return;
            default:
                break;
        }
    }
    QAbstractButton::keyPressEvent(event);
}

void StyledToggle::setImageLabel(const QString& assetName, QSize size, const ThemedColor* tint) {
    m_imageName = assetName;
    m_imageSize = size;
    m_imageTint = tint;
    // The label's size feeds sizeHint, so the layout is told to ask again.
    updateGeometry();
    update();
}

QSize StyledToggle::labelSize() const {
    if (!m_imageName.isEmpty()) {
        return m_imageSize;
    }
    // Text is measured on one line, even for noReact, whose paint may wrap it.
    return text().isEmpty() ? QSize() : fontMetrics().size(Qt::TextSingleLine, text());
}

QSize StyledToggle::sizeHint() const {
    const QSize label = labelSize();
    switch (m_style) {
        case ToggleStyle::metroCheckBox:
        case ToggleStyle::metroRadio:
            // Across are padding, indicator, padding, label and padding; the height is the taller
            // of indicator and label plus padding above and below. With padding 4 and a 60×14
            // label, the hint is 88 wide and 24 high.
            return QSize(small + indicatorSize + small + label.width() + small,
                         std::max(indicatorSize, label.height()) + 2 * small);
        case ToggleStyle::metroFlat:
            // A 40×14 label gives a 46×20 tile.
            return label + QSize(2 * flatMargin, 2 * flatMargin);
        case ToggleStyle::noReact:
            return label;
    }
    return label;
}

QSize StyledToggle::minimumSizeHint() const {
    if (m_style == ToggleStyle::metroCheckBox || m_style == ToggleStyle::metroRadio) {
        // Check boxes and radios may shrink to the indicator and its padding, eliding the label,
        // but they keep their full height.
        return QSize(small + indicatorSize + small, sizeHint().height());
    }
    // noReact never shrinks below its label; flat tiles take any size their owner gives.
    return m_style == ToggleStyle::noReact ? sizeHint() : QSize(0, 0);
}

void StyledToggle::paintLabel(QPainter& painter, const QRect& area, Qt::Alignment alignment,
                              const QColor& color, bool oneLine) const {
    if (!m_imageName.isEmpty()) {
        // A tint given with the image overrides the colour the style picks for text, such as
        // Gray4Color for an off noReact switch.
        const QColor tint = m_imageTint ? m_imageTint->resolve() : color;
        const QImage image =
            ImageAsset::render(m_imageName, m_imageSize, devicePixelRatioF(), tint);
        // Alignment respects the layout direction, so AlignLeading puts the image at the right
        // edge in right-to-left layouts.
        const QRect placed = QStyle::alignedRect(layoutDirection(), alignment, m_imageSize, area);
        painter.drawImage(placed.topLeft(), image);
        return;
    }
    painter.setPen(color);
    painter.setFont(font());
    if (oneLine) {
        // Cut with an ellipsis at the right to the area's width.
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
        painter.drawText(area, static_cast<int>(alignment) | Qt::TextSingleLine, shown);
    } else {
        painter.drawText(area, static_cast<int>(alignment) | Qt::TextWordWrap, text());
    }
}

void StyledToggle::paintIndicator(QPainter& painter, const QRectF& box) const {
    const bool radio = m_style == ToggleStyle::metroRadio;
    if (showsFocusRing()) {
        // Around the indicator, clear of it: the checked indicator is the accent colour itself.
        const QRectF around = box.adjusted(-3, -3, 3, 3);
        // The ring sits 3 pixels out on each side, a 22-pixel square around the 16-pixel box.
        // Radios get a circle of radius 11; boxes get their corner radius plus 3, so the curves
        // stay parallel.
        paintFocusRing(painter, around, radio ? around.width() / 2 : boxCornerRadius + 3,
                       palette::AccentColor.resolve());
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
        // The half-pixel inset puts the 1-pixel stroke, centred on its path, exactly on the box's
        // outer pixel row; the radius shrinks by the same half pixel.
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
        // An inset of 5 on each side leaves a 6-pixel dot in the 16-pixel circle.
        dot.addEllipse(box.adjusted(5, 5, -5, -5));
        painter.fillPath(dot, palette::IdealForegroundColor.resolve());
    } else {
        // An inset of 3 leaves a 10×10 check mark image.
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
            // With a 26-pixel widget height and padding 4, the row is 18 high, so the box's top
            // sits 1 pixel below the row's.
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
            // The highlight colour while on, the hit-area colour while off.
            painter.fillPath(
                tile, (isChecked() ? palette::HighlightColor : palette::HitAreaColor).resolve());
            const QRect label = rect().adjusted(flatMargin, flatMargin, -flatMargin, -flatMargin);
            paintLabel(painter, label, Qt::AlignCenter, labelColor, true);
            // The ring follows the tile's outline and is drawn after the label, so it lies over
            // it.
            if (showsFocusRing()) {
                paintFocusRing(painter, QRectF(rect()), boxCornerRadius,
                               palette::AccentColor.resolve());
            }
            break;
        }
        case ToggleStyle::noReact: {
            // The label's colour is the only sign of the state.
            const QColor color =
                (isChecked() ? palette::ForegroundColor : palette::Gray4Color).resolve();
            paintLabel(painter, rect(), Qt::AlignCenter, color, false);
            if (showsFocusRing()) {
                paintFocusRing(painter, QRectF(rect()), boxCornerRadius,
                               palette::AccentColor.resolve());
            }
            break;
        }
    }
}

}  // namespace orvane
