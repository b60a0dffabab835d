/*
 * A busy-indicator widget whose dots pulse in size. showEvent starts an elapsed clock and a 16 ms
 * timer whose ticks only request repaints, and each paint asks dotScale for every dot's scale at
 * the clock's current time. hideEvent stops the timer but leaves the clock alone; the next show
 * restarts the clock at zero, so the pulse starts over.
 */
#include "ui/ScalingDotsIndicatorView.h"

#include <QEasingCurve>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui/Palette.h"

namespace orvane {

namespace {

constexpr double largeScale = 1.2;
constexpr double smallScale = 0.8;
constexpr double swingSeconds = 0.6;
constexpr double dotSize = 8;

// An ease-out curve, built once on first use and shared by every dot.
const QEasingCurve& easeOut() {
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        return c;
    }();
    return curve;
}

}  // namespace

ScalingDotsIndicatorView::ScalingDotsIndicatorView(int count, int inset, QWidget* parent)
    : QWidget(parent),
      m_count(std::max(0, count)),
      m_inset(inset),
      m_color(&palette::ForegroundColor) {
    m_frames.setInterval(16);
    connect(&m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void ScalingDotsIndicatorView::setDotColor(const ThemedColor& color) {
    m_color = &color;
    update();
}

double ScalingDotsIndicatorView::dotScale(int index, int count, double secondsShown) {
    if (count <= 0) {
        return 0;
    }
    // Example: for index 2 of 3 the delay is 2/3 × 0.5 ≈ 0.333 s. At 1.0 s shown, running is 0.667
    // s, and phase is also 0.667 s of the 1.2 s cycle. That is past the 0.6 s swing, so progress
    // is (1.2 − 0.667) / 0.6 ≈ 0.889 on the way back.
    const double delay = static_cast<double>(index) / static_cast<double>(count) * 0.5;
    const double running = secondsShown - delay;
    // Until its delay passes a dot holds the large scale, so later dots begin their swing later.
    if (running <= 0) {
        return largeScale;
    }
    const double phase = std::fmod(running, 2 * swingSeconds);
    // The way back retraces the way there.
    const double progress =
        phase < swingSeconds ? phase / swingSeconds : (2 * swingSeconds - phase) / swingSeconds;
    // Progress 0 gives 1.2 and progress 1 gives 0.8.
    return largeScale + (smallScale - largeScale) * easeOut().valueForProgress(progress);
}

void ScalingDotsIndicatorView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // With no dots neither the clock nor the timer starts.
    if (m_count > 0) {
        m_shown.start();
        m_frames.start();
    }
}

void ScalingDotsIndicatorView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_frames.stop();
}

void ScalingDotsIndicatorView::paintEvent(QPaintEvent*) {
    // Before the first show the clock is invalid, so nothing is drawn.
    if (m_count == 0 || !m_shown.isValid()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color->resolve());
    const double seconds = static_cast<double>(m_shown.elapsed()) / 1000.0;
    const QPointF centre = QRectF(rect()).center();
    for (int index = 0; index < m_count; ++index) {
        // Each dot is centred vertically and offset by dotOffset, so dot 1 sits at the centre;
        // size is a diameter, halved below for the radii.
        const double size = dotSize * dotScale(index, m_count, seconds);
        painter.drawEllipse(QPointF(centre.x() + dotOffset(index), centre.y()), size / 2, size / 2);
    }
}

}  // namespace orvane
