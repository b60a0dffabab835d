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

Expected<Json, ParseFailure> parse(std::string_view text, std::size_t maxDepth) {
    bool tooDeep = false;
    const Json::parser_callback_t limit = [&](int depth, Json::parse_event_t event, Json&) {
        const bool opens =
            event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        // `depth` counts the levels around the one that opens.
        if (opens && static_cast<std::size_t>(depth) >= maxDepth) {
            tooDeep = true;
            return false;
        }
        return true;
    };
    auto failure = ParseFailure::notJson;
    try {
        auto value = Json::parse(text, limit);
        if (!tooDeep) {
            return value;
        }
    } catch (const Json::out_of_range&) {
        // The only range the parser checks: a number that no double holds.
        failure = ParseFailure::numberOutOfRange;
    } catch (const Json::exception&) {
    }
    return unexpected(tooDeep ? ParseFailure::tooDeep : failure);
}

std::optional<Json> parse(std::string_view text) {
    auto value = Json::parse(text, nullptr, false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace orvane::json
