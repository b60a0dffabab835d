/*
 * Keeps one decode-failure reason per thread, where the first reason given is kept until it is
 * cleared, and parses JSON text under a nesting limit, telling a value that is too deep from a
 * number too large and from text that is not JSON.
 */
#include "platform/Json.h"

namespace orvane::json {

namespace {
thread_local std::string decodeError;
}

const std::string& lastDecodeError() {
    return decodeError;
}

void failDecoding(std::string why) {
    // Only the first reason is kept; later ones are dropped until clearDecodeError.
    if (decodeError.empty()) {
        decodeError = std::move(why);
    }
}

void clearDecodeError() {
    decodeError.clear();
}

template <class J>
Expected<J, ParseFailure> parse(std::string_view text, std::size_t maxDepth) {
    bool tooDeep = false;
    const typename J::parser_callback_t limit = [&](int depth, typename J::parse_event_t event,
                                                    J&) {
        const bool opens =
            event == J::parse_event_t::object_start || event == J::parse_event_t::array_start;
        // `depth` counts the levels around the one that opens.
        if (opens && static_cast<std::size_t>(depth) >= maxDepth) {
            tooDeep = true;
            return false;
        }
        return true;
    };
    auto failure = ParseFailure::notJson;
    try {
        auto value = J::parse(text, limit);
        // Refusing a level does not stop the parser, so the flag, not the result, shows that the
        // limit was hit.
        if (!tooDeep) {
            return value;
        }
    } catch (const typename J::out_of_range&) {
        // The only range the parser checks: a number that no double holds.
        failure = ParseFailure::numberOutOfRange;
    } catch (const typename J::exception&) {
    }
    // Too deep wins over any exception the refused level may cause later.
    return unexpected(tooDeep ? ParseFailure::tooDeep : failure);
}

// Explicit instantiations, as the template is defined only here.
template Expected<Json, ParseFailure> parse<Json>(std::string_view, std::size_t);
template Expected<OrderedJson, ParseFailure> parse<OrderedJson>(std::string_view, std::size_t);

std::optional<Json> parse(std::string_view text) {
    // Without exceptions, text that fails comes back as a discarded value.
    auto value = Json::parse(text, nullptr, false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace orvane::json
