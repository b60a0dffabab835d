#include "client/HttpTransfer.h"

#include <algorithm>
#include <cctype>

#include <curl/curl.h>

#include "client/CurlHandle.h"
#include "client/ServiceUrl.h"

namespace orvane {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kSessionHeaderPrefix = "X-App-";

bool isSessionHeader(std::string_view name) {
    return name.size() >= kSessionHeaderPrefix.size() &&
           std::equal(kSessionHeaderPrefix.begin(), kSessionHeaderPrefix.end(), name.begin(),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

std::string tooLarge(std::uint64_t limit) {
    return "the reply is larger than " + std::to_string(limit) + " bytes";
}

std::string tooSlow(const TransferLimits& limits) {
    return "the transfer was slower than " +
           std::to_string(std::max<std::uint64_t>(1, limits.minimumRate)) + " bytes a second for " +
           std::to_string(limits.idle.count()) + " s";
}

std::string tookTooLong(const TransferLimits& limits) {
    return "the transfer took longer than " + std::to_string(limits.deadline->count()) + " ms";
}

// curl reports the same failure for a connection not made in time, a transfer below the
// minimum rate and the deadline. The deadline it is once the deadline has passed; else below the
// rate when the connection (and its handshake) was made.
bool isTooSlow(CURL* curl) {
    curl_off_t connected = 0;
    return curl_easy_getinfo(curl, CURLINFO_PRETRANSFER_TIME_T, &connected) == CURLE_OK &&
           connected > 0;
}

// Why the address may not be asked, none when it may: the scheme rule, and no step down from
// https to plain http along a chain of redirects.
std::optional<std::string> refusal(const std::optional<serviceurl::Parts>& url, bool afterHttps) {
    if (!url) {
        return "the address is not an http or https URL";
    }
    if (!serviceurl::isPermitted(*url)) {
        return "plain http is only allowed to this machine";
    }
    if (afterHttps && url->scheme != "https") {
        return "a redirect from https to plain http is refused";
    }
    return std::nullopt;
}

// What the curl callbacks of one exchange share with it.
struct Exchange {
    CURL* curl = nullptr;
    ReplySink* sink = nullptr;
    std::uint64_t maximumBytes = 0;
    std::uint64_t received = 0;
    std::optional<std::string> failure;
};

bool isRedirection(CURL* curl, long status) {
    char* location = nullptr;
    return status >= 300 && status < 400 &&
           curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK &&
           location != nullptr;
}

std::size_t receive(char* data, std::size_t size, std::size_t count, void* context) {
    auto& exchange = *static_cast<Exchange*>(context);
    const std::size_t length = size * count;
    exchange.received += length;
    if (exchange.received > exchange.maximumBytes) {
        exchange.failure = tooLarge(exchange.maximumBytes);
        return 0;
    }
    long status = 0;
    curl_easy_getinfo(exchange.curl, CURLINFO_RESPONSE_CODE, &status);
    if (isRedirection(exchange.curl, status)) {
        return length;  // the body of a redirect that is followed: not part of the reply
    }
    curl_off_t announced = -1;
    if (curl_easy_getinfo(exchange.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) !=
        CURLE_OK) {
        announced = -1;
    }
    if (auto refused = exchange.sink->take(status, std::string_view(data, length),
                                           static_cast<std::int64_t>(announced))) {
        exchange.failure = std::move(refused);
        return 0;
    }
    return length;
}

int checkCancelled(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Exchange*>(context)->sink->cancelled() ? 1 : 0;
}

// One exchange without following redirects, within the deadline (none: no overall limit); the
// status, and the address a redirect leads to.
Expected<long, std::string> exchangeOnce(const HttpRequest& request, const serviceurl::Parts& url,
                                         bool withSessionHeaders,
                                         std::optional<Clock::time_point> deadline, ReplySink& sink,
                                         std::optional<std::string>& redirect) {
    CurlEasyHandle handle(curl_easy_init());
    if (!handle) {
        return unexpected(std::string("the transfer could not be set up"));
    }
    CURL* curl = handle.get();
    char errorText[CURL_ERROR_SIZE] = {};
    Exchange exchange;
    exchange.curl = curl;
    exchange.sink = &sink;
    exchange.maximumBytes = request.limits.maximumBytes;

    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (request.certificateAuthorities) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, request.certificateAuthorities->c_str());
    }
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const auto idle = static_cast<long>(request.limits.idle.count());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, idle);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT,
                     static_cast<long>(std::max<std::uint64_t>(1, request.limits.minimumRate)));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, idle);
    if (deadline) {
        // curl measures in whole milliseconds and may give up to one before the time it was
        // given has passed by this clock: it is given one more, so that the deadline has passed
        // whenever curl reports it.
        const auto milliseconds =
            std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count() + 1;
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS,
                         static_cast<long>(std::max<long long>(1, milliseconds)));
    }
    // A length announced beyond the limit fails before the body comes.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(request.limits.maximumBytes));
    if (serviceurl::isLoopbackHost(url.host)) {
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");  // this machine is never behind a proxy
    }

    if (request.method == "GET" && !request.body) {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "POST" || request.body) {
        const std::string body = request.body.value_or(std::string());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    } else {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headers) {
        if (!withSessionHeaders && isSessionHeader(name)) {
            continue;
        }
        // curl leaves out "Name:"; "Name;" sends the header with an empty value.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        headers = curl_slist_append(headers, line.c_str());
    }
    headers = curl_slist_append(headers, "Expect:");
    CurlList headerList(headers);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &receive);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &checkCancelled);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &exchange);

    const CURLcode result = curl_easy_perform(curl);
    if (exchange.failure) {
        return unexpected(*exchange.failure);
    }
    if (result == CURLE_FILESIZE_EXCEEDED) {
        return unexpected(tooLarge(request.limits.maximumBytes));
    }
    if (result == CURLE_OPERATION_TIMEDOUT && deadline && Clock::now() >= *deadline) {
        return unexpected(tookTooLong(request.limits));
    }
    if (result == CURLE_OPERATION_TIMEDOUT && isTooSlow(curl)) {
        return unexpected(tooSlow(request.limits));
    }
    if (result != CURLE_OK) {
        return unexpected(
            std::string(errorText[0] != '\0' ? errorText : curl_easy_strerror(result)));
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    char* location = nullptr;
    if (isRedirection(curl, status) &&
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK) {
        redirect = std::string(location);
    }
    return status;
}

// Collects the whole body.
class CollectingSink final : public ReplySink {
public:
    std::optional<std::string> take(long, std::string_view bytes, std::int64_t) override {
        m_bytes.append(bytes);
        return std::nullopt;
    }
    std::string& bytes() { return m_bytes; }

private:
    std::string m_bytes;
};

}  // namespace

Expected<long, std::string> performTransfer(HttpRequest request, ReplySink& sink) {
    initialiseCurl();
    std::optional<Clock::time_point> deadline;
    if (request.limits.deadline) {
        deadline = Clock::now() + *request.limits.deadline;
    }
    const auto first = serviceurl::parse(request.url);
    bool withSessionHeaders = true;
    bool afterHttps = false;
    for (int redirects = 0;; ++redirects) {
        const auto url = serviceurl::parse(request.url);
        if (const auto refused = refusal(url, afterHttps)) {
            return unexpected(*refused);
        }
        withSessionHeaders = withSessionHeaders && serviceurl::isSameOrigin(*first, *url);
        afterHttps = afterHttps || url->scheme == "https";
        if (deadline && Clock::now() >= *deadline) {
            return unexpected(tookTooLong(request.limits));
        }
        std::optional<std::string> redirect;
        auto status = exchangeOnce(request, *url, withSessionHeaders, deadline, sink, redirect);
        if (!status || !redirect) {
            return status;
        }
        if (redirects == kMaximumRedirects) {
            return unexpected(std::string("too many redirects"));
        }
        // What browsers do: 303 turns every method but HEAD into GET, and 301 and 302 turn a
        // POST into GET; 307 and 308 keep the method and the body.
        if ((status.value() == 303 && request.method != "HEAD") ||
            ((status.value() == 301 || status.value() == 302) && request.method == "POST")) {
            request.method = "GET";
            request.body.reset();
        }
        request.url = *redirect;
    }
}

Expected<HttpReply, std::string> performTransfer(HttpRequest request) {
    CollectingSink sink;
    const auto status = performTransfer(std::move(request), sink);
    if (!status) {
        return unexpected(status.error());
    }
    return HttpReply{status.value(), std::move(sink.bytes())};
}

}  // namespace orvane
