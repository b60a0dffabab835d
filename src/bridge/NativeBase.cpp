#include "bridge/NativeBase.h"

#include <chrono>
#include <cmath>
#include <string>

#include "bridge/ScriptMessageTransport.h"
#include "platform/Log.h"

namespace orvane {

namespace {

// These lines name a fixed origin: the log readers of the service know them by it.
constexpr platform::LogOrigin kGetRequestOrigin{"Native+Base", "getRequest(config:of:)", 449};
constexpr platform::LogOrigin kParamsOrigin{"Native+Base", "jsonSerializeObject(config:of:)", 459};
constexpr platform::LogOrigin kResponseOrigin{"Native+Base",
                                              "createResponse(body:code:message:traces:of:)", 375};

// Why a value cannot be written as JSON text, or nothing when it can.
template <class J>
std::optional<std::string> unwritableReason(const J& value) {
    if (value.is_number_float() && !std::isfinite(value.template get<double>())) {
        return std::string("invalid number value (") +
               (std::isnan(value.template get<double>()) ? "NaN" : "infinite") + ") in JSON write";
    }
    if (value.is_object() || value.is_array()) {
        for (const auto& item : value) {
            if (auto reason = unwritableReason(item)) {
                return reason;
            }
        }
    }
    return std::nullopt;
}

std::string printed(const json::Json& body) {
    return body.dump(-1, ' ', false, json::Json::error_handler_t::replace);
}

// Why a writable body is not a request.
std::string requestMismatch(const json::Json& body) {
    if (!body.is_object()) {
        return "expected to decode a dictionary but found " + std::string(body.type_name());
    }
    for (const char* key : {"method", "params", "callback"}) {
        const auto found = body.find(key);
        if (found != body.end() && !found->is_null() && !found->is_string()) {
            return std::string("expected a text for \"") + key + "\" but found " +
                   found->type_name();
        }
    }
    return "the data is not a request";
}

}  // namespace

json::Json sanitizeJSONObject(const json::Json& body) {
    if (body.is_object()) {
        json::Json result = json::Json::object();
        for (const auto& [key, value] : body.items()) {
            result[key] = sanitizeJSONObject(value);
        }
        return result;
    }
    if (body.is_array()) {
        json::Json result = json::Json::array();
        for (const auto& value : body) {
            result.push_back(sanitizeJSONObject(value));
        }
        return result;
    }
    if (body.is_number_float() && std::isnan(body.get<double>())) {
        return nullptr;
    }
    return body;
}

std::optional<std::string> encodeCompactJson(const json::OrderedJson& value, std::string* error) {
    if (auto reason = unwritableReason(value)) {
        if (error) {
            *error = *reason;
        }
        return std::nullopt;
    }
    try {
        return value.dump();
    } catch (const json::OrderedJson::exception& exception) {
        if (error) {
            *error = exception.what();
        }
        return std::nullopt;
    }
}

std::optional<JsRequest> getRequest(const json::Json& body) {
    const auto sanitized = sanitizeJSONObject(body);
    std::optional<std::string> failure;
    // Only a dictionary or a list at the top, with finite numbers and UTF-8 texts, can be written
    // as JSON text; anything else is not a message the bridge reads.
    if (!sanitized.is_object() && !sanitized.is_array()) {
        failure = "invalid top-level type in JSON write";
    } else if (auto reason = unwritableReason(sanitized)) {
        failure = reason;
    } else {
        try {
            (void)sanitized.dump();
        } catch (const json::Json::exception& exception) {
            failure = exception.what();
        }
    }
    std::optional<JsRequest> request;
    if (!failure) {
        request = JsRequest::fromJson(sanitized);
        if (!request) {
            failure = requestMismatch(sanitized);
        }
    }
    if (failure) {
        platform::log(
            platform::LogLevel::Error, kGetRequestOrigin,
            platform::formatErrorMessage(
                platform::payloadExcerpt(printed(body)) + " fail to encode request", *failure));
        return std::nullopt;
    }
    return request;
}

namespace detail {

std::optional<json::Json> parseParams(const std::string& params) {
    // Params are a second text inside the message, bounded as the message is, so no handler's
    // walk or copy of the value can run out of stack.
    auto parsed = json::parse(params, scriptmessage::kMaxBodyDepth);
    if (parsed) {
        return std::move(parsed.value());
    }
    if (parsed.error() == json::ParseFailure::tooDeep) {
        logParamsFailure(params, "nested deeper than " +
                                     std::to_string(scriptmessage::kMaxBodyDepth) + " levels");
        return std::nullopt;
    }
    // Within the bound: parsed again only for the parser's own reason, which the log gives.
    std::string reason = "the text is not JSON";
    try {
        [[maybe_unused]] const auto again = json::Json::parse(params);
    } catch (const json::Json::exception& exception) {
        reason = exception.what();
    }
    logParamsFailure(params, reason);
    return std::nullopt;
}

void logParamsFailure(const std::string& params, std::string_view error) {
    platform::log(platform::LogLevel::Error, kParamsOrigin,
                  platform::formatErrorMessage(
                      platform::payloadExcerpt(params) + " fail to encode request", error));
}

void logResponseFailure(std::string_view error) {
    platform::log(platform::LogLevel::Error, kResponseOrigin,
                  platform::formatErrorMessage("fail to encode response", error));
}

std::uint32_t secondsSince1970() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
    // Outside 1970..2106 the clock cannot be told in 32 bits; such a clock reads as the nearest
    // end.
    if (seconds < 0) {
        return 0;
    }
    if (seconds > static_cast<std::int64_t>(UINT32_MAX)) {
        return UINT32_MAX;
    }
    return static_cast<std::uint32_t>(seconds);
}

}  // namespace detail

}  // namespace orvane
