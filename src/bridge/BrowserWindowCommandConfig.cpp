#include "bridge/BrowserWindowCommandConfig.h"

namespace orvane {

namespace {
bool isIdentifierStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}
bool isIdentifierPart(char c) {
    return isIdentifierStart(c) || (c >= '0' && c <= '9');
}
}  // namespace

bool BrowserWindowCommandConfig::callsAFunction() const {
    if (!callback) {
        return true;
    }
    // Every part between the points is an identifier: none is empty, none starts with a digit.
    bool atPartStart = true;
    for (const char c : *callback) {
        if (c == '.' && !atPartStart) {
            atPartStart = true;
        } else if (atPartStart ? isIdentifierStart(c) : isIdentifierPart(c)) {
            atPartStart = false;
        } else {
            return false;
        }
    }
    return !atPartStart;
}

std::optional<BrowserWindowCommandConfig> BrowserWindowCommandConfig::fromJson(
    const json::Json& value) {
    json::ObjectReader reader(value);
    BrowserWindowCommandConfig config;
    config.id = reader.optional<std::string>("id");
    config.name = reader.optional<std::string>("name");
    config.position = reader.required<BrowserWindowCommandPosition>("position");
    config.callback = reader.optional<std::string>("callback");
    config.tooltip = reader.optional<std::string>("tooltip");
    config.icon = reader.optional<std::string>("icon");
    config.browserId = reader.optional<std::string>("browserId");
    return reader.finish(config);
}

json::OrderedJson BrowserWindowCommandConfig::toJson() const {
    json::OrderedJson object = json::OrderedJson::object();
    json::putOptional(object, "id", id);
    json::putOptional(object, "name", name);
    object["position"] = json::write(position);
    json::putOptional(object, "callback", callback);
    json::putOptional(object, "tooltip", tooltip);
    json::putOptional(object, "icon", icon);
    json::putOptional(object, "browserId", browserId);
    return object;
}

}  // namespace orvane
