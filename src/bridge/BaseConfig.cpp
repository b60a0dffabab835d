/*
 * Reads and writes the shared insert keys "id", "type" and "url" as optional texts; fromJson
 * builds on readInto, so the derived records can fill their base part with the same reads.
 */
#include "bridge/BaseConfig.h"

namespace orvane {

// Fills `config` even when a read fails; the result only says whether the reader stayed ok.
bool BaseConfig::readInto(BaseConfig& config, const json::Json& value) {
    json::ObjectReader reader(value);
    config.id = reader.optional<std::string>("id");
    config.type = reader.optional<std::string>("type");
    config.url = reader.optional<std::string>("url");
    return reader.ok();
}

std::optional<BaseConfig> BaseConfig::fromJson(const json::Json& value) {
    BaseConfig config;
    // A failed read discards the partly filled record.
    if (!readInto(config, value)) {
        return std::nullopt;
    }
    return config;
}

json::OrderedJson BaseConfig::toJson() const {
    json::OrderedJson object = json::OrderedJson::object();
    json::putOptional(object, "id", id);
    json::putOptional(object, "type", type);
    json::putOptional(object, "url", url);
    return object;
}

}  // namespace orvane
