#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Expected.h"

namespace orvane {

// What a transfer may take before it fails.
struct TransferLimits {
    // Connecting takes this long, or fewer than `minimumRate` bytes a second arrive on average
    // for this long (a stall, or a trickle that would hold the transfer until the deadline).
    std::chrono::seconds idle{30};
    // The whole exchange, redirects included, takes longer than this; none: no overall limit,
    // only the rate rule above and the size limit below.
    std::optional<std::chrono::milliseconds> deadline = std::chrono::milliseconds(30000);
    // A reply's body is longer than this.
    std::uint64_t maximumBytes = std::uint64_t{64} << 20;
    // Bytes a second, averaged over `idle`; at least 1.
    std::uint64_t minimumRate = 1;
};

// Files for pages: larger, and slower to come, than the service's replies. A download slower
// than 4 KiB a second for 30 seconds fails, so that trickling servers cannot hold the few
// transfer slots; one that keeps above that goes on as long as it takes (a large file on a slow
// line), up to the size limit.
inline constexpr TransferLimits kDownloadLimits{std::chrono::seconds(30), std::nullopt,
                                                std::uint64_t{1} << 30, 4096};

// One HTTP exchange as libcurl easy transfers on the calling thread, which it blocks until the
// reply has arrived or the transfer has failed, within its limits. Only http and https are
// spoken, plain http only to this machine, and a redirect never leads from https to plain http.
// Headers whose names begin with "X-App-" (the service session's own fields) go to the first
// address's origin only: once a redirect has led elsewhere they are left out for the rest of the
// chain. Certificates are verified against the system's store. Any thread; transfers share
// nothing.
struct HttpRequest {
    std::string method;  // sent as given ("GET", "POST", "HEADER", ...)
    std::string url;
    // In order; an empty value is sent as a header with no value, not left out.
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::string> body;
    TransferLimits limits;
    // Certificates to trust instead of the system's store (tests with their own authority).
    std::optional<std::filesystem::path> certificateAuthorities;
};

struct HttpReply {
    long status = 0;
    std::string bytes;
};

inline constexpr int kMaximumRedirects = 10;

// Takes the body of the final reply (the one that is not followed as a redirect) as it arrives.
class ReplySink {
public:
    virtual ~ReplySink() = default;
    // The next bytes, with the reply's status and the length the server announced (-1 when it
    // announced none). A text stops the transfer, which fails with it.
    virtual std::optional<std::string> take(long status, std::string_view bytes,
                                            std::int64_t announced) = 0;
    // Asked now and then while the transfer runs; true stops it.
    virtual bool cancelled() const { return false; }
};

// The final reply's status, its body given to the sink; or why no whole reply came.
Expected<long, std::string> performTransfer(HttpRequest request, ReplySink& sink);

// The reply of any HTTP status, or a description of why no reply came.
Expected<HttpReply, std::string> performTransfer(HttpRequest request);

}  // namespace orvane
