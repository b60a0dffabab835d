#pragma once

#include <optional>
#include <string>

#include "platform/Json.h"

namespace orvane {

// The common params of the library inserts: which resource to fetch and what it is. The inserts'
// own records derive from it and read exactly the same keys.
struct BaseConfig {
    std::optional<std::string> id;
    std::optional<std::string> type;
    // Held as text; the inserts resolve it themselves.
    std::optional<std::string> url;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("id", &BaseConfig::id),
                          json::field("type", &BaseConfig::type),
                          json::field("url", &BaseConfig::url)};
    }
    ORVANE_JSON_RECORD(BaseConfig)
    bool operator==(const BaseConfig&) const = default;
};

}  // namespace orvane
