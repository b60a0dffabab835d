/*
 * Parses http and https URLs with libcurl's URL API into Parts: curl's normal written form is
 * split by hand at the first "/", "?" and "#" after the authority. The other functions work on
 * Parts: same-origin checks, which targets are permitted, and appending a path component.
 */
#include "client/ServiceUrl.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>

#include <curl/curl.h>

#include "client/QueryEncoding.h"
#include "platform/Loopback.h"

namespace orvane::serviceurl {

namespace {

// Lets unique_ptr release a curl URL handle.
struct UrlHandleDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};

// Returns none when curl cannot give the part; otherwise copies curl's string and frees curl's
// copy.
std::optional<std::string> part(CURLU* handle, CURLUPart which, unsigned int flags = 0) {
    char* text = nullptr;
    if (curl_url_get(handle, which, &text, flags) != CURLUE_OK || text == nullptr) {
        return std::nullopt;
    }
    std::string result(text);
    curl_free(text);
    return result;
}

}  // namespace

std::string Parts::text() const {
    std::string result = origin + path;
    if (query) {
        result += '?';
        result += *query;
    }
    if (fragment) {
        result += '#';
        result += *fragment;
    }
    return result;
}

std::optional<Parts> parse(std::string_view text) {
    std::unique_ptr<CURLU, UrlHandleDeleter> handle(curl_url());
    if (!handle) {
        return std::nullopt;
    }
    const std::string input(text);
    // With no flags, curl requires a scheme, so relative text is refused. Empty input is refused
    // before curl sees it.
    if (input.empty() || curl_url_set(handle.get(), CURLUPART_URL, input.c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    auto scheme = part(handle.get(), CURLUPART_SCHEME);
    auto host = part(handle.get(), CURLUPART_HOST);
    auto port = part(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    // The whole URL in curl's normal form; the splitting below works on this string.
    auto written = part(handle.get(), CURLUPART_URL);
    if (!scheme || !host || host->empty() || !port || !written) {
        return std::nullopt;
    }
    // Lower-cased so the scheme checks here and in isPermitted need only lower-case text.
    std::transform(scheme->begin(), scheme->end(), scheme->begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (*scheme != "http" && *scheme != "https") {
        return std::nullopt;
    }
    // The normal form always has "scheme://authority/path", so the path starts at the first "/"
    // after the authority, and "?" and "#" cannot appear before the query and fragment.
    Parts parts;
    parts.scheme = *scheme;
    parts.host = *host;
    parts.port = std::atoi(port->c_str());
    // Searches start after "://", so the slashes of the scheme separator are never taken as the
    // path.
    const auto authority = written->find("://") + 3;
    auto pathStart = written->find('/', authority);
    const auto queryStart = written->find('?', authority);
    const auto fragmentStart = written->find('#', authority);
    const auto pathEnd = std::min(queryStart, fragmentStart);
    if (pathStart == std::string::npos || pathStart > pathEnd) {
        pathStart = pathEnd;
    }
    parts.origin = written->substr(0, pathStart);
    std::string path;
    if (pathStart != std::string::npos) {
        path = written->substr(pathStart, pathEnd - pathStart);
    }
    parts.path = path.empty() ? std::string(1, '/') : std::move(path);
    if (queryStart != std::string::npos && queryStart < fragmentStart) {
        parts.query = written->substr(queryStart + 1, fragmentStart == std::string::npos
                                                          ? std::string::npos
                                                          : fragmentStart - queryStart - 1);
    }
    if (fragmentStart != std::string::npos) {
        parts.fragment = written->substr(fragmentStart + 1);
    }
    return parts;
}

bool isLoopbackHost(std::string_view host) {
    return platform::isLoopbackHost(host);
}

bool isSameOrigin(const Parts& first, const Parts& second) {
    const auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    };
    return first.scheme == second.scheme && first.port == second.port &&
           lower(first.host) == lower(second.host);
}

// Plain http is allowed only when the host is this machine.
bool isPermitted(const Parts& url) {
    return url.scheme == "https" || (url.scheme == "http" && isLoopbackHost(url.host));
}

// Text that does not parse is never permitted.
bool isPermitted(std::string_view url) {
    const auto parts = parse(url);
    return parts && isPermitted(*parts);
}

// Leading slashes of the component and trailing slashes of the path are stripped before one "/" is
// put between them. "/api/" and "/v7" give "/api/v7"; a path of "/" and "v7" give "/v7"; an empty
// component leaves a trailing "/".
Parts appendingPathComponent(Parts url, std::string_view component) {
    while (!component.empty() && component.front() == '/') {
        component.remove_prefix(1);
    }
    while (!url.path.empty() && url.path.back() == '/') {
        url.path.pop_back();
    }
    url.path += '/';
    // The component is encoded with percentEncodePath.
    url.path += percentEncodePath(component);
    return url;
}

}  // namespace orvane::serviceurl
