#include <atomic>
#include <mutex>
#include <numeric>
#include <semaphore>
#include <vector>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QThread>

#include "platform/Dispatch.h"
#include "platform/SerialBackgroundQueue.h"

namespace orvane::platform {
namespace {

// The first piece of work holds the line until everything is queued, so the rest waits behind
// it; with the pool's other threads free, anything not kept in line would overtake it.
TEST(SerialBackgroundQueue, RunsItsWorkInOrderOneAtATimeOffTheMainThread) {
    constexpr int kCount = 40;
    SerialBackgroundQueue queue;
    std::binary_semaphore firstMayEnd{0};
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    std::atomic<bool> allOffMain{true};
    for (int i = 0; i < kCount; ++i) {
        queue.run([&, i] {
            const int now = ++running;
            int most = mostAtOnce.load();
            while (now > most && !mostAtOnce.compare_exchange_weak(most, now)) {
            }
            if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
                allOffMain = false;
            }
            if (i == 0) {
                firstMayEnd.acquire();
            }
            {
                const std::lock_guard lock(mutex);
                order.push_back(i);
            }
            --running;
        });
    }
    firstMayEnd.release();
    // Also the drain's last look at the queue is over before the queue ends.
    backgroundPool().waitForDone();

    std::vector<int> expected(kCount);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(mostAtOnce.load(), 1);
    EXPECT_TRUE(allOffMain);
}

}  // namespace
}  // namespace orvane::platform
