#pragma once

#include <optional>
#include <string>

#include "platform/Json.h"

namespace orvane {

// The body of the answer to POST "/session".
struct SessionModel {
    std::optional<std::string> sessionId;

    static std::optional<SessionModel> fromJson(const json::Json& value);
    json::OrderedJson toJson() const;
    bool operator==(const SessionModel&) const = default;
};

}  // namespace orvane
