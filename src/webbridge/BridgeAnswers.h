#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "bridge/NativeBase.h"
#include "webbridge/BridgeCall.h"

namespace orvane {

// The answers most handlers give, each written in one place.

// Each answers a BridgeCall or a BridgeReply (`to`).

// Code 200, "ok" and the body.
template <class To, class Body>
void answerOk(const To& to, Body body) {
    to.answer(createResponse<Body>(std::optional<Body>(std::move(body)), 200, "ok"));
}

// Code 200, "ok" and a result that may be absent: it is still given, so that the page reads
// "body":null.
template <class To, class Record>
void answerOptional(const To& to, std::optional<Record> result) {
    to.answer(createResponse<std::optional<Record>>(
        std::optional<std::optional<Record>>(std::move(result)), 200, "ok"));
}

// Code 200, "ok" and the empty text as the body: the request was handled.
void answerDone(const BridgeCall& call);
void answerDone(const BridgeReply& reply);

// Code -1 and the message, without a body.
void answerFailure(const BridgeCall& call, const std::string& message);

// A handler that needs its params record: params that are absent or do not read as the record
// (logged by jsonSerializeObject) get no answer and run nothing.
template <class Config>
MethodHandler withConfig(std::function<void(const BridgeCall&, const Config&)> work) {
    return [work = std::move(work)](const BridgeCall& call) {
        const auto config = jsonSerializeObject<Config>(call.params);
        if (!config) {
            return;
        }
        work(call, *config);
    };
}

}  // namespace orvane
