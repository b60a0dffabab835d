#include "bridge/WindowConfig.h"

#include "bridge/ConfigUrl.h"

namespace orvane {

std::optional<WindowStyle> windowStyleFromRawValue(long long raw) {
    if (raw < 0 || raw > 3) {
        return std::nullopt;
    }
    return static_cast<WindowStyle>(raw);
}

WindowConfig WindowConfig::withId(std::string id) {
    WindowConfig config;
    config.id = std::move(id);
    return config;
}

std::optional<WindowConfig> WindowConfig::fromJson(const json::Json& value) {
    json::ObjectReader reader(value);
    WindowConfig config;
    config.id = reader.optional<std::string>("id");
    config.url = reader.optional<QUrl>("url");
    config.left = reader.optional<double>("left");
    config.top = reader.optional<double>("top");
    config.width = reader.optional<double>("width");
    config.height = reader.optional<double>("height");
    config.minWidth = reader.optional<double>("minWidth");
    config.minHeight = reader.optional<double>("minHeight");
    config.maxWidth = reader.optional<double>("maxWidth");
    config.maxHeight = reader.optional<double>("maxHeight");
    config.resizeMode = reader.optional<ResizeMode>("resizeMode");
    config.windowStyle = reader.optional<WindowStyle>("windowStyle");
    config.showTitleBar = reader.optional<bool>("showTitleBar");
    config.titleBarHeight = reader.optional<double>("titleBarHeight");
    config.showMinButton = reader.optional<bool>("showMinButton");
    config.showMaxRestoreButton = reader.optional<bool>("showMaxRestoreButton");
    config.topMost = reader.optional<bool>("topMost");
    return reader.finish(config);
}

json::OrderedJson WindowConfig::toJson() const {
    json::OrderedJson object = json::OrderedJson::object();
    json::putOptional(object, "id", id);
    if (url) {
        object["url"] = writeConfigUrl(*url);
    }
    json::putOptional(object, "left", left);
    json::putOptional(object, "top", top);
    json::putOptional(object, "width", width);
    json::putOptional(object, "height", height);
    json::putOptional(object, "minWidth", minWidth);
    json::putOptional(object, "minHeight", minHeight);
    json::putOptional(object, "maxWidth", maxWidth);
    json::putOptional(object, "maxHeight", maxHeight);
    json::putOptional(object, "resizeMode", resizeMode);
    if (windowStyle) {
        object["windowStyle"] = static_cast<int>(*windowStyle);
    }
    json::putOptional(object, "showTitleBar", showTitleBar);
    json::putOptional(object, "titleBarHeight", titleBarHeight);
    json::putOptional(object, "showMinButton", showMinButton);
    json::putOptional(object, "showMaxRestoreButton", showMaxRestoreButton);
    json::putOptional(object, "topMost", topMost);
    return object;
}

}  // namespace orvane

namespace orvane::json {
std::optional<WindowStyle> Reader<WindowStyle>::read(const Json& value) {
    const auto raw = json::read<long long>(value);
    return raw ? windowStyleFromRawValue(*raw) : std::nullopt;
}
}  // namespace orvane::json
