#include "platform/Json.h"

namespace orvane::json {

namespace {
thread_local std::string decodeError;
}

const std::string& lastDecodeError() {
    return decodeError;
}

void failDecoding(std::string why) {
    if (decodeError.empty()) {
        decodeError = std::move(why);
    }
}

void clearDecodeError() {
    decodeError.clear();
}

std::optional<Json> parse(std::string_view text) {
    auto value = Json::parse(text, nullptr, false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace orvane::json
