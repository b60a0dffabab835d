/*
 * Reads and writes the id and url record. Reading requires both keys, and the object reader
 * decides the result at finish. Writing always emits both keys, null for absent ones, with the url
 * passed through writeConfigUrl.
 */
#include "bridge/UrlConfig.h"

#include "bridge/ConfigUrl.h"

namespace orvane {

std::optional<UrlConfig> UrlConfig::fromJson(const json::Json& value) {
    json::ObjectReader reader(value);
    UrlConfig config;
    config.id = reader.required<std::string>("id");
    config.url = reader.required<QUrl>("url");
    return reader.finish(config);
}

json::OrderedJson UrlConfig::toJson() const {
    json::OrderedJson object = json::OrderedJson::object();
    object["id"] = id ? json::OrderedJson(*id) : json::OrderedJson(nullptr);
    object["url"] = url ? writeConfigUrl(*url) : json::OrderedJson(nullptr);
    return object;
}

}  // namespace orvane
