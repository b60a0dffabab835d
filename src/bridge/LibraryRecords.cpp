#include "bridge/LibraryRecords.h"

namespace orvane {

namespace {

// Reads only the base keys, then assigns them into the base part of a default-built derived
// record.
template <class Config>
std::optional<Config> readBaseConfig(const json::Json& value) {
    const auto base = BaseConfig::fromJson(value);
    if (!base) {
        return std::nullopt;
    }
    Config config;
    static_cast<BaseConfig&>(config) = *base;
    return config;
}

}  // namespace

// Does not derive from BaseConfig, so it reads the three base keys itself and then "autoNewSlide".
std::optional<InsertSlideConfig> InsertSlideConfig::fromJson(const json::Json& value) {
    json::ObjectReader reader(value);
    InsertSlideConfig config;
    config.id = reader.optional<std::string>("id");
    config.type = reader.optional<std::string>("type");
    config.url = reader.optional<std::string>("url");
    config.autoNewSlide = reader.optional<bool>("autoNewSlide");
    return reader.finish(config);
}

json::OrderedJson InsertSlideConfig::toJson() const {
    json::OrderedJson object = json::OrderedJson::object();
    json::putOptional(object, "id", id);
    json::putOptional(object, "type", type);
    json::putOptional(object, "url", url);
    json::putOptional(object, "autoNewSlide", autoNewSlide);
    return object;
}

// These three records add no keys, so the shared base read is their whole decoding.
std::optional<ShapeConfig> ShapeConfig::fromJson(const json::Json& value) {
    return readBaseConfig<ShapeConfig>(value);
}

std::optional<PictureConfig> PictureConfig::fromJson(const json::Json& value) {
    return readBaseConfig<PictureConfig>(value);
}

std::optional<PresentationConfig> PresentationConfig::fromJson(const json::Json& value) {
    return readBaseConfig<PresentationConfig>(value);
}

}  // namespace orvane
