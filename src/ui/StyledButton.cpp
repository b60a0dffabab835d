/*
 * A push button painted from a ButtonStyle. The style first draws the surface for the pressed and
 * hover states, then a focus ring is drawn when keyboard focus calls for one. Last comes either a
 * label widget centred within the style's padding, or an image and text centred together as one
 * row. Hover state comes from hover events, and a KeyboardFocus helper fed from focus, mouse and
 * key events decides whether the ring shows. The size hint is the label size plus the rounded-up
 * padding, and changes of style, label or size re-place the label widget.
 */
#include "ui/StyledButton.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <utility>

#include "ui/FocusRing.h"
#include "ui/ImageAsset.h"
#include "ui/Palette.h"
#include "ui/ThemeSwitch.h"

namespace orvane {

StyledButton::StyledButton(ButtonStyle style, QWidget* parent)
    : QAbstractButton(parent), m_style(std::move(style)) {
    // WA_Hover makes Qt send HoverEnter and HoverLeave, which event() turns into m_hovering.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // StrongFocus takes focus both by Tab and by click.
    setFocusPolicy(Qt::StrongFocus);
}

bool StyledButton::showsFocusRing() const {
    return m_keyboardFocus.showsRing(hasFocus());
}

void StyledButton::focusInEvent(QFocusEvent* event) {
    // The focus reason goes to KeyboardFocus before the base class handles the event.
    m_keyboardFocus.focusIn(event->reason());
    QAbstractButton::focusInEvent(event);
}

void StyledButton::mousePressEvent(QMouseEvent* event) {
    // The press is recorded and a repaint requested, so a change in whether the ring shows is
    // drawn.
    m_keyboardFocus.mousePressed();
    update();
    QAbstractButton::mousePressEvent(event);
}

void StyledButton::keyPressEvent(QKeyEvent* event) {
    if (m_keyboardFocus.keyPressed()) {
        update();
    }
    // Space is the button's own key.
    if (KeyboardFocus::isActivationKey(*event)) {
        // click() emits the pressed, released and clicked sequence; returning keeps the base class
        // from also acting on the key.
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void StyledButton::setButtonStyle(ButtonStyle style) {
    m_style = std::move(style);
    // New padding changes the size hint and moves the label widget.
    updateGeometry();
    placeLabelWidget();
    update();
}

void StyledButton::setImageLabel(const QString& assetName, QSize size, const ThemedColor* tint) {
    m_imageName = assetName;
    m_imageSize = size;
    m_imageTint = tint;
    updateGeometry();
    update();
}

void StyledButton::setLabelWidget(QWidget* label) {
    // The previous label widget is deleted, so the button owns each label it is given; passing
    // null just removes the current one.
    delete m_labelWidget;
    m_labelWidget = label;
    if (label) {
        label->setParent(this);
        // Transparent to the mouse, so presses on the label reach the button.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->show();
    }
    placeLabelWidget();
    updateGeometry();
}

QSize StyledButton::labelSize() const {
    if (m_labelWidget) {
        const QSize hint = m_labelWidget->sizeHint();
        // A label widget without a valid hint falls back to its current size.
        return hint.isValid() ? hint : m_labelWidget->size();
    }
    QSize size;
    // An image and text sit side by side, so widths add and the taller height wins: a 16 × 16
    // image with 40 × 14 text gives 56 × 16.
    if (!m_imageName.isEmpty()) {
        size = m_imageSize;
    }
    if (!text().isEmpty()) {
        const QSize textSize = fontMetrics().size(Qt::TextSingleLine, text());
        size = QSize(size.width() + textSize.width(), std::max(size.height(), textSize.height()));
    }
    return size;
}

QSize StyledButton::sizeHint() const {
    const QMarginsF& p = m_style.padding;
    const QSize label = labelSize();
    // Padding is rounded up per axis: left and right of 3.2 each add 7 pixels.
    return QSize(label.width() + static_cast<int>(std::ceil(p.left() + p.right())),
                 label.height() + static_cast<int>(std::ceil(p.top() + p.bottom())));
}

QSize StyledButton::minimumSizeHint() const {
    // A zero minimum lets layouts shrink the button below its label.
    return QSize(0, 0);
}

QRectF StyledButton::surfaceRect() const {
    // A border is drawn whole inside the button rather than half cut off by its edge.
    const double inset = m_style.borderColor && m_style.borderWidth ? *m_style.borderWidth / 2 : 0;
    return QRectF(rect()).adjusted(inset, inset, -inset, -inset);
}

QRect StyledButton::labelArea() const {
    // toAlignedRect gives the smallest whole-pixel rectangle containing the fractional area.
    return QRectF(rect()).marginsRemoved(m_style.padding).toAlignedRect();
}

void StyledButton::placeLabelWidget() {
    if (!m_labelWidget) {
        return;
    }
    const QRect area = labelArea();
    // The label never exceeds the area, and leftover space is split evenly on both sides.
    QSize size = labelSize().boundedTo(area.size());
    m_labelWidget->setGeometry(QRect(QPoint(area.x() + (area.width() - size.width()) / 2,
                                            area.y() + (area.height() - size.height()) / 2),
                                     size));
}

void StyledButton::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    placeLabelWidget();
}

bool StyledButton::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::HoverEnter:
            m_hovering = true;
            update();
            break;
        case QEvent::HoverLeave:
            m_hovering = false;
            update();
            break;
        case QEvent::LayoutRequest:
            // A layout request can follow a hint change in the label widget, and re-placing picks
            // up its new size.
            placeLabelWidget();
            break;
        default:
            break;
    }
    // The base class still receives every event, hover and layout requests included.
    return QAbstractButton::event(event);
}

void StyledButton::paintEvent(QPaintEvent*) {
    // Colours are resolved for the current appearance at each paint.
    const Appearance appearance = ThemeSwitch::instance().appearance();
    QPainter painter(this);
    m_style.paintSurface(painter, surfaceRect(), isDown(), m_hovering, appearance,
                         layoutDirection());

    if (showsFocusRing()) {
        // On the accent surface the accent itself would not show: the ring takes the label's
        // colour there, inside the edge.
        const bool onAccent = std::holds_alternative<const ThemedGradient*>(m_style.background);
        paintFocusRing(painter, surfaceRect(),
                       ButtonStyle::effectiveCornerRadius(m_style.cornerRadius, size()),
                       onAccent ? palette::IdealForegroundColor.resolve(appearance)
                                : palette::AccentColor.resolve(appearance));
    }

    const QRect area = labelArea();
    const ThemedColor* labelColor = m_style.labelColor();
    // A style without a label colour draws its label in black.
    const QColor foreground = labelColor ? labelColor->resolve(appearance) : QColor(Qt::black);
    QRect textArea = area;
    if (!m_imageName.isEmpty()) {
        const QColor tint = m_imageTint ? m_imageTint->resolve(appearance) : foreground;
        const QImage image =
            ImageAsset::render(m_imageName, m_imageSize, devicePixelRatioF(), tint);
        const int textWidth =
            text().isEmpty() ? 0 : fontMetrics().size(Qt::TextSingleLine, text()).width();
        // Image and text are centred as one group: in a 100-wide area, a 16-wide image and 40-wide
        // text start at (100 − 16 − 40) / 2 = 22, and the text is placed 40 wide from x = 38.
        const int left = area.x() + (area.width() - m_imageSize.width() - textWidth) / 2;
        painter.drawImage(QPoint(left, area.y() + (area.height() - m_imageSize.height()) / 2),
                          image);
        textArea.setLeft(left + m_imageSize.width());
        textArea.setWidth(textWidth);
    }
    if (!text().isEmpty()) {
        painter.setPen(foreground);
        painter.setFont(font());
        // Without an image, the text is centred in the whole label area.
        painter.drawText(textArea, Qt::AlignCenter | Qt::TextSingleLine, text());
    }
}

}  // namespace orvane
