#pragma once

#include <atomic>
#include <string_view>

namespace orvane {

// What a cancelled download fails with.
inline constexpr std::string_view kCancelledDownload = "the download was cancelled";

// Lets whoever asked for downloads stop them all at once (the page that asked is gone): a waiting
// download then never starts and a running one stops. Shared between the one who asked and the
// downloads; any thread. Once cancelled it stays cancelled.
class DownloadCancellation {
public:
    void cancel() { m_cancelled.store(true); }
    bool isCancelled() const { return m_cancelled.load(); }

private:
    std::atomic<bool> m_cancelled{false};
};

}  // namespace orvane
