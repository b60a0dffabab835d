#pragma once

#include <functional>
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
