#pragma once

#include <functional>

class QThreadPool;

// Running work elsewhere, from any thread. Both helpers queue the work and return at once (even
// when called on the thread that will run it) and never add a delay.
namespace orvane::platform {

// Queues work on the GUI thread's event loop. Needs the Qt application object.
void runOnMain(std::function<void()> work);
// Queues work on a pool of background-priority threads.
void runInBackground(std::function<void()> work);
// The pool behind runInBackground (tests wait on it).
QThreadPool& backgroundPool();

}  // namespace orvane::platform
