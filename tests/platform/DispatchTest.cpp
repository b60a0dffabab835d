#include <atomic>
#include <memory>
#include <thread>

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

#include "platform/Dispatch.h"

using orvane::platform::backgroundPool;
using orvane::platform::runInBackground;
using orvane::platform::runOnMain;

namespace {

// Processes events until the flag is set, at most five seconds.
bool waitFor(const std::atomic<bool>& flag) {
    for (int i = 0; i < 500 && !flag; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(flag ? 0 : 10);
    }
    return flag;
}

TEST(Dispatch, RunOnMain_IsQueuedEvenFromTheMainThread) {
    std::atomic<bool> ran{false};
    runOnMain([&] { ran = true; });
    EXPECT_FALSE(ran) << "ran in place instead of being queued";
    EXPECT_TRUE(waitFor(ran));
}

TEST(Dispatch, RunOnMain_FromABackgroundThreadRunsOnTheMainThread) {
    std::atomic<bool> ran{false};
    std::atomic<bool> onMain{false};
    std::thread worker([&] {
        runOnMain([&] {
            onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
            ran = true;
        });
    });
    worker.join();
    EXPECT_TRUE(waitFor(ran));
    EXPECT_TRUE(onMain);
}

TEST(Dispatch, RunOnMain_FromABackgroundThreadEndsWhatItCapturedOnTheMainThread) {
    std::atomic<bool> ran{false};
    std::atomic<bool> ended{false};
    std::atomic<bool> endedOnMain{false};
    std::thread worker([&] {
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
    backgroundPool().waitForDone(5000);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(offMain);
    EXPECT_EQ(backgroundPool().threadPriority(), QThread::LowPriority);
}

}  // namespace
