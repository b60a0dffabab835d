/*
 * Decodes a ribbon button from a JSON object and encodes it back, one optional key per member,
 * using the same key names as jsonFields.
 */
#include "client/RibbonButtonModel.h"

namespace orvane {

std::optional<RibbonButtonModel> RibbonButtonModel::fromJson(const json::Json& value) {
    json::ObjectReader reader(value);
    RibbonButtonModel button;
    button.id = reader.optional<std::string>("id");
    button.image = reader.optional<std::string>("image");
    button.label = reader.optional<std::string>("label");
    button.description = reader.optional<std::string>("description");
    button.screenTip = reader.optional<std::string>("screenTip");
    button.superTip = reader.optional<std::string>("superTip");
    button.action = reader.optional<ResponseAction>("action");
    return reader.finish(button);
}

// Keys are written in the order of jsonFields, so the output's key order stays the same from one
// call to the next.
json::OrderedJson RibbonButtonModel::toJson() const {
    json::OrderedJson object = json::OrderedJson::object();
    json::putOptional(object, "id", id);
    json::putOptional(object, "image", image);
    json::putOptional(object, "label", label);
    json::putOptional(object, "description", description);
    json::putOptional(object, "screenTip", screenTip);
    json::putOptional(object, "superTip", superTip);
    json::putOptional(object, "action", action);
    return object;
}

}  // namespace orvane
