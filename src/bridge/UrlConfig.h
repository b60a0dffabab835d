#pragma once

#include <optional>
#include <string>

#include <QUrl>

#include "platform/Json.h"

namespace orvane {

// Names a browser window (params of reload and close).
struct IdConfig {
    std::optional<std::string> id;

    static constexpr auto jsonFields() { return std::tuple{json::field("id", &IdConfig::id)}; }
    ORVANE_JSON_RECORD(IdConfig)
    bool operator==(const IdConfig&) const = default;
};

// A browser window and the address to load into it (params of open; also the data of the actions
// that load a URL). Both keys are required when read, although a record made in code may lack
// them; both are always written, as null when absent.
struct UrlConfig : IdConfig {
    std::optional<QUrl> url;

    static std::optional<UrlConfig> fromJson(const json::Json& value);
    json::OrderedJson toJson() const;
    bool operator==(const UrlConfig&) const = default;
};

}  // namespace orvane
