#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace orvane::platform {

class BackgroundPool;

// Runs work on a pool in lines, one line per key: the work of one key runs one piece at a time,
// in the order it was queued, while the work of different keys runs side by side as far as the
// pool's threads allow. A key has a line while any of its work waits or runs. Each piece goes to
// the pool on its own, so a long line does not keep a thread from the other keys; what a piece
// captured ends before the next piece of its key starts.
//
// Any thread may queue, also from work the queue runs. The destructor waits until all work given
// to the queue has run (so it must not be called from that work); the pool must outlive the queue.
class KeyedSerialQueue {
public:
    explicit KeyedSerialQueue(BackgroundPool& pool);
    ~KeyedSerialQueue();
    KeyedSerialQueue(const KeyedSerialQueue&) = delete;
    KeyedSerialQueue& operator=(const KeyedSerialQueue&) = delete;

    void run(const std::string& key, std::function<void()> work);

private:
    // Hands a key's next piece to the pool.
    void start(std::string key, std::function<void()> work);
    // After a piece of the key has run: starts the next one, or ends the key's line.
    void next(const std::string& key);

    BackgroundPool& m_pool;
    std::mutex m_mutex;  // guards the fields below
    std::condition_variable m_idle;
    // The work waiting behind each key's running piece.
    std::map<std::string, std::deque<std::function<void()>>> m_lines;
};

}  // namespace orvane::platform
