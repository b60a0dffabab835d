#pragma once

#include <QObject>

class QSocketNotifier;

namespace orvane::platform {

// The signals by which a session or a terminal asks a program to end: SIGTERM (logout, shutdown,
// a service manager stopping it), SIGINT (Ctrl+C) and SIGHUP (its terminal gone). While the object
// lives, each of them emits `received` on the thread that made it, from the event loop, where the
// application quits as its Quit command does and so writes out what it holds. The handler itself
// only wakes the event loop. Any such signal after the first ends the process at once, by that
// signal's default action. A signal that the process was started with ignored (as nohup starts
// it) stays ignored.
//
// One per process, made on the GUI thread; the dispositions it found come back when it goes.
class QuitSignals : public QObject {
    Q_OBJECT

public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

signals:
    // Fires once, for the first signal.
    void received(int signal);

private:
    void readSignal();

    int m_readEnd = -1;
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace orvane::platform
