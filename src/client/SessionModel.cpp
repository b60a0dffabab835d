/*
 * Reads and writes the session answer's one optional field, sessionId; fromJson hands the filled
 * model to the reader's finish, which gives the optional result.
 */
#include "client/SessionModel.h"

namespace orvane {

std::optional<SessionModel> SessionModel::fromJson(const json::Json& value) {
    json::ObjectReader reader(value);
    SessionModel model;
    model.sessionId = reader.optional<std::string>("sessionId");
    return reader.finish(model);
}

json::OrderedJson SessionModel::toJson() const {
    json::OrderedJson object = json::OrderedJson::object();
    json::putOptional(object, "sessionId", sessionId);
    return object;
}

}  // namespace orvane
