#include "client/ServiceUrl.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

#include <curl/curl.h>

#include "client/QueryEncoding.h"

namespace orvane::serviceurl {

namespace {

struct UrlHandleDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};

std::optional<std::string> part(CURLU* handle, CURLUPart which) {
    char* text = nullptr;
    if (curl_url_get(handle, which, &text, 0) != CURLUE_OK || text == nullptr) {
        return std::nullopt;
    }
    std::string result(text);
    curl_free(text);
    return result;
}

bool isIpv4Loopback(std::string_view host) {
    std::array<int, 4> octets{};
    std::size_t index = 0;
    std::size_t digits = 0;
    int value = 0;
    for (const char c : host) {
        if (c == '.') {
            if (digits == 0 || index == 3) {
                return false;
            }
            octets[index++] = value;
            value = 0;
            digits = 0;
        } else if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            if (++digits > 3 || value > 255) {
                return false;
            }
        } else {
            return false;
        }
    }
    if (digits == 0 || index != 3) {
        return false;
    }
    octets[3] = value;
    return octets[0] == 127;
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
    if (input.empty() || curl_url_set(handle.get(), CURLUPART_URL, input.c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    auto scheme = part(handle.get(), CURLUPART_SCHEME);
    auto host = part(handle.get(), CURLUPART_HOST);
    auto written = part(handle.get(), CURLUPART_URL);
    if (!scheme || !host || host->empty() || !written) {
        return std::nullopt;
    }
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
    std::string lower(host);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "localhost" || lower == "[::1]" || lower == "::1") {
        return true;
    }
    return isIpv4Loopback(lower);
}

bool isPermitted(const Parts& url) {
    return url.scheme == "https" || (url.scheme == "http" && isLoopbackHost(url.host));
}

bool isPermitted(std::string_view url) {
    const auto parts = parse(url);
    return parts && isPermitted(*parts);
}

Parts appendingPathComponent(Parts url, std::string_view component) {
    while (!component.empty() && component.front() == '/') {
        component.remove_prefix(1);
    }
    while (!url.path.empty() && url.path.back() == '/') {
        url.path.pop_back();
    }
    url.path += '/';
    url.path += percentEncodePath(component);
    return url;
}

}  // namespace orvane::serviceurl
