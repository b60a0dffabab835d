#pragma once

#include <optional>
#include <string>

#include "platform/Json.h"

namespace orvane {

// What a help-document lookup asks for; sent as the query of GET "/document".
struct DocumentModel {
    std::string id;
    std::optional<std::string> source;
    std::string lang;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("id", &DocumentModel::id),
                          json::field("source", &DocumentModel::source),
                          json::field("lang", &DocumentModel::lang)};
    }
    ORVANE_JSON_RECORD(DocumentModel)
    bool operator==(const DocumentModel&) const = default;
};

}  // namespace orvane
