#pragma once

#include <functional>

#include <QThreadPool>

class QEvent;

// Running work elsewhere, from any thread. Both helpers queue the work and return at once (even
// when called on the thread that will run it) and never add a delay.
namespace orvane::platform {

// Queues work on the GUI thread's event loop, where it is also destroyed with what it captured.
// Needs the Qt application object.
void runOnMain(std::function<void()> work);
// For code that looks at events on the GUI thread before their receiver does (an
// application-wide event filter): call before reading the event. It may be work that another
// thread queued, handed over under Qt's locks, which ThreadSanitizer cannot see into. Without the
// sanitizer it does nothing.
void receivedOnMain(const QEvent* event);
// Queues work on a pool of background-priority threads.
void runInBackground(std::function<void()> work);

// A pool for work given to it through runIn. Waiting through this type also tells
// ThreadSanitizer that what follows comes after the finished work, which Qt's own wait does not.
class BackgroundPool final : public QThreadPool {
public:
    bool waitForDone(int msecs = -1);
};
// The pool behind runInBackground (tests wait on it).
BackgroundPool& backgroundPool();
// Queues work on the given pool.
void runIn(BackgroundPool& pool, std::function<void()> work);

}  // namespace orvane::platform
