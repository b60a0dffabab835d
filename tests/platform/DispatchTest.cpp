/*
 * Tests the dispatch helpers: runOnMain always posts work to the Qt main thread, whether called
 * from that thread or a worker, and the work's captured state is destroyed there too;
 * runInBackground runs work on a shared low-priority thread pool. Queued work only runs while the
 * main thread processes events, so each test sets atomic flags inside the work and spins the event
 * loop with waitFor.
 */
#include <atomic>
#include <memory>
#include <thread>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include "platform/Dispatch.h"

using orvane::platform::backgroundPool;
using orvane::platform::runInBackground;
using orvane::platform::runOnMain;

namespace {

// Processes events until the flag is set. The bound only keeps a broken test from hanging.
bool waitFor(const std::atomic<bool>& flag) {
    // qWaitFor processes events between polls, which is what lets posted work run; it returns
    // false after 5000 ms.
    return QTest::qWaitFor([&flag] { return flag.load(); }, 5000);
}

TEST(Dispatch, RunOnMain_IsQueuedEvenFromTheMainThread) {
    std::atomic<bool> ran{false};
    runOnMain([&] { ran = true; });
    // Checked before any events are processed, so a true flag here means the call ran
    // synchronously.
    EXPECT_FALSE(ran) << "ran in place instead of being queued";
    EXPECT_TRUE(waitFor(ran));
}

TEST(Dispatch, RunOnMain_FromABackgroundThreadRunsOnTheMainThread) {
    std::atomic<bool> ran{false};
    std::atomic<bool> onMain{false};
    std::jthread worker([&] {
        runOnMain([&] {
            onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
            ran = true;
        });
    });
    // Joining first ensures the work is posted before the main thread starts draining events.
    worker.join();
    EXPECT_TRUE(waitFor(ran));
    EXPECT_TRUE(onMain);
}

TEST(Dispatch, RunOnMain_FromABackgroundThreadEndsWhatItCapturedOnTheMainThread) {
    std::atomic<bool> ran{false};
    std::atomic<bool> ended{false};
    std::atomic<bool> endedOnMain{false};
    std::jthread worker([&] {
        // The work holds the only reference: the deleter runs where the work's captures end.
        std::shared_ptr<int> captured(new int(0), [&](int* value) {
            delete value;
            endedOnMain = QThread::currentThread() == QCoreApplication::instance()->thread();
            ended = true;
        });
        runOnMain([captured = std::move(captured), &ran] { ran = *captured == 0; });
    });
    worker.join();
    EXPECT_TRUE(waitFor(ran));
    EXPECT_TRUE(waitFor(ended));
    EXPECT_TRUE(endedOnMain);
}

TEST(Dispatch, RunInBackground_RunsOffTheMainThreadAtLowPriority) {
    std::atomic<bool> ran{false};
    std::atomic<bool> offMain{false};
    runInBackground([&] {
        offMain = QThread::currentThread() != QCoreApplication::instance()->thread();
        ran = true;
    });
    // Blocks up to 5000 ms for pool tasks, so the flags are read only after the work finished.
    backgroundPool().waitForDone(5000);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(offMain);
    EXPECT_EQ(backgroundPool().threadPriority(), QThread::LowPriority);
}

}  // namespace
