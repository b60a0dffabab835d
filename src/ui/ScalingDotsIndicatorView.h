#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include "ui/ThemedColor.h"

namespace orvane {

// A busy indicator: a row of dots, 16 pixels apart about the centre, each pulsing between 1.2 and
// 0.8 of its 8-pixel size, one after another. Animates only while shown. Main thread only.
class ScalingDotsIndicatorView : public QWidget {
    Q_OBJECT

public:
    // Negative counts count as 0; `inset` is kept for callers and not drawn.
    ScalingDotsIndicatorView(int count, int inset, QWidget* parent = nullptr);

    int count() const { return m_count; }
    int inset() const { return m_inset; }
    // The dots' colour; ForegroundColor unless set.
    void setDotColor(const ThemedColor& color);
    bool isAnimating() const { return m_frames.isActive(); }

    // The scale of dot `index` the given time after the indicator came on screen: 1.2 until its
    // delay of index / count × 0.5 s has passed, then an ease-out swing to 0.8 and back, 0.6 s
    // each way, forever.
    static double dotScale(int index, int count, double secondsShown);
    // Horizontal offset of a dot's centre from the indicator's centre.
    static double dotOffset(int index) { return (index - 1) * 16.0; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_count;
    int m_inset;
    const ThemedColor* m_color;
    QElapsedTimer m_shown;
    QTimer m_frames;
};

}  // namespace orvane
