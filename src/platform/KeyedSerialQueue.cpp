/*
 * Keeps, under one mutex, a map from each key to the pieces waiting behind its running piece.
 * run() either adds to an existing line, or makes an empty one and starts the piece. Each started
 * piece ends in next(), which starts the following piece or erases the line. The destructor waits
 * until the map is empty.
 */
#include "platform/KeyedSerialQueue.h"

#include <utility>

#include "platform/Dispatch.h"

namespace orvane::platform {

KeyedSerialQueue::KeyedSerialQueue(BackgroundPool& pool) : m_pool(pool) {}

KeyedSerialQueue::~KeyedSerialQueue() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_lines.empty(); });
}

void KeyedSerialQueue::run(const std::string& key, std::function<void()> work) {
    {
        const std::lock_guard lock(m_mutex);
        const auto [line, made] = m_lines.try_emplace(key);
        if (!made) {
            line->second.push_back(std::move(work));
            return;
        }
    }
    start(key, std::move(work));
}

void KeyedSerialQueue::start(std::string key, std::function<void()> work) {
    runIn(m_pool, [this, key = std::move(key), work = std::move(work)]() mutable {
        work();
        work = nullptr;
        next(key);
    });
}

void KeyedSerialQueue::next(const std::string& key) {
    std::function<void()> following;
    {
        const std::lock_guard lock(m_mutex);
        const auto line = m_lines.find(key);
        // The line is still there because only this erase removes it. An empty deque ends the
        // key's line, and if it was the last line the destructor's wait can end.
        if (line->second.empty()) {
            m_lines.erase(line);
            if (m_lines.empty()) {
                m_idle.notify_all();
            }
            return;
        }
        following = std::move(line->second.front());
        line->second.pop_front();
    }
    start(key, std::move(following));
}

}  // namespace orvane::platform
