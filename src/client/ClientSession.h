#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/Client.h"
#include "client/HttpTransfer.h"
#include "client/JsResponse.h"
#include "client/ResponseCache.h"
#include "platform/Json.h"

namespace orvane {

// The HTTP session to the content service: the base address every service path is appended to,
// the service session id, the installation key and clock offset the service hands out, the
// response cache and the table of header fields every request carries.
//
// Any thread may use it. Its fields are kept under one lock; each request takes a copy of the
// header table it wrote and sends that copy, so concurrent requests neither corrupt the table nor
// send each other's values. Requests are libcurl transfers on the calling thread.
class Client::Session {
public:
    using HeaderTable = std::vector<std::pair<std::string, std::string>>;

    struct Options {
        // None: the default address with the path component "v7".
        std::optional<std::string> baseUrl = std::nullopt;
        bool withCache = true;
        // A folder of none: "Orvane.Cache" in the user's documents folder.
        ResponseCache::Settings cache = {};
        // Certificates to trust instead of the system's store (tests with their own authority).
        std::optional<std::filesystem::path> certificateAuthorities = std::nullopt;
        // What each request may take.
        TransferLimits limits = {};
    };

    // The process's session, made on first use with the default options.
    static Session& shared();

    Session();
    explicit Session(Options options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The built-in service address (https, without "v7"), or the address in the environment
    // variable ORVANE_SERVICE_URL when it is an https address or an http address of this machine.
    static std::string defaultUrl();
    // The address a portal text names, with "v7" appended; the default address when the text is
    // absent, not a URL, or neither https nor http to this machine.
    static std::string makeBaseUrl(const std::optional<std::string>& portal);
    // The application's short version, as "X-App-Version" carries it.
    static const std::string& appVersion();
    // The folder the response cache of the default options keeps its files in.
    static std::filesystem::path cacheFolder();

    std::string baseUrl() const;
    void setBaseUrl(std::string url);

    // While it lives, the requests of its thread go to the given base address instead of the
    // session's, which every other thread keeps using (portal discovery asks the built-in service
    // without moving everyone else there before it has an answer).
    class BaseOverride {
    public:
        explicit BaseOverride(std::string baseUrl);
        ~BaseOverride();
        BaseOverride(const BaseOverride&) = delete;
        BaseOverride& operator=(const BaseOverride&) = delete;

    private:
        std::string m_baseUrl;
        const std::string* m_previous;
    };
    // Service clock minus local clock, in whole seconds; negative when the service is behind.
    std::int64_t timeOffset() const;
    void setTimeOffset(std::int64_t seconds);
    // Never sent, never logged.
    std::string appKey() const;
    void setAppKey(std::string key);
    std::string sessionId() const;
    // Stores the id (the empty text for none) and its header "X-App-SessionId".
    void setSessionId(const std::optional<std::string>& value);
    HeaderTable headers() const;
    // None when the cache could not be made; then nothing is cached.
    ResponseCache* cache() const { return m_cache.get(); }

    // Writes the per-request fields ("Accept-Language", "X-App-Version", "X-App-SessionId",
    // "X-App-Platform" and, with an application around the client, "X-App-Source" and
    // "X-App-Parameters") into the table and returns a copy of the whole table.
    HeaderTable requestHeaders();

    // The base address with the path appended; with data, also its query (GET and DELETE).
    std::string url(std::string_view uri) const;
    template <class Data>
    std::string url(std::string_view uri, const std::optional<Data>& data) const {
        return urlWithJson(uri, data ? std::optional(json::write(*data)) : std::nullopt);
    }
    std::string urlWithJson(std::string_view uri,
                            const std::optional<json::OrderedJson>& data) const;

    // The request pipeline: purge the cache, build the address, the body or query and the
    // headers, answer from the cache when it holds the address, otherwise send the request, store
    // the reply under its address until now + expiry seconds and decode it. Blocks the calling
    // thread until then; no answer after a transport failure or a reply that does not decode
    // (both logged).
    template <class Body, class Data>
    std::optional<JsResponse<Body>> request(HttpMethod method, std::string_view uri,
                                            const std::optional<Data>& data, double expiry) {
        const auto bytes =
            send(method, uri, data ? std::optional(json::write(*data)) : std::nullopt, expiry);
        return bytes ? decodeResponse<Body>(*bytes) : std::nullopt;
    }

    // The pipeline up to the reply bytes (from the cache or the network); none after a transport
    // failure.
    std::optional<std::string> send(HttpMethod method, std::string_view uri,
                                    const std::optional<json::OrderedJson>& data, double expiry);

    template <class Body>
    static std::optional<JsResponse<Body>> decodeResponse(std::string_view bytes) {
        const auto parsed = json::parse(bytes);
        if (!parsed) {
            logDecodeFailure("the reply is not JSON");
            return std::nullopt;
        }
        auto answer = json::read<JsResponse<Body>>(*parsed);
        if (!answer) {
            logDecodeFailure("the reply is not an answer of the expected form");
        }
        return answer;
    }

private:
    static void logDecodeFailure(std::string_view description);
    // The base address of this thread's requests.
    std::string requestBase() const;

    const std::unique_ptr<ResponseCache> m_cache;
    const std::optional<std::filesystem::path> m_certificateAuthorities;
    const TransferLimits m_limits;

    mutable std::mutex m_mutex;  // guards the fields below
    std::string m_baseUrl;
    std::int64_t m_timeOffset = 0;
    std::string m_appKey;
    std::string m_sessionId;
    HeaderTable m_headers;
};

template <class Body, class Data>
std::optional<JsResponse<Body>> Client::getResponse(HttpMethod method, std::string_view uri,
                                                    const std::optional<Data>& data,
                                                    double expiry) {
    return m_session.template request<Body>(method, uri, data, expiry);
}

template <class Body>
std::optional<JsResponse<Body>> Client::getResponse(HttpMethod method, std::string_view uri,
                                                    double expiry) {
    return getResponse<Body>(method, uri, std::optional<Empty>(), expiry);
}

template <class Body, class Data>
std::optional<JsResponse<Body>> Client::requestWithRetry(HttpMethod method, std::string_view uri,
                                                         const std::optional<Data>& data,
                                                         double expiry) {
    return getResponseWithRetry<Body>(
        [&] { return getResponse<Body>(method, uri, data, expiry); },
        [&] { return requestWithRetry<Body>(method, uri, data, expiry); });
}

template <class Body>
std::optional<JsResponse<Body>> Client::requestWithRetry(HttpMethod method, std::string_view uri,
                                                         double expiry) {
    return requestWithRetry<Body>(method, uri, std::optional<Empty>(), expiry);
}

}  // namespace orvane
