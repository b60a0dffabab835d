#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvane::test {

// One request as the stand-in received it.
struct RecordedRequest {
    std::string method;
    std::string path;  // as sent, without the query
    bool hasQuery = false;
    std::string rawQuery;  // as sent, without "?"
    // As sent, in order, empty values included. Over https: as parsed, sorted, no empty values.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The value of a header (names compare without regard to case); none when it was not sent.
    std::optional<std::string> header(std::string_view name) const;
    // The header names in the order they came.
    std::vector<std::string> headerNames() const;
};

// A scripted reply.
struct Reply {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;

    // The service's envelope: {"body":…,"code":…,"message":…,"traces":"","time":now}, and
    // "actions" after them when some are given.
    static Reply envelope(const nlohmann::ordered_json& body, std::int64_t code = 0,
                          std::string message = "ok",
                          const nlohmann::ordered_json& actions = nullptr);
    static Reply json(std::string text, int status = 200);
    static Reply html(std::string text, int status = 200);
    static Reply redirect(std::string location, int status = 302);
};

// A file to serve: with or without a length, in chunks with a pause between them, with an error
// status, cut off after some bytes, or stalled after some bytes (nothing more is sent, and the
// connection stays open until the client leaves or the stand-in stops, at most a minute). The body
// is the content repeated `repeat` times, so a large body (a flood) needs no memory; a repeat of 0
// sends it for ever (without a length), which with small chunks and a pause makes a reply that
// trickles and never ends.
struct FileReply {
    std::string content;
    std::string contentType = "application/octet-stream";
    bool withLength = true;
    std::size_t chunkSize = 16384;
    std::chrono::milliseconds pause{0};
    int status = 200;
    std::optional<std::size_t> breakAfter = std::nullopt;
    std::uint64_t repeat = 1;
    std::optional<std::size_t> stallAfter = std::nullopt;
};

// A reply that never ends and never stalls: one byte every 50 ms, for ever.
FileReply trickleForEver();

// `size` letters, "abc…z" over and over: a body whose every part is told apart from its
// neighbours'.
std::string letters(std::size_t size);

// Bodies around a size limit of `limit` bytes, with and without an announced length: at it, one
// byte over it, and a flood that never ends.
struct LimitCase {
    const char* name;
    FileReply file;
    bool withinLimit;
};
std::vector<LimitCase> repliesAroundALimit(std::size_t limit);

// A small stand-in for the content service on a loopback port: the service's paths under "/v7"
// answer in its envelope ("/portal" names the stand-in itself, "/session" hands out a new session
// id, "/device" an installation key, "/ribbon/library/buttons" one button that loads the demo
// library page "/library", "/document" a help lookup whose "gotoUrl" action opens the stand-in's
// own help page "/help" with the lookup's query, "/user/logout" an empty success), scripted
// replies replace them per path, and files can be served. Every request is recorded.
//
// Starts in its constructor on a port the system picks and serves on threads of its own until
// destroyed or stopped. Any thread may script it and read its record.
class StandIn {
public:
    struct Options {
        std::string host = "127.0.0.1";
        int port = 0;  // 0: a free port
        // Both given: https with this certificate and key.
        std::optional<std::filesystem::path> certificate = std::nullopt;
        std::optional<std::filesystem::path> privateKey = std::nullopt;
    };

    StandIn();
    explicit StandIn(Options options);
    ~StandIn();
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    bool isRunning() const;
    int port() const;
    // "http://127.0.0.1:PORT" (or https).
    std::string origin() const;
    // origin() + "/v7", the service's base address.
    std::string apiBase() const;
    // Stops serving; the port is closed afterwards.
    void stop();

    // Every later request to the path (without query; "/v7/portal") gets this reply.
    void setReply(const std::string& path, Reply reply);
    // The replies in turn; the last one stays.
    void setReplies(const std::string& path, std::vector<Reply> replies);
    void serveFile(const std::string& path, FileReply file);
    // Back to the built-in answer.
    void clearReply(const std::string& path);

    // Requests to the path (without query) wait unanswered until `together` of them wait, which
    // are then answered at once, or until releaseHeld(); none waits longer than a minute.
    // A `together` of 0 waits for releaseHeld() alone.
    void holdRequests(const std::string& path, std::size_t together = 0);
    // Answers the waiting requests of the path and holds no more.
    void releaseHeld(const std::string& path);
    // Waits until at least count requests to the path wait, at most the limit.
    bool waitForHeld(const std::string& path, std::size_t count,
                     std::chrono::milliseconds limit) const;
    // How many times `together` requests to the path were answered at once.
    std::size_t heldGroups(const std::string& path) const;

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsTo(std::string_view path) const;
    void clearRequests();
    // Waits until at least count requests were recorded, at most the limit; false on time-out.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds limit) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// The demo library page the stand-in serves under "/library".
std::string libraryPageHtml();
// The help page the stand-in serves under "/help".
std::string helpPageHtml();

}  // namespace orvane::test
