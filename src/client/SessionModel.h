#pragma once

#include <optional>
#include <string>

#include "platform/Json.h"

namespace orvane {

// The body of the answer to POST "/session".
struct SessionModel {
    std::optional<std::string> sessionId;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("sessionId", &SessionModel::sessionId)};
    }
    ORVANE_JSON_RECORD(SessionModel)
    bool operator==(const SessionModel&) const = default;
};

}  // namespace orvane
