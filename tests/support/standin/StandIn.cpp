#include "support/standin/StandIn.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>

#include <httplib.h>

namespace orvane::test {

namespace {

// The request line and headers of the request being served on this thread, exactly as they came.
thread_local std::string t_rawHead;

// Byte-wise, case-insensitive comparison, as HTTP header names compare; going through unsigned
// char keeps tolower defined for bytes above 127.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Restarts the poll when a signal interrupts it; true only when poll reports the socket ready,
// false on a timeout or an error.
bool waitForSocket(int socket, short events, int milliseconds) {
    pollfd entry{socket, events, 0};
    int result = 0;
    do {
        result = ::poll(&entry, 1, milliseconds);
    } while (result < 0 && errno == EINTR);
    return result > 0;
}

// Leaves ip and port untouched when the address can't be read; an address family other than IPv4
// or IPv6 gives an empty ip and leaves the port as it was.
void socketAddress(int socket, bool peer, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    const int result = peer ? ::getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length)
                            : ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    if (result != 0) {
        return;
    }
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
        ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        port = ntohs(v4->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        port = ntohs(v6->sin6_port);
    }
    ip = text;
}

// A socket stream that keeps what it reads, so that the request head can be recorded as sent
// (the parsed form drops headers with empty values).
class RecordingStream final : public httplib::Stream {
public:
    // The timeout bounds each wait for the socket to become readable or writable, not a whole
    // request.
    RecordingStream(socket_t socket, int timeoutMilliseconds)
        : m_socket(socket), m_timeout(timeoutMilliseconds) {}

    bool is_readable() const override { return waitForSocket(m_socket, POLLIN, m_timeout); }
    bool is_writable() const override { return waitForSocket(m_socket, POLLOUT, m_timeout); }

    // Every received byte is also appended to m_raw; returns -1 when nothing arrives within the
    // timeout, 0 when the client closed the connection.
    ssize_t read(char* ptr, size_t size) override {
        if (!is_readable()) {
            return -1;
        }
        ssize_t count = 0;
        do {
            count = ::recv(m_socket, ptr, size, 0);
        } while (count < 0 && errno == EINTR);
        if (count > 0) {
            m_raw.append(ptr, static_cast<std::size_t>(count));
        }
        return count;
    }

    using httplib::Stream::write;
    // MSG_NOSIGNAL turns a write to a client that has gone into an error return rather than a
    // SIGPIPE that would end the test program.
    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) {
            return -1;
        }
        ssize_t count = 0;
        do {
            count = ::send(m_socket, ptr, size, MSG_NOSIGNAL);
        } while (count < 0 && errno == EINTR);
        return count;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        socketAddress(m_socket, true, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        socketAddress(m_socket, false, ip, port);
    }
    socket_t socket() const override { return m_socket; }

    // Returns everything read since the last call and starts the record empty again.
    std::string takeRaw() { return std::exchange(m_raw, std::string()); }

private:
    socket_t m_socket;
    int m_timeout;
    std::string m_raw;
};

class RecordingServer final : public httplib::Server {
public:
    explicit RecordingServer(const std::atomic<bool>& stopping) : m_stopping(stopping) {}

private:
    // On the last allowed request process_request is told to close the connection.
    static constexpr int kRequestsPerConnection = 100;

    // Waits for the next request on a kept-alive connection, giving up when the stand-in stops.
    bool nextRequestArrives(socket_t socket) const {
        // Forty slices of 50 ms wait up to about two seconds for the next request, checking
        // between slices so that stop() is not held up by an idle kept-alive connection.
        for (int slice = 0; slice < 40 && !m_stopping; ++slice) {
            if (waitForSocket(socket, POLLIN, 50)) {
                return true;
            }
        }
        return false;
    }

    // Replaces httplib's per-connection loop so that each request's raw head can be captured. The
    // callback runs once httplib has parsed the head, before the handler, so what the stream has
    // read by then starts with that request's head; recordOf cuts it at the blank line, dropping
    // any body bytes read along with it.
    bool process_and_close_socket(socket_t socket) override {
        // Long enough for a client that reads a flood slowly (under a sanitizer, on a busy
        // machine).
        RecordingStream stream(socket, 60000);
        for (int served = 0; served < kRequestsPerConnection; ++served) {
            if (!nextRequestArrives(socket)) {
                break;
            }
            // Drops bytes left over from the previous request, such as its body, so the next
            // record starts at the new request line.
            stream.takeRaw();
            bool closed = false;
            const bool handled =
                process_request(stream, served + 1 == kRequestsPerConnection, closed,
                                [&stream](httplib::Request&) { t_rawHead = stream.takeRaw(); });
            // Cleared after every request so that no later request served on this worker thread
            // can pick up this head.
            t_rawHead.clear();
            if (!handled || closed) {
                break;
            }
        }
        ::shutdown(socket, SHUT_RDWR);
        ::close(socket);
        return true;
    }

    const std::atomic<bool>& m_stopping;
};

// Strips only spaces and tabs from the front but any whitespace from the back: " text/html \t"
// becomes "text/html".
std::string trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

// Drops a fragment and splits at the first '?': "/a?x=1#top" gives path "/a", hasQuery true and
// rawQuery "x=1"; "/a?" gives hasQuery with an empty rawQuery, which tells it apart from "/a".
void setTarget(RecordedRequest& record, std::string_view target) {
    target = target.substr(0, target.find('#'));
    const auto question = target.find('?');
    record.path = std::string(target.substr(0, question));
    if (question != std::string_view::npos) {
        record.hasQuery = true;
        record.rawQuery = std::string(target.substr(question + 1));
    }
}

// Without a raw head, as over HTTPS, it takes httplib's parsed method, target and headers, leaving
// out the four address entries httplib adds on its own. With one, headers keep the order, spelling
// and empty values they were sent with.
RecordedRequest recordOf(const httplib::Request& request, const std::string& rawHead) {
    RecordedRequest record;
    record.body = request.body;
    if (rawHead.empty()) {
        record.method = request.method;
        setTarget(record, request.target);
        for (const auto& [name, value] : request.headers) {
            if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" &&
                name != "LOCAL_PORT") {
                record.headers.emplace_back(name, value);
            }
        }
        return record;
    }
    std::string_view head(rawHead);
    head = head.substr(0, head.find("\r\n\r\n"));
    bool first = true;
    while (!head.empty()) {
        const auto end = head.find("\r\n");
        const auto line = head.substr(0, end);
        // A final line with no CRLF after it ends the loop once it has been read.
        head = end == std::string_view::npos ? std::string_view() : head.substr(end + 2);
        if (first) {
            first = false;
            // "GET /v7/portal?x=1 HTTP/1.1" gives method "GET" and target "/v7/portal?x=1"; with
            // no second space the length wraps around to a huge value and substr takes the rest of
            // the line.
            const auto space = line.find(' ');
            const auto secondSpace = line.find(' ', space + 1);
            record.method = std::string(line.substr(0, space));
            setTarget(record, line.substr(space + 1, secondSpace - space - 1));
            continue;
        }
        // Lines without a colon are skipped; the name is kept as sent and only the value is
        // trimmed.
        const auto colon = line.find(':');
        if (colon != std::string_view::npos) {
            record.headers.emplace_back(std::string(line.substr(0, colon)),
                                        trimmed(line.substr(colon + 1)));
        }
    }
    return record;
}

}  // namespace

// Returns the first match in arrival order; a header sent with an empty value gives an empty
// string, not nullopt.
std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (sameName(key, name)) {
            return value;
        }
    }
    return std::nullopt;
}

// Names in arrival order, duplicates kept.
std::vector<std::string> RecordedRequest::headerNames() const {
    std::vector<std::string> names;
    for (const auto& [key, value] : headers) {
        names.push_back(key);
    }
    return names;
}

FileReply trickleForEver() {
    return FileReply{.content = "ab",
                     .withLength = false,
                     .chunkSize = 1,
                     .pause = std::chrono::milliseconds(50),
                     .repeat = 0};
}

// Cycles through the alphabet: size 28 gives "abcdefghijklmnopqrstuvwxyzab".
std::string letters(std::size_t size) {
    std::string text;
    text.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        text += static_cast<char>('a' + i % 26);
    }
    return text;
}

// Exactly the limit and one byte over, each once with a Content-Length and once chunked in
// 100-byte pieces, plus an endless chunked flood of 16384 letters; the third value is true only
// for the two cases at the limit.
std::vector<LimitCase> repliesAroundALimit(std::size_t limit) {
    return {
        {"the limit, with a length", FileReply{letters(limit)}, true},
        {"one byte over, with a length", FileReply{letters(limit + 1)}, false},
        {"the limit, without a length",
         FileReply{.content = letters(limit), .withLength = false, .chunkSize = 100}, true},
        {"one byte over, without a length",
         FileReply{.content = letters(limit + 1), .withLength = false, .chunkSize = 100}, false},
        {"a flood that never ends",
         FileReply{.content = letters(16384), .withLength = false, .repeat = 0}, false},
    };
}

// ordered_json keeps the keys in the order written; time is the current Unix time in seconds, and
// actions is added only when it is not null.
Reply Reply::envelope(const nlohmann::ordered_json& body, std::int64_t code, std::string message,
                      const nlohmann::ordered_json& actions) {
    nlohmann::ordered_json answer{{"body", body},
                                  {"code", code},
                                  {"message", std::move(message)},
                                  {"traces", ""},
                                  {"time", static_cast<std::int64_t>(std::time(nullptr))}};
    if (!actions.is_null()) {
        answer["actions"] = actions;
    }
    return json(answer.dump());
}

Reply Reply::json(std::string text, int status) {
    return Reply{status, "application/json", std::move(text), {}};
}

Reply Reply::html(std::string text, int status) {
    return Reply{status, "text/html; charset=utf-8", std::move(text), {}};
}

// An empty body; the target travels only in the Location header.
Reply Reply::redirect(std::string location, int status) {
    return Reply{status, "text/plain", "", {{"Location", std::move(location)}}};
}

// Owned through a shared_ptr by StandIn, while the request handler holds a raw pointer to it. The
// mutex guards requests, replies, files, sessions and holds; stopping is atomic but is also set
// under the mutex so that a waiter cannot miss it between checking and sleeping.
struct StandIn::State {
    Options options;
    std::string scheme;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = -1;
    std::atomic<bool> stopping{false};

    mutable std::mutex mutex;
    mutable std::condition_variable recorded;
    std::vector<RecordedRequest> requests;
    std::map<std::string, std::deque<Reply>> replies;
    std::map<std::string, FileReply> files;
    int sessions = 0;

    // Requests held back per path.
    struct Hold {
        // active: requests to the path are held; together: group size that lets them through, 0
        // meaning only releaseHeld or stop frees them; waiting: requests held now; groups: groups
        // let through by size.
        bool active = false;
        std::size_t together = 0;
        std::size_t waiting = 0;
        std::uint64_t generation = 0;  // counts the releases
        std::size_t groups = 0;
    };
    std::map<std::string, Hold> holds;
    mutable std::condition_variable holdChanged;

    // Waits while the request's path is held.
    void waitIfHeld(const std::string& path) {
        std::unique_lock lock(mutex);
        const auto found = holds.find(path);
        if (found == holds.end() || !found->second.active) {
            return;
        }
        auto& hold = found->second;
        const auto generation = hold.generation;
        ++hold.waiting;
        // Wakes waitForHeld so it sees the new count.
        holdChanged.notify_all();
        if (hold.together > 0 && hold.waiting >= hold.together) {
            ++hold.groups;
            hold.waiting = 0;
            ++hold.generation;
            holdChanged.notify_all();
            return;
        }
        holdChanged.wait_for(lock, std::chrono::minutes(1),
                             [&] { return stopping || hold.generation != generation; });
        // On a timeout or a stop, no release happened, so this request removes itself from the
        // count; after a release the count was already reset.
        if (hold.generation == generation) {
            --hold.waiting;  // gave up waiting: no longer counted
        }
    }

    std::string origin() const {
        return scheme + "://" + options.host + ":" + std::to_string(port);
    }

    // The service's own answers.
    std::optional<Reply> builtIn(const RecordedRequest& request) {
        const auto& path = request.path;
        if (path == "/v7/portal") {
            return Reply::envelope(nlohmann::ordered_json::array({origin()}));
        }
        if (path == "/v7/session") {
            std::lock_guard lock(mutex);
            return Reply::envelope(
                {{"sessionId", "standin-session-" + std::to_string(++sessions)}});
        }
        if (path == "/v7/device") {
            return Reply::envelope({{"appKey", "standin-app-key"}});
        }
        if (path == "/v7/ribbon/library/buttons") {
            const nlohmann::ordered_json page{{"id", "libraries"}, {"url", origin() + "/library"}};
            const nlohmann::ordered_json action{{"type", "gotoEmbedUrl"}, {"data", page.dump()}};
            nlohmann::ordered_json button{{"id", "library"},
                                          {"label", "Library"},
                                          {"description", "The library's start page"},
                                          {"screenTip", "Library"},
                                          {"action", action}};
            return Reply::envelope(nlohmann::ordered_json::array({button}));
        }
        if (path == "/v7/document") {
            // As the service answers a help lookup: an action that opens the document in the
            // user's browser. The stand-in's document is a page of its own.
            const std::string page =
                origin() + "/help" + (request.hasQuery ? "?" + request.rawQuery : "");
            // An empty body with code 0 and message "ok"; the page to open travels only in the
            // action's data.
            return Reply::envelope(
                "", 0, "ok",
                nlohmann::ordered_json::array({{{"type", "gotoUrl"}, {"data", page}}}));
        }
        if (path == "/v7/user/logout") {
            return Reply::envelope("");
        }
        if (path == "/library" || path == "/") {
            return Reply::html(libraryPageHtml());
        }
        if (path == "/help") {
            return Reply::html(helpPageHtml());
        }
        return std::nullopt;
    }

    // A held request is recorded only after it is let through, so requests() does not show it
    // while it waits. A reply set by the test wins over a served file, which wins over the
    // built-in answers, which win over the 404.
    void serve(const httplib::Request& request, httplib::Response& response) {
        const auto record = recordOf(request, t_rawHead);
        waitIfHeld(record.path);
        std::optional<Reply> reply;
        std::optional<FileReply> file;
        {
            std::lock_guard lock(mutex);
            requests.push_back(record);
            if (auto found = replies.find(record.path); found != replies.end()) {
                // The front reply is taken and popped only while others remain, so the last one
                // repeats: with replies A and B, the path answers A, then B, then B for good.
                reply = found->second.front();
                if (found->second.size() > 1) {
                    found->second.pop_front();
                }
            } else if (auto served = files.find(record.path); served != files.end()) {
                file = served->second;
            }
        }
        // Notified after the lock is released, waking waitForRequests.
        recorded.notify_all();
        if (file) {
            serveFile(*file, response);
            return;
        }
        if (!reply) {
            reply = builtIn(record);
        }
        if (!reply) {
            reply = Reply::html("<html><body>Not found</body></html>", 404);
        }
        response.status = reply->status;
        for (const auto& [name, value] : reply->headers) {
            response.set_header(name, value);
        }
        response.set_content(reply->body, reply->contentType);
    }

    // Sends nothing while the client stays, the stand-in runs and a minute has not passed.
    void stall(httplib::DataSink& sink) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        // Checks every 10 ms, so stop or a departed client ends the stall within about that long.
        while (!stopping && sink.is_writable() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // An error status sends the content whole and at once; only a success is paced by the provider
    // below.
    void serveFile(const FileReply& file, httplib::Response& response) {
        response.status = file.status;
        if (file.status >= 400) {
            response.set_content(file.content, file.contentType);
            return;
        }
        const auto content = std::make_shared<const std::string>(file.content);
        // repeat 0 or empty content makes the body endless; otherwise total is size times repeat,
        // so "ab" repeated 3 times is 6 bytes.
        const bool endless = file.repeat == 0 || content->empty();
        const std::uint64_t total = endless ? 0 : content->size() * file.repeat;
        auto chunk = [this, content, file](std::size_t offset, std::size_t wanted,
                                           httplib::DataSink& sink) {
            if (stopping || (file.breakAfter && offset >= *file.breakAfter)) {
                return false;  // cuts the connection
            }
            if (file.stallAfter && offset >= *file.stallAfter) {
                stall(sink);
                return false;
            }
            if (file.pause.count() > 0) {
                std::this_thread::sleep_for(file.pause);
            }
            // The content from this offset of its repetition on.
            const std::size_t start = content->empty() ? 0 : offset % content->size();
            // A write never crosses the end of a repetition, the chunk size, or the break and
            // stall points: with breakAfter 5 at offset 3 and chunkSize 100, two bytes go out, and
            // the next call, at offset 5, cuts the connection.
            std::size_t count = std::min({wanted, file.chunkSize, content->size() - start});
            if (file.breakAfter) {
                count = std::min(count, *file.breakAfter - offset);
            }
            if (file.stallAfter) {
                count = std::min(count, *file.stallAfter - offset);
            }
            return sink.write(content->data() + start, count);
        };
        // A known, finite length goes out with a Content-Length; otherwise the body is chunked,
        // ending with done() once the offset reaches total, or never when endless.
        if (file.withLength && !endless) {
            response.set_content_provider(static_cast<std::size_t>(total), file.contentType, chunk);
        } else {
            response.set_chunked_content_provider(
                file.contentType,
                [endless, total, chunk](std::size_t offset, httplib::DataSink& sink) {
                    if (!endless && offset >= total) {
                        sink.done();
                        return true;
                    }
                    // An endless body asks for SIZE_MAX, so only the chunk size and the repetition
                    // bound each write.
                    return chunk(offset, endless ? SIZE_MAX : total - offset, sink);
                });
        }
    }
};

StandIn::StandIn() : StandIn(Options{}) {}

// Serves HTTPS only when both a certificate and a key are given; plain HTTP uses RecordingServer
// so that raw heads are recorded. If the server is invalid or binding fails, port stays -1 and no
// thread is started. The handler's raw State pointer stays valid because the destructor stops and
// joins the server thread first.
StandIn::StandIn(Options options) : m_state(std::make_shared<State>()) {
    auto& state = *m_state;
    state.options = std::move(options);
    const bool https = state.options.certificate && state.options.privateKey;
    state.scheme = https ? "https" : "http";
    if (https) {
        state.server = std::make_unique<httplib::SSLServer>(state.options.certificate->c_str(),
                                                            state.options.privateKey->c_str());
    } else {
        state.server = std::make_unique<RecordingServer>(state.stopping);
    }
    if (!state.server->is_valid()) {
        return;
    }
    state.server->set_keep_alive_timeout(1);
    auto handler = [raw = m_state.get()](const httplib::Request& request,
                                         httplib::Response& response) {
        raw->serve(request, response);
    };
    state.server->Get(".*", handler);
    state.server->Post(".*", handler);
    state.server->Put(".*", handler);
    state.server->Patch(".*", handler);
    state.server->Delete(".*", handler);
    state.server->Options(".*", handler);

    // Port 0 asks httplib for any free port on the host; a failed bind leaves port at -1.
    if (state.options.port == 0) {
        state.port = state.server->bind_to_any_port(state.options.host);
    } else if (state.server->bind_to_port(state.options.host, state.options.port)) {
        state.port = state.options.port;
    }
    if (state.port <= 0) {
        return;
    }
    httplib::Server* server = state.server.get();
    state.thread = std::thread([server] { server->listen_after_bind(); });
    // Waits up to 1000 × 5 ms, five seconds, for listening to start, and returns either way.
    for (int attempt = 0; attempt < 1000 && !server->is_running(); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

StandIn::~StandIn() {
    stop();
}

bool StandIn::isRunning() const {
    return m_state->server && m_state->server->is_running();
}

int StandIn::port() const {
    return m_state->port;
}

std::string StandIn::origin() const {
    return m_state->origin();
}

std::string StandIn::apiBase() const {
    return origin() + "/v7";
}

// Sets stopping under the mutex, wakes every held request and stall, stops the server and joins
// its thread, so no handler still runs afterwards.
void StandIn::stop() {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->holdChanged.notify_all();
    if (m_state->server) {
        m_state->server->stop();
    }
    if (m_state->thread.joinable()) {
        m_state->thread.join();
    }
}

void StandIn::setReply(const std::string& path, Reply reply) {
    setReplies(path, {std::move(reply)});
}

// Replaces any earlier queue for the path; files served for the same path stay but are passed over
// while a reply is set.
void StandIn::setReplies(const std::string& path, std::vector<Reply> replies) {
    std::lock_guard lock(m_state->mutex);
    m_state->replies[path] = std::deque<Reply>(replies.begin(), replies.end());
}

void StandIn::serveFile(const std::string& path, FileReply file) {
    std::lock_guard lock(m_state->mutex);
    m_state->files[path] = std::move(file);
}

// Removes both the reply queue and the served file for the path; holds on it stay.
void StandIn::clearReply(const std::string& path) {
    std::lock_guard lock(m_state->mutex);
    m_state->replies.erase(path);
    m_state->files.erase(path);
}

// Calling it again on a held path changes only the group size; requests already waiting stay
// counted.
void StandIn::holdRequests(const std::string& path, std::size_t together) {
    std::lock_guard lock(m_state->mutex);
    auto& hold = m_state->holds[path];
    hold.active = true;
    hold.together = together;
}

// Frees every request waiting on the path; a path never held is left alone.
void StandIn::releaseHeld(const std::string& path) {
    {
        std::lock_guard lock(m_state->mutex);
        const auto found = m_state->holds.find(path);
        if (found == m_state->holds.end()) {
            return;
        }
        // The entry stays: the waiting requests look at it once more when they wake.
        found->second.active = false;
        found->second.waiting = 0;
        ++found->second.generation;
    }
    m_state->holdChanged.notify_all();
}

// True once at least count requests wait on an active hold. With a group size set, waiting drops
// to 0 the moment a group forms, so only a count below together can be seen.
bool StandIn::waitForHeld(const std::string& path, std::size_t count,
                          std::chrono::milliseconds limit) const {
    std::unique_lock lock(m_state->mutex);
    return m_state->holdChanged.wait_for(lock, limit, [&] {
        const auto found = m_state->holds.find(path);
        return found != m_state->holds.end() && found->second.active &&
               found->second.waiting >= count;
    });
}

// Counts only the groups let through by size, not those freed by releaseHeld.
std::size_t StandIn::heldGroups(const std::string& path) const {
    std::lock_guard lock(m_state->mutex);
    const auto found = m_state->holds.find(path);
    return found == m_state->holds.end() ? 0 : found->second.groups;
}

// A copy of every record, in the order the requests were let through.
std::vector<RecordedRequest> StandIn::requests() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->requests;
}

// Matches the path exactly; the query is not part of it.
std::vector<RecordedRequest> StandIn::requestsTo(std::string_view path) const {
    std::vector<RecordedRequest> matching;
    for (auto& request : requests()) {
        if (request.path == path) {
            matching.push_back(std::move(request));
        }
    }
    return matching;
}

void StandIn::clearRequests() {
    std::lock_guard lock(m_state->mutex);
    m_state->requests.clear();
}

// Counts every record since the last clearRequests, not only those after this call.
bool StandIn::waitForRequests(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(m_state->mutex);
    return m_state->recorded.wait_for(lock, limit,
                                      [&] { return m_state->requests.size() >= count; });
}

namespace {

// A page of the stand-in: its title, its style rules and its body.
std::string htmlPage(std::string_view title, std::string_view style, std::string_view body) {
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    page.append("<title>").append(title).append("</title>\n<style>\n").append(style);
    page.append("</style>\n</head>\n<body>\n").append(body).append("</body>\n</html>\n");
    return page;
}

}  // namespace

// Its script asks the bridge three questions; each answer comes back through a global callback
// named after the method with every non-alphanumeric character turned to '_', so
// "application.getName" answers through "orvaneAnswer_application_getName".
std::string libraryPageHtml() {
    return htmlPage("Orvane library",
                    R"(  body { font-family: sans-serif; margin: 2em; color: #222; }
  h1 { font-size: 1.6em; }
  .items { display: flex; gap: 1em; flex-wrap: wrap; }
  .item { border: 1px solid #ccc; border-radius: 6px; padding: 1em; width: 12em; }
  h2 { font-size: 1.2em; }
  #answer { margin-bottom: 1.5em; font-family: monospace; white-space: pre-wrap;
            word-break: break-all; }
)",
                    R"(<h1>Orvane library</h1>
<p>This page comes from the local stand-in content service.</p>
<h2>Bridge answers</h2>
<div id="answer">Waiting for the application…</div>
<div class="items">
  <div class="item"><strong>Title slide</strong><p>A clean title slide.</p></div>
  <div class="item"><strong>Two columns</strong><p>Text beside a picture.</p></div>
  <div class="item"><strong>Timeline</strong><p>Five steps in a row.</p></div>
</div>
<script>
// Asks the application a few questions through the bridge and shows what it answers.
(function () {
  var out = document.getElementById('answer');
  var lines = [];
  function show(method, answer) {
    var body = answer && 'body' in answer ? JSON.stringify(answer.body) : JSON.stringify(answer);
    lines.push(method + ' \u2192 ' + body + ' (code ' + (answer ? answer.code : '?') + ')');
    out.textContent = lines.join('\n');
  }
  function call(method, params) {
    var callback = 'orvaneAnswer_' + method.replace(/[^A-Za-z0-9]/g, '_');
    window[callback] = function (answer) { show(method, answer); };
    var request = { method: method, callback: callback };
    if (params !== undefined) { request.params = JSON.stringify(params); }
    window.webkit.messageHandlers.external.postMessage(request);
  }
  function ask() {
    var bridge = window.webkit && window.webkit.messageHandlers &&
                 window.webkit.messageHandlers.external;
    if (!bridge) {
      out.textContent = 'Not shown inside Orvane: there is no bridge to ask.';
      return;
    }
    out.textContent = '';
    call('application.getName');
    call('application.getScreenRect');
    call('client.getSession');
  }
  if (document.readyState === 'complete') { ask(); } else { window.addEventListener('load', ask); }
})();
</script>
)");
}

// The same page for every query, since builtIn answers /help with it whatever the query says.
std::string helpPageHtml() {
    return htmlPage(
        "Orvane help",
        R"(  body { font-family: sans-serif; margin: 2em; max-width: 40em; color: #222; }
  h1 { font-size: 1.6em; }
)",
        R"(<h1>Orvane help</h1>
<p>This page comes from the local stand-in content service, which answers every help button with
it. The maker's service opens the help document of the window or page the button belongs to.</p>
<ul>
  <li>The <strong>library</strong> window shows the content service's pages; the Tools button
  (the wrench) in its title bar opens the tools, and the last button, at the top right, opens the
  main menu with Settings and Quit.</li>
  <li>The <strong>image tools</strong> export slides as PNG images, export an image-only
  presentation, and join slides into one long JPEG image.</li>
  <li>The <strong>design tools</strong> align, size and arrange the selected shapes.</li>
</ul>
)");
}

}  // namespace orvane::test
