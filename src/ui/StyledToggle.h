#pragma once

#include <QAbstractButton>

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
// the text would be). Check box, radio and flat labels are cut to one line. It takes no keyboard
// focus unless given a focus policy; then a ring around the indicator shows the focus. Main
// thread only.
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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize labelSize() const;
    void paintLabel(QPainter& painter, const QRect& area, Qt::Alignment alignment,
                    const QColor& color, bool oneLine) const;
    void paintIndicator(QPainter& painter, const QRectF& box) const;

    ToggleStyle m_style;
    QString m_imageName;
    QSize m_imageSize;
    const ThemedColor* m_imageTint = nullptr;
};

}  // namespace orvane
