#pragma once

#include <QBasicTimer>
#include <QWidget>

namespace orvane {

// An indeterminate busy indicator: a ring of twelve strokes in the accent colour, the brightest
// going round. It is shown and turns while running, and hidden while stopped. Sizes are the
// desktop's two control sizes. Main thread only.
class BusySpinner : public QWidget {
    Q_OBJECT

public:
    enum class Size { small = 16, regular = 32 };

    explicit BusySpinner(Size size, QWidget* parent = nullptr);

    bool isRunning() const { return m_running; }
    void setRunning(bool running);
    // The stroke that is brightest now, 0 to 11.
    int phase() const { return m_phase; }

    static constexpr int strokes = 12;

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QBasicTimer m_turn;
    int m_phase = 0;
    bool m_running = false;
};

}  // namespace orvane
