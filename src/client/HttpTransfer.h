#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Expected.h"

namespace orvane {

// One HTTP exchange as a libcurl easy transfer on the calling thread, which it blocks until the
// reply has arrived or the transfer has failed. Only http and https are spoken, also when
// following redirects; plain http only to this machine; certificates are verified against the
// system's store. Any thread; transfers share nothing.
struct HttpRequest {
    std::string method;  // sent as given ("GET", "POST", "HEADER", ...)
    std::string url;
    // In order; an empty value is sent as a header with no value, not left out.
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::string> body;
    // A transfer fails when connecting, or receiving anything, stalls this long.
    std::chrono::seconds idleTimeout{30};
    // Certificates to trust instead of the system's store (tests with their own authority).
    std::optional<std::filesystem::path> certificateAuthorities;
};

struct HttpReply {
    long status = 0;
    std::string bytes;
};

inline constexpr int kMaximumRedirects = 10;

// The reply of any HTTP status, or a description of why no reply came.
Expected<HttpReply, std::string> performTransfer(HttpRequest request);

}  // namespace orvane
