#include "client/ResponseAction.h"

namespace orvane {

std::optional<ResponseDialog> ResponseDialog::fromJson(const json::Json& value) {
    json::ObjectReader reader(value);
    ResponseDialog dialog;
    dialog.title = reader.optional<std::string>("title");
    dialog.message = reader.optional<std::string>("message");
    dialog.okContent = reader.optional<std::string>("okContent");
    dialog.cancelContent = reader.optional<std::string>("cancelContent");
    return reader.finish(dialog);
}

json::OrderedJson ResponseDialog::toJson() const {
    json::OrderedJson object = json::OrderedJson::object();
    json::putOptional(object, "title", title);
    json::putOptional(object, "message", message);
    json::putOptional(object, "okContent", okContent);
    json::putOptional(object, "cancelContent", cancelContent);
    return object;
}

std::optional<ResponseAction> ResponseAction::fromJson(const json::Json& value) {
    json::ObjectReader reader(value);
    ResponseAction action;
    action.type = reader.optional<ResponseActionKind>("type");
    action.dialog = reader.optional<ResponseDialog>("dialog");
    action.data = reader.optional<std::string>("data");
    return reader.finish(action);
}

json::OrderedJson ResponseAction::toJson() const {
    json::OrderedJson object = json::OrderedJson::object();
    json::putOptional(object, "type", type);
    json::putOptional(object, "dialog", dialog);
    json::putOptional(object, "data", data);
    return object;
}

}  // namespace orvane
