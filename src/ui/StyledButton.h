#pragma once

#include <QAbstractButton>
#include <QPointer>

#include "ui/ButtonStyle.h"
#include "ui/FocusRing.h"

namespace orvane {

// A button drawn in a ButtonStyle. Its label is its text, an image asset tinted in the style's
// foreground colour (or a colour of its own), or a widget of the caller's (an SVGPathView, say),
// centred inside the padding. It grows to fill the space offered: owners that want a fixed size
// give it one. The whole surface takes clicks. Hover is tracked and shows HoverColor. It takes the
// keyboard focus by Tab and by click, shows a focus ring while the focus came from the keyboard,
// and Space, Return and Enter press it. Main thread only.
class StyledButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit StyledButton(ButtonStyle style, QWidget* parent = nullptr);

    const ButtonStyle& buttonStyle() const { return m_style; }
    void setButtonStyle(ButtonStyle style);

    // An image label of the given size; `tint` null means the style's foreground colour.
    void setImageLabel(const QString& assetName, QSize size, const ThemedColor* tint = nullptr);
    // A widget label, owned by the button; mouse presses on it reach the button.
    void setLabelWidget(QWidget* label);
    QWidget* labelWidget() const { return m_labelWidget; }

    bool isHovering() const { return m_hovering; }
    // Whether the focus ring is drawn: the button has the focus, and not from a mouse click.
    bool showsFocusRing() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRectF surfaceRect() const;
    QRect labelArea() const;
    QSize labelSize() const;
    void placeLabelWidget();

    ButtonStyle m_style;
    QString m_imageName;
    QSize m_imageSize;
    const ThemedColor* m_imageTint = nullptr;
    QPointer<QWidget> m_labelWidget;
    bool m_hovering = false;
    // No ring until the keyboard moves the focus: not for a click, nor for the focus a window
    // hands its first control when it opens.
    KeyboardFocus m_keyboardFocus;
};

}  // namespace orvane
