#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane {

// What a cancelled download fails with.
inline constexpr std::string_view kCancelledDownload = "the download was cancelled";

// Lets whoever asked for downloads stop them all at once (the page that asked is gone): a waiting
// download then never starts and a running one stops. Shared between the one who asked and the
// downloads; any thread. Once cancelled it stays cancelled.
class DownloadCancellation {
public:
    void cancel() {
        std::map<const void*, std::function<void()>> told;
        {
            std::lock_guard lock(m_mutex);
            m_cancelled.store(true);
            told.swap(m_watchers);
        }
        for (auto& [watcher, tell] : told) {
            tell();
        }
    }
    bool isCancelled() const { return m_cancelled.load(); }

    // Has `tell` run once when the cancellation is set, on the thread that sets it (at once when
    // it is set already), so that what waits on it can be dropped then rather than when its turn
    // comes. One per watcher: a later call of the same watcher replaces the earlier one.
    void watch(const void* watcher, std::function<void()> tell) const {
        {
            std::lock_guard lock(m_mutex);
            if (!m_cancelled.load()) {
                m_watchers[watcher] = std::move(tell);
                return;
            }
        }
        tell();
    }

private:
    std::atomic<bool> m_cancelled{false};
    mutable std::mutex m_mutex;
    mutable std::map<const void*, std::function<void()>> m_watchers;
};

}  // namespace orvane
