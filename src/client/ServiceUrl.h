#pragma once

#include <optional>
#include <string>
#include <string_view>

// The addresses the service client may talk to, and the two ways it builds one from another.
namespace orvane::serviceurl {

// An absolute http or https URL in its normal written form, with its parts split at the path.
struct Parts {
    std::string scheme;                   // lower case
    std::string host;                     // as written; IPv6 addresses in brackets
    int port = 0;                         // the scheme's own when none is written
    std::string origin;                   // scheme, "://", authority
    std::string path;                     // at least "/"
    std::optional<std::string> query;     // without "?"
    std::optional<std::string> fragment;  // without "#"

    std::string text() const;
};

// Parses an absolute http or https URL with a host; none for anything else (relative text, other
// schemes, no host, text that is not a URL).
std::optional<Parts> parse(std::string_view text);

// Whether the host is this machine (platform::isLoopbackHost).
bool isLoopbackHost(std::string_view host);

// Same scheme, host (in any case) and port.
bool isSameOrigin(const Parts& first, const Parts& second);

// What the client sends requests to: https anywhere, plain http only to this machine.
bool isPermitted(const Parts& url);
bool isPermitted(std::string_view url);

// Appends a path component with exactly one "/" between the path and the component, whether or
// not either side has one there, percent-encoding what a path does not allow (a base path /api and
// "v7" give /api/v7). Query and fragment stay where they are.
Parts appendingPathComponent(Parts url, std::string_view component);

}  // namespace orvane::serviceurl
