#include "platform/Json.h"

namespace orvane::json {

std::optional<Json> parse(std::string_view text) {
    auto value = Json::parse(text, nullptr, false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace orvane::json
