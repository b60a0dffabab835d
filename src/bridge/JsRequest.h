#pragma once

#include <optional>
#include <string>

#include "platform/Json.h"

namespace orvane {

// What a page posts to the bridge. Every field may be missing or null; a value of another JSON
// type (an object in "params", a number in "method") makes the whole request undecodable.
struct JsRequest {
    // A namespace and a name joined by a point, e.g. "application.getSlides".
    std::optional<std::string> method;
    // The JSON text of the handler's record.
    std::optional<std::string> params;
    // The page function that receives the answer, inserted verbatim into the evaluated text.
    std::optional<std::string> callback;

    // The function the answer goes to: the callback, "console.log" when there is none.
    std::string callbackOrDefault() const { return callback.value_or("console.log"); }

    static constexpr auto jsonFields() {
        return std::tuple{json::field("method", &JsRequest::method),
                          json::field("params", &JsRequest::params),
                          json::field("callback", &JsRequest::callback)};
    }
    ORVANE_JSON_RECORD(JsRequest)
    bool operator==(const JsRequest&) const = default;
};

}  // namespace orvane
