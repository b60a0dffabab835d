#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "bridge/JsRequest.h"
#include "client/JsResponse.h"
#include "platform/Json.h"

// Turning page messages into requests, params texts into records and results into answer texts.
// Nothing here keeps state; every function may run on any thread.
namespace orvane {

// A copy of a message body in which every NaN number, however deep, has become null.
json::Json sanitizeJSONObject(const json::Json& body);

// The request a message body makes, or nothing (logged) when the body is not a dictionary or a
// list, holds an infinite number, or does not read as a request.
std::optional<JsRequest> getRequest(const json::Json& body);

// Compact JSON text of a value; nothing when it cannot be written (a NaN or infinite number, or a
// text that is not UTF-8), with the reason in `error`.
std::optional<std::string> encodeCompactJson(const json::OrderedJson& value, std::string* error);

namespace detail {
std::optional<json::Json> parseParams(const std::string& params);
void logParamsFailure(const std::string& params, std::string_view error);
void logResponseFailure(std::string_view error);
std::uint32_t secondsSince1970();

// A body type written as std::optional<Record> is an optional record: an absent result is still
// given, and written as "body":null.
template <class Body>
struct BodyTraits {
    using Record = Body;
    static constexpr bool optionalRecord = false;
    static std::optional<Record> flatten(const std::optional<Body>& body) { return body; }
};
template <class Record_>
struct BodyTraits<std::optional<Record_>> {
    using Record = Record_;
    static constexpr bool optionalRecord = true;
    static std::optional<Record> flatten(const std::optional<std::optional<Record>>& body) {
        return body ? *body : std::nullopt;
    }
};
}  // namespace detail

// The record a handler's params text holds, or nothing: no text gives nothing quietly; text that
// is not JSON or does not read as the record gives nothing and one log line.
template <class T>
std::optional<T> jsonSerializeObject(const std::optional<std::string>& params) {
    if (!params) {
        return std::nullopt;
    }
    const auto parsed = detail::parseParams(*params);
    if (!parsed) {
        return std::nullopt;
    }
    json::clearDecodeError();
    auto record = json::read<T>(*parsed);
    if (!record) {
        const auto& why = json::lastDecodeError();
        detail::logParamsFailure(*params, why.empty() ? "the data does not match the record" : why);
    }
    return record;
}

// The JSON text of an answer: the body (left out when absent, or written as null when the body
// type is an optional record), the code, the message (left out when absent), the traces (the
// empty text unless one is given) and the current time in whole seconds. Nothing, logged, when
// the answer cannot be written.
template <class Body>
std::optional<std::string> createResponse(const std::optional<Body>& body, std::int64_t code,
                                          const std::optional<std::string>& message,
                                          const std::optional<std::string>& traces = std::nullopt) {
    using Traits = detail::BodyTraits<Body>;
    JsResponse<typename Traits::Record> response;
    response.body = Traits::flatten(body);
    response.nullWhenBodyAbsent = Traits::optionalRecord && body.has_value();
    response.code = code;
    response.message = message;
    response.traces = traces.value_or("");
    response.time = detail::secondsSince1970();
    std::string error;
    json::OrderedJson object;
    try {
        object = response.toJson();
    } catch (const json::Json::exception& exception) {
        detail::logResponseFailure(exception.what());
        return std::nullopt;
    }
    auto text = encodeCompactJson(object, &error);
    if (!text) {
        detail::logResponseFailure(error);
    }
    return text;
}

}  // namespace orvane
