/*
 * Holds the HTTP session that every client request goes through. It picks the base address from
 * the environment, a portal or the built-in address, always with a version path component. It
 * keeps the app key, session id, time offset and header table under one mutex. send builds the
 * URL, writes the data as query text for GET and DELETE or as a JSON body otherwise, and fills in
 * the current headers. It answers from the response cache when the URL is found there and stores
 * fresh replies for the given expiry. A thread-local BaseOverride lets one scope send to another
 * base without changing the shared one.
 */
#include "client/ClientSession.h"

#include <chrono>
#include <cstdlib>
#include <mutex>

#include "client/ApplicationContext.h"
#include "client/HttpTransfer.h"
#include "client/QueryEncoding.h"
#include "client/RequestHeaders.h"
#include "client/ServiceUrl.h"
#include "platform/Log.h"
#include "platform/StandardPaths.h"

namespace orvane {

namespace {

constexpr const char* kBuiltInUrl = "https://api.orvane.app";
constexpr const char* kLogFile = "Client+Session";
constexpr const char* kLogFunction = "request(method:uri:data:expiry:of:completionHandler:)";

// The base address of a BaseOverride in force on this thread.
thread_local const std::string* t_baseOverride = nullptr;

// Replaces the value of the first header whose name matches exactly (case-sensitive), otherwise
// appends it, so setting a header again never duplicates it and the table keeps its order.
void setHeader(Client::Session::HeaderTable& table, std::string_view name, std::string value) {
    for (auto& [existing, current] : table) {
        if (existing == name) {
            current = std::move(value);
            return;
        }
    }
    table.emplace_back(std::string(name), std::move(value));
}

// Says why a configured service address is not used, once for each value (the address is read
// again at every start of the service client): the user would otherwise see only that the
// built-in service cannot be reached.
void reportRefusedServiceUrl(const std::string& configured, const char* reason) {
    // Shared by all threads, it remembers only the last value reported, so alternating between two
    // refused values reports each change again.
    static std::mutex mutex;
    static std::string reported;
    {
        std::lock_guard lock(mutex);
        if (reported == configured) {
            return;
        }
        reported = configured;
    }
    // On the terminal a sentence for the user, not a log line.
    platform::logAndTell(ORVANE_LOG_ORIGIN,
                         "ORVANE_SERVICE_URL \"" + platform::payloadExcerpt(configured, 256) +
                             "\" is refused: " + reason + "; the built-in address " + kBuiltInUrl +
                             " is used");
}

std::string withVersionComponent(const serviceurl::Parts& url) {
    // Every base address passes through here, whether configured, portal or built-in, so request
    // paths always sit below the v7 component.
    return serviceurl::appendingPathComponent(url, "v7").text();
}

ResponseCache::Settings cacheSettings(ResponseCache::Settings settings) {
    if (!settings.folder) {
        // Without a documents folder the cache keeps its files in its own default place.
        std::error_code error;
        const auto documents = platform::documentsDirectory();
        platform::makeFolders(documents);
        // The result of makeFolders is not checked; this is_directory test decides, and on failure
        // the folder stays unset.
        if (std::filesystem::is_directory(documents, error)) {
            settings.folder = documents / "Orvane.Cache";
        }
    }
    return settings;
}

// The cache in the folder given, or in its default place ("Orvane.Cache" in the documents
// folder). Where the default place cannot be had privately (the documents folder one others may
// change, something else in the cache's place), the session works without one, and the log says
// why once.
std::unique_ptr<ResponseCache> makeCache(ResponseCache::Settings given) {
    // Recorded before the settings are filled in, so a refusal is logged only when no folder was
    // given, not when a caller named one.
    const bool chosen = given.folder.has_value();
    platform::FolderRefusal refusal;
    auto cache = ResponseCache::create(cacheSettings(std::move(given)), &refusal);
    if (!cache && !chosen) {
        ORVANE_LOG_ERROR("work without a response cache: no private folder for it (" +
                         refusal.text() + ")");
    }
    return cache;
}

}  // namespace

Client::Session& Client::Session::shared() {
    static Session session;
    return session;
}

Client::Session::Session() : Session(Options{}) {}

// Without a base in the options, the environment or built-in address is used and never a portal; a
// portal comes later through setBaseUrl.
Client::Session::Session(Options options)
    : m_cache(options.withCache ? makeCache(std::move(options.cache)) : nullptr),
      m_certificateAuthorities(std::move(options.certificateAuthorities)),
      m_limits(options.limits),
      m_baseUrl(options.baseUrl ? *options.baseUrl : makeBaseUrl(std::nullopt)) {
    // The per-request headers (language, version, session id, platform, tracking) are added to
    // this table later by requestHeaders.
    m_headers = {
        {"Accept", "application/json"},
        {"Content-Type", "application/json; charset=utf-8"},
        {"User-Agent", ""},
    };
}

Client::Session::~Session() = default;

std::filesystem::path Client::Session::cacheFolder() {
    const auto settings = cacheSettings({});
    // Mirrors cacheSettings: it gives the documents subfolder when that exists, otherwise the
    // caches directory joined with the settings' own name.
    return settings.folder ? *settings.folder : platform::cachesDirectory() / settings.name;
}

std::string Client::Session::defaultUrl() {
    if (const char* configured = std::getenv("ORVANE_SERVICE_URL");
        configured != nullptr && configured[0] != '\0') {
        const auto parts = serviceurl::parse(configured);
        if (parts && serviceurl::isPermitted(*parts)) {
            return parts->text();
        }
        // Text that parses but is not permitted, such as plain http to a remote host, gets the
        // first reason; text that does not parse gets the second.
        reportRefusedServiceUrl(configured,
                                parts ? "plain http is taken only to this machine (127.0.0.0/8, "
                                        "::1, localhost); use https for any other host"
                                      : "it is not an http or https address with a host");
    }
    return serviceurl::parse(kBuiltInUrl)->text();
}

std::string Client::Session::makeBaseUrl(const std::optional<std::string>& portal) {
    // A portal that does not parse or is not permitted is passed over silently, and the default
    // address is used instead.
    if (portal) {
        if (const auto parts = serviceurl::parse(*portal);
            parts && serviceurl::isPermitted(*parts)) {
            return withVersionComponent(*parts);
        }
    }
    return withVersionComponent(*serviceurl::parse(defaultUrl()));
}

const std::string& Client::Session::appVersion() {
    return applicationVersion();
}

std::string Client::Session::baseUrl() const {
    std::lock_guard lock(m_mutex);
    return m_baseUrl;
}

void Client::Session::setBaseUrl(std::string url) {
    std::lock_guard lock(m_mutex);
    m_baseUrl = std::move(url);
}

Client::Session::BaseOverride::BaseOverride(std::string baseUrl)
    : m_baseUrl(std::move(baseUrl)), m_previous(t_baseOverride) {
    t_baseOverride = &m_baseUrl;
}

Client::Session::BaseOverride::~BaseOverride() {
    t_baseOverride = m_previous;
}

std::string Client::Session::requestBase() const {
    // The override is read without the lock because it is thread-local; only the shared base needs
    // the mutex.
    return t_baseOverride ? *t_baseOverride : baseUrl();
}

std::int64_t Client::Session::timeOffset() const {
    std::lock_guard lock(m_mutex);
    return m_timeOffset;
}

void Client::Session::setTimeOffset(std::int64_t seconds) {
    std::lock_guard lock(m_mutex);
    m_timeOffset = seconds;
}

std::string Client::Session::appKey() const {
    std::lock_guard lock(m_mutex);
    return m_appKey;
}

void Client::Session::setAppKey(std::string key) {
    std::lock_guard lock(m_mutex);
    m_appKey = std::move(key);
}

std::string Client::Session::sessionId() const {
    std::lock_guard lock(m_mutex);
    return m_sessionId;
}

void Client::Session::setSessionId(const std::optional<std::string>& value) {
    std::lock_guard lock(m_mutex);
    // The header changes under the same lock as the id, so headers() never returns the new id with
    // the old header.
    m_sessionId = value.value_or(std::string());
    setHeader(m_headers, "X-App-SessionId", m_sessionId);
}

Client::Session::HeaderTable Client::Session::headers() const {
    std::lock_guard lock(m_mutex);
    return m_headers;
}

Client::Session::HeaderTable Client::Session::requestHeaders() {
    // Worked out before taking the lock: the platform text may run a host script.
    auto language = acceptLanguage();
    auto platform = platformName();
    std::optional<std::pair<std::string, std::string>> tracking;
    if (const auto context = applicationContext()) {
        const auto& track = context->trackManager();
        // Tracking headers are set only while an application context exists, but they stay in the
        // table and go with later requests even without one.
        tracking.emplace(track.campaignSource, track.toString());
    }

    std::lock_guard lock(m_mutex);
    setHeader(m_headers, "Accept-Language", std::move(language));
    setHeader(m_headers, "X-App-Version", appVersion());
    setHeader(m_headers, "X-App-SessionId", m_sessionId);
    setHeader(m_headers, "X-App-Platform", std::move(platform));
    if (tracking) {
        setHeader(m_headers, "X-App-Source", std::move(tracking->first));
        setHeader(m_headers, "X-App-Parameters", std::move(tracking->second));
    }
    // The values are written into the session's own table, so they stay set for callers of
    // headers(), not only for this request.
    return m_headers;
}

std::string Client::Session::url(std::string_view uri) const {
    const auto written = requestBase();
    const auto base = serviceurl::parse(written);
    if (!base) {
        return written;  // not reached: every base address is an absolute URL
    }
    return serviceurl::appendingPathComponent(*base, uri).text();
}

std::string Client::Session::urlWithJson(std::string_view uri,
                                         const std::optional<json::OrderedJson>& data) const {
    auto address = serviceurl::parse(url(uri));
    if (!address || !data) {
        // With no data, or with an address that does not parse, the plain URL is returned.
        return url(uri);
    }
    // The data's JSON text read back as plain JSON, whose objects are sorted by member name.
    std::optional<json::Json> value;
    try {
        // Because objects are sorted, equal data always gives the same URL, and send uses that URL
        // as its cache key.
        value = json::parse(data->dump());
    } catch (const json::Json::exception&) {
        // If the dump or the parse fails, the request goes without a query instead of failing.
        return address->text();
    }
    const auto query = value ? queryText(*value) : std::nullopt;
    if (!query) {
        return address->text();
    }
    // An existing query is kept and the data's query follows it after an '&'; an empty data query
    // adds nothing.
    if (address->query && !address->query->empty()) {
        if (!query->empty()) {
            *address->query += '&';
            *address->query += *query;
        }
    } else {
        address->query = *query;
    }
    return address->text();
}

std::optional<std::string> Client::Session::send(HttpMethod method, std::string_view uri,
                                                 const std::optional<json::OrderedJson>& data,
                                                 double expiry) {
    if (m_cache) {
        // Expired entries are cleared before every request, whether or not this request is later
        // found in the cache.
        m_cache->removeExpired();
    }

    HttpRequest request;
    request.method = std::string(rawValue(method));
    request.url = url(uri);
    request.certificateAuthorities = m_certificateAuthorities;
    request.limits = m_limits;
    if (data) {
        // The comparison is made against the method's raw text, the uppercase names listed in
        // EnumText.
        if (request.method == "GET" || request.method == "DELETE") {
            request.url = urlWithJson(uri, data);
        } else {
            try {
                request.body = data->dump();
            } catch (const json::OrderedJson::exception&) {
                // Data that cannot be written as JSON: the request goes without a body.
            }
        }
    }
    // Headers are gathered for each request, so it carries the session id and language in force at
    // that moment.
    request.headers = requestHeaders();

    // The key is the final URL alone; a request body is no part of it.
    const std::string key = request.url;
    if (m_cache) {
        // A cached reply skips the transfer entirely, together with its failure logging and the
        // storing below.
        if (auto cached = m_cache->lookup(key)) {
            return cached;
        }
    }

    auto reply = performTransfer(std::move(request));
    if (!reply) {
        platform::log(platform::LogLevel::Error, {kLogFile, kLogFunction, __LINE__},
                      platform::formatErrorMessage(
                          "fail to " + std::string(caseName(method)) + " " + std::string(uri),
                          reply.error()));
        // The log names the method by its lowercase case name and the uri as given, not the full
        // URL.
        return std::nullopt;
    }
    auto& bytes = reply.value().bytes;
    if (m_cache) {
        // The expiry is in seconds and may be fractional: 1.5 keeps the entry one and a half
        // seconds past the cache's now, and 0 gives it no lifetime.
        const auto until =
            m_cache->now() + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                 std::chrono::duration<double>(expiry));
        m_cache->store(key, bytes, until);
    }
    return std::move(bytes);
}

void Client::Session::logDecodeFailure(std::string_view description) {
    // It uses the same file and function labels as send, so decode failures appear under the same
    // origin as transfer failures.
    platform::log(platform::LogLevel::Error, {kLogFile, kLogFunction, __LINE__},
                  platform::formatErrorMessage("fail to decode response", description));
}

}  // namespace orvane
