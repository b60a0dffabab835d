#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "client/DownloadCancellation.h"
#include "client/HttpTransfer.h"
#include "platform/Expected.h"

namespace orvane {

// File downloads for pages: one transfer per call (HttpTransfer.h: the service's scheme rule, no
// step down to plain http on a redirect, certificates verified), on the calling thread. A plain
// GET without the service's headers. Only a complete reply of a 2xx status within the limits
// counts as a download: error statuses, cut-off replies, replies too long or too slow, stalls and
// cancellation fail it.
//
// Any thread may call download(); transfers share nothing but the cancellation flag, which
// cancelAll() sets for good (the application is quitting), and the cancellation each caller may
// give its own transfers.
class DownloadSession {
public:
    struct Options {
        TransferLimits limits = kDownloadLimits;
        // Certificates to trust instead of the system's store (tests with their own authority).
        std::optional<std::filesystem::path> certificateAuthorities = std::nullopt;
    };

    // Takes the next bytes of the body in order; false stops the transfer (the write failed).
    using Sink = std::function<bool(std::string_view bytes)>;
    // Bytes of the body received so far and the length the server announced, -1 when it
    // announced none. Called on the transferring thread after each piece the sink took.
    using Progress = std::function<void(std::int64_t received, std::int64_t expected)>;

    struct Reply {
        long status = 0;
        std::int64_t bytes = 0;
    };

    DownloadSession();
    explicit DownloadSession(Options options);
    DownloadSession(const DownloadSession&) = delete;
    DownloadSession& operator=(const DownloadSession&) = delete;

    // The reply of a 2xx status whose body the sink took whole, or why there is none. A given
    // cancellation, once set, stops the transfer (or keeps it from starting) like cancelAll().
    Expected<Reply, std::string> download(const std::string& url, const Sink& sink,
                                          const Progress& progress,
                                          const DownloadCancellation* cancellation = nullptr) const;

    // Stops every running transfer and fails every later one.
    void cancelAll();
    bool isCancelled() const { return m_cancelled.load(); }

private:
    const Options m_options;
    std::atomic<bool> m_cancelled{false};
};

}  // namespace orvane
