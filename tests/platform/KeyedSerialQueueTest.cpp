#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <numeric>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Dispatch.h"
#include "platform/KeyedSerialQueue.h"

namespace orvane::platform {
namespace {

using namespace std::chrono_literals;

// Only keeps a broken queue from hanging the test: a working one never waits this long.
constexpr auto kHangGuard = 60s;

// Its own pool, with room for every key of a test at once.
struct Fixture {
    Fixture() { pool.setMaxThreadCount(4); }
    ~Fixture() { pool.waitForDone(); }
    BackgroundPool pool;
};

// What the work of one key saw: the order it ran in and how many of its pieces ran at once.
struct Line {
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};

    void enter() {
        const int now = ++running;
        int most = mostAtOnce.load();
        while (now > most && !mostAtOnce.compare_exchange_weak(most, now)) {
        }
    }
    void leave(int piece) {
        {
            const std::lock_guard lock(mutex);
            order.push_back(piece);
        }
        --running;
    }
};

std::vector<int> upTo(int count) {
    std::vector<int> numbers(static_cast<std::size_t>(count));
    std::iota(numbers.begin(), numbers.end(), 0);
    return numbers;
}

// The first piece of each key holds its line until everything is queued, so the rest of every
// line waits behind it while the pool has threads free to overtake it.
TEST(KeyedSerialQueue, TheWorkOfOneKeyRunsInOrderAndNeverTwoPiecesAtOnce) {
    constexpr int kPieces = 30;
    const std::vector<std::string> keys{"a", "b", "c"};
    Fixture fixture;
    std::map<std::string, Line> lines;
    for (const auto& key : keys) {
        lines[key];
    }
    std::counting_semaphore<> firstsMayEnd{0};
    {
        KeyedSerialQueue queue(fixture.pool);
        for (int piece = 0; piece < kPieces; ++piece) {
            for (const auto& key : keys) {
                queue.run(key, [&line = lines[key], &firstsMayEnd, piece] {
                    line.enter();
                    if (piece == 0) {
                        firstsMayEnd.acquire();
                    }
                    line.leave(piece);
                });
            }
        }
        firstsMayEnd.release(static_cast<std::ptrdiff_t>(keys.size()));
    }
    for (const auto& key : keys) {
        SCOPED_TRACE(key);
        auto& line = lines[key];
        EXPECT_EQ(line.order, upTo(kPieces));
        EXPECT_EQ(line.mostAtOnce.load(), 1);
    }
}

// Each key's first piece waits until the others' have started: only lines that run side by side
// all get there.
TEST(KeyedSerialQueue, TheWorkOfDifferentKeysRunsAtTheSameTime) {
    const std::vector<std::string> keys{"a", "b", "c"};
    Fixture fixture;
    std::mutex mutex;
    std::condition_variable arrival;
    std::size_t arrived = 0;
    std::atomic<std::size_t> metTheOthers{0};
    {
        KeyedSerialQueue queue(fixture.pool);
        for (const auto& key : keys) {
            queue.run(key, [&] {
                std::unique_lock lock(mutex);
                ++arrived;
                arrival.notify_all();
                if (arrival.wait_for(lock, kHangGuard, [&] { return arrived == keys.size(); })) {
                    ++metTheOthers;
                }
            });
        }
    }
    EXPECT_EQ(metTheOthers.load(), keys.size());
}

TEST(KeyedSerialQueue, AKeyWhoseLineEndedRunsAgain) {
    Fixture fixture;
    KeyedSerialQueue queue(fixture.pool);
    std::atomic<int> ran{0};
    queue.run("a", [&] { ++ran; });
    fixture.pool.waitForDone();
    ASSERT_EQ(ran.load(), 1);
    queue.run("a", [&] { ++ran; });
    fixture.pool.waitForDone();
    EXPECT_EQ(ran.load(), 2);
}

// Queued by a piece of the same key while it runs: behind it, never in its place.
TEST(KeyedSerialQueue, WorkQueuedByRunningWorkOfItsKeyRunsAfterIt) {
    Fixture fixture;
    std::mutex mutex;
    std::vector<std::string> order;
    const auto note = [&](std::string what) {
        const std::lock_guard lock(mutex);
        order.push_back(std::move(what));
    };
    {
        KeyedSerialQueue queue(fixture.pool);
        queue.run("a", [&] {
            queue.run("a", [&] { note("queued from inside"); });
            note("first");
        });
    }
    EXPECT_EQ(order, (std::vector<std::string>{"first", "queued from inside"}));
}

// The first piece waits for another thread, which may let it go before or after the queue's end
// begins; either way, all work has run when the destructor returns.
TEST(KeyedSerialQueue, DestroyingTheQueueWaitsForItsWork) {
    Fixture fixture;
    std::binary_semaphore mayGoOn{0};
    std::atomic<int> ran{0};
    std::jthread releaser;
    {
        KeyedSerialQueue queue(fixture.pool);
        queue.run("a", [&] {
            mayGoOn.acquire();
            ++ran;
        });
        queue.run("a", [&] { ++ran; });
        queue.run("b", [&] { ++ran; });
        releaser = std::jthread([&] { mayGoOn.release(); });
    }
    EXPECT_EQ(ran.load(), 3);
    releaser.join();
}

}  // namespace
}  // namespace orvane::platform
