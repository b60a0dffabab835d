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

    static std::optional<BaseConfig> fromJson(const json::Json& value);
    json::OrderedJson toJson() const;
    bool operator==(const BaseConfig&) const = default;

protected:
    static bool readInto(BaseConfig& config, const json::Json& value);
};

}  // namespace orvane
