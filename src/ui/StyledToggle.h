#pragma once

#include <QAbstractButton>

#include "ui/FocusRing.h"
#include "ui/ThemedColor.h"

namespace orvane {

// The on/off switches of the interface. A click anywhere on the switch, margins and label
// included, turns it over; `isOn` is the button's checked state.
enum class ToggleStyle {
    metroCheckBox,  // a 16-pixel check box before the label
    metroRadio,     // a 16-pixel radio circle before the label; groups are not made exclusive
    metroFlat,      // a flat tile, tinted while on; its owner gives it its size
    noReact         // the label alone, ForegroundColor while on and Gray4Color while off
};

// A checkable button drawn in a ToggleStyle. Its label is its text or an image asset (tinted as
// the text would be). Check box, radio and flat labels are cut to one line. It takes the keyboard
// focus by Tab and by click and shows a ring while the focus came from the keyboard; Space, Return
// and Enter turn it over. Radios put in one QButtonGroup (exclusive or not) form a keyboard group:
// Tab enters it at the chosen radio (the first when none is), and the arrow keys move to the
// next or previous radio and choose it. Main thread only.
class StyledToggle : public QAbstractButton {
    Q_OBJECT

public:
    explicit StyledToggle(ToggleStyle style, const QString& text = QString(),
                          QWidget* parent = nullptr);

    ToggleStyle toggleStyle() const { return m_style; }
    bool isOn() const { return isChecked(); }

    void setImageLabel(const QString& assetName, QSize size, const ThemedColor* tint = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Whether the focus ring is drawn: the switch has the focus, and not from a mouse click.
    bool showsFocusRing() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QSize labelSize() const;
    void paintLabel(QPainter& painter, const QRect& area, Qt::Alignment alignment,
                    const QColor& color, bool oneLine) const;
    void paintIndicator(QPainter& painter, const QRectF& box) const;
    // Only the chosen radio of a keyboard group is a Tab stop.
    void placeGroupTabStop();
    bool moveInGroup(bool forward);

    ToggleStyle m_style;
    QString m_imageName;
    QSize m_imageSize;
    const ThemedColor* m_imageTint = nullptr;
    // No ring until the keyboard moves the focus: not for a click, nor for the focus a window
    // hands its first control when it opens.
    KeyboardFocus m_keyboardFocus;
};

}  // namespace orvane
