#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/ResponseAction.h"
#include "platform/Json.h"

namespace orvane {

// The envelope fields every answer has, whatever its body: what the common reply handling reads.
struct IJsResponse {
    std::optional<std::int64_t> code;
    std::optional<std::string> message;
    std::optional<std::string> traces;
    std::optional<std::uint32_t> time;  // whole seconds since 1970 UTC
    std::optional<std::vector<ResponseAction>> actions;
};

// The envelope of every service reply and of every answer to a page. All fields are optional;
// missing and null are alike when read, a wrong JSON type anywhere (body and actions included)
// makes the whole envelope undecodable. Written in field order, leaving out absent fields, except
// that an answer whose body type is an optional record writes an absent body as "body":null.
template <class Body>
struct JsResponse : IJsResponse {
    std::optional<Body> body;
    bool nullWhenBodyAbsent = false;

    static std::optional<JsResponse> fromJson(const json::Json& value) {
        json::ObjectReader reader(value);
        JsResponse response;
        response.body = reader.optional<Body>("body");
        response.code = reader.optional<std::int64_t>("code");
        response.message = reader.optional<std::string>("message");
        response.traces = reader.optional<std::string>("traces");
        response.time = reader.optional<std::uint32_t>("time");
        response.actions = reader.optional<std::vector<ResponseAction>>("actions");
        return reader.finish(response);
    }

    json::OrderedJson toJson() const {
        json::OrderedJson object = json::OrderedJson::object();
        if (body) {
            object["body"] = json::write(*body);
        } else if (nullWhenBodyAbsent) {
            object["body"] = nullptr;
        }
        json::putOptional(object, "code", code);
        json::putOptional(object, "message", message);
        json::putOptional(object, "traces", traces);
        json::putOptional(object, "time", time);
        json::putOptional(object, "actions", actions);
        return object;
    }
};

}  // namespace orvane
