#include "platform/Dispatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#if defined(__SANITIZE_THREAD__)
#define ORVANE_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORVANE_THREAD_SANITIZER 1
#endif
#endif
#if defined(ORVANE_THREAD_SANITIZER)
#include <sanitizer/tsan_interface.h>
#endif

namespace orvane::platform {

namespace {

// Qt passes work between threads under its own locks, which ThreadSanitizer cannot see into: to
// it, what the sender did before queuing and what the work does would be unordered, and so would
// the work and what a waiter does once the pool is done. These two tell it what each hand-off
// guarantees, keyed by the piece of work (or by the pool, for waiting on it), so that nothing
// else is ordered by them. Without the sanitizer they are empty.
void handOff([[maybe_unused]] void* work) {
#if defined(ORVANE_THREAD_SANITIZER)
    __tsan_release(work);
#endif
}

void takeOver([[maybe_unused]] void* work) {
#if defined(ORVANE_THREAD_SANITIZER)
    __tsan_acquire(work);
#endif
}

// Work for the GUI thread travels in an event of its own, which Qt delivers and then deletes on
// that thread, so the work and everything it captured end there too. (A queued invokeMethod may
// drop its last reference, and with it the captures, on the queuing thread.)
class MainThreadWork final : public QEvent {
public:
    static Type eventType() {
        static const auto type = static_cast<Type>(registerEventType());
        return type;
    }

    explicit MainThreadWork(std::function<void()> work)
        : QEvent(eventType()), m_work(std::move(work)) {
        handOff(static_cast<QEvent*>(this));
    }

    void run() { m_work(); }

private:
    std::function<void()> m_work;
};

class MainThreadReceiver final : public QObject {
public:
    bool event(QEvent* event) override {
        // Before anything of it is read: the event was made on the queuing thread.
        takeOver(event);
        if (event->type() != MainThreadWork::eventType()) {
            return QObject::event(event);
        }
        static_cast<MainThreadWork*>(event)->run();
        return true;
    }
};

// Made by the first call from whichever thread, then living on the GUI thread; never destroyed,
// as work may be queued until the process ends.
QObject& mainThreadReceiver() {
    static QObject* receiver = [] {
        auto* made = new MainThreadReceiver();
        made->moveToThread(QCoreApplication::instance()->thread());
        return made;
    }();
    return *receiver;
}

// The pool deletes it on the thread that ran it.
class BackgroundWork final : public QRunnable {
public:
    BackgroundWork(BackgroundPool& pool, std::function<void()> work)
        : m_pool(pool), m_work(std::move(work)) {
        handOff(this);
    }

    void run() override {
        takeOver(this);
        m_work();
        // What the work captured ends before the pool may count it as done.
        m_work = nullptr;
        handOff(&m_pool);
    }

private:
    BackgroundPool& m_pool;
    std::function<void()> m_work;
};

}  // namespace

void receivedOnMain(const QEvent* event) {
    takeOver(const_cast<QEvent*>(event));
}

void runOnMain(std::function<void()> work) {
    QCoreApplication::postEvent(&mainThreadReceiver(), new MainThreadWork(std::move(work)));
}

bool BackgroundPool::waitForDone(int msecs) {
    const bool done = QThreadPool::waitForDone(msecs);
    if (done) {
        takeOver(this);
    }
    return done;
}

BackgroundPool& backgroundPool() {
    static BackgroundPool* pool = [] {
        auto* created = new BackgroundPool();
        created->setThreadPriority(QThread::LowPriority);
        created->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        return created;
    }();
    return *pool;
}

void runIn(BackgroundPool& pool, std::function<void()> work) {
    pool.start(new BackgroundWork(pool, std::move(work)));
}

void runInBackground(std::function<void()> work) {
    runIn(backgroundPool(), std::move(work));
}

}  // namespace orvane::platform
