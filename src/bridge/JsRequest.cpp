/*
 * Decodes and encodes the page's request object. Each of "method", "params" and "callback" is read
 * as an optional text.
 */
#include "bridge/JsRequest.h"

namespace orvane {

std::optional<JsRequest> JsRequest::fromJson(const json::Json& value) {
    json::ObjectReader reader(value);
    JsRequest request;
    request.method = reader.optional<std::string>("method");
    request.params = reader.optional<std::string>("params");
    request.callback = reader.optional<std::string>("callback");
    // The reader's outcome decides whether the request is returned.
    return reader.finish(request);
}

json::OrderedJson JsRequest::toJson() const {
    json::OrderedJson object = json::OrderedJson::object();
    json::putOptional(object, "method", method);
    json::putOptional(object, "params", params);
    json::putOptional(object, "callback", callback);
    return object;
}

}  // namespace orvane
