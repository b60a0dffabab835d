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

    static std::optional<DocumentModel> fromJson(const json::Json& value);
    json::OrderedJson toJson() const;
    bool operator==(const DocumentModel&) const = default;
};

}  // namespace orvane
