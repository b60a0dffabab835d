/*
 * Draws a ring of twelve strokes that a QBasicTimer advances by one stroke per tick. setRunning
 * ties running to visibility, the show and hide events start and stop the timer, and each tick
 * moves the phase on and repaints.
 */
#include "ui/BusySpinner.h"

#include <QPainter>
#include <QTimerEvent>
#include <algorithm>

#include "ui/Palette.h"

namespace orvane {

namespace {
// One turn a second.
constexpr int kStepMs = 1000 / BusySpinner::strokes;
}  // namespace

// The widget is a fixed square of the enum's pixel value. It is mouse-transparent so clicks reach
// the widgets beneath, and it starts hidden to match m_running being false.
BusySpinner::BusySpinner(Size size, QWidget* parent) : QWidget(parent) {
    setFixedSize(static_cast<int>(size), static_cast<int>(size));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void BusySpinner::setRunning(bool running) {
    m_running = running;
    setVisible(running);
}

void BusySpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // It turns only while it can be seen.
    m_turn.start(kStepMs, this);
}

void BusySpinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_turn.stop();
}

void BusySpinner::timerEvent(QTimerEvent* event) {
    // Timers other than the spinner's own go to the base class.
    if (event->timerId() != m_turn.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    // The phase wraps from 11 back to 0.
    m_phase = (m_phase + 1) % strokes;
    update();
}

void BusySpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    const double outer = side / 2;
    // At size 32: outer is 16, inner 7.2 and thickness 3.2. The 1.5 minimum matters only below 15
    // px.
    const double inner = outer * 0.45;
    const double thickness = std::max(1.5, side / 10);
    painter.translate(width() / 2.0, height() / 2.0);
    const QColor accent = palette::AccentColor.resolve();
    for (int stroke = 0; stroke < strokes; ++stroke) {
        // The strokes behind the brightest fade out along the turn.
        const int behind = (m_phase - stroke + strokes) % strokes;
        QColor color = accent;
        // The brightest stroke is opaque; the one just ahead of it (11 behind) gets alpha 0.25.
        color.setAlphaF(static_cast<float>(1.0 - 0.75 * behind / (strokes - 1)));
        QPen pen(color, thickness, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        painter.save();
        // Stroke 0 points straight up, and each following stroke turns another 30 degrees.
        painter.rotate(360.0 * stroke / strokes);
        // The outer end is pulled in by half the thickness so the round cap stays inside the
        // widget.
        painter.drawLine(QPointF(0, -inner), QPointF(0, -(outer - thickness / 2)));
        painter.restore();
    }
}

}  // namespace orvane
