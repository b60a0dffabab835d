#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "client/Client.h"
#include "client/JsResponse.h"

namespace orvane {

// How many answers' actions the calling thread is carrying out, one inside the other. Work that
// an action moves to another thread (the restart of the client) takes the depth with it, so a
// service that keeps answering with actions that cause new requests cannot go on for ever.
class ActionNesting {
public:
    // Enters one level on this thread for the scope's life.
    ActionNesting();
    ~ActionNesting();
    ActionNesting(const ActionNesting&) = delete;
    ActionNesting& operator=(const ActionNesting&) = delete;

    // Whether the answer of this level may still run its actions.
    bool allowed() const;

    static int depth();

    // Puts a depth taken on another thread in place for its scope's life.
    class Carry {
    public:
        explicit Carry(int depth);
        ~Carry();
        Carry(const Carry&) = delete;
        Carry& operator=(const Carry&) = delete;

    private:
        int m_previous;
    };
};

// The openings of the user's browser that answers made lately, against the bound over time
// (Client::kMaxBrowserOpenings within Client::kBrowserOpeningWindow, a sliding window). Any
// thread.
class BrowserOpenings {
public:
    void setClock(Client::Clock clock);
    // Whether one more address may open now; counted when so. The first one refused after an
    // opening is logged, the others of that run are not.
    bool admit();

private:
    std::mutex m_mutex;
    Client::Clock m_clock;
    // The times of the last openings, oldest first; at most the bound.
    std::deque<std::chrono::steady_clock::time_point> m_recent;
    bool m_refusing = false;
};

template <class Body>
std::optional<JsResponse<Body>> Client::getResponseWithRetry(
    const std::function<std::optional<JsResponse<Body>>()>& get,
    const std::function<std::optional<JsResponse<Body>>()>& retry) {
    auto answer = get();
    if (!answer) {
        return std::nullopt;
    }
    if (!answer->actions || answer->actions->empty()) {
        logServerError(*answer);
        return answer;
    }
    const ActionNesting nesting;
    if (!nesting.allowed()) {
        logNestingBound(*answer);
        return answer;
    }
    // The retry runs inside this level, so its own answer's actions count one level deeper.
    if (runActions(*answer) == ActionOutcome::retry) {
        return retry();
    }
    return answer;
}

}  // namespace orvane
