#pragma once

#include <optional>
#include <string>

#include "bridge/BaseConfig.h"
#include "platform/Json.h"

// The params of the library inserts. Every key is optional; a value of the wrong JSON type makes
// the record undecodable; other keys are ignored.
namespace orvane {

// "addSlide": the item's file and whether the host first makes a new slide after the current one.
struct InsertSlideConfig {
    // The library item's id; only used in failure messages.
    std::optional<std::string> id;
    // Accepted and never read.
    std::optional<std::string> type;
    std::optional<std::string> url;
    // Absent means false.
    std::optional<bool> autoNewSlide;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("id", &InsertSlideConfig::id),
                          json::field("type", &InsertSlideConfig::type),
                          json::field("url", &InsertSlideConfig::url),
                          json::field("autoNewSlide", &InsertSlideConfig::autoNewSlide)};
    }
    ORVANE_JSON_RECORD(InsertSlideConfig)
    bool operator==(const InsertSlideConfig&) const = default;
};

// "addShape", "addShapes", "replaceShape"; an "autoNewSlide" key is ignored here.
struct ShapeConfig : BaseConfig {
    ORVANE_JSON_RECORD(ShapeConfig)
};

// "addPicture", "replacePicture".
struct PictureConfig : BaseConfig {
    ORVANE_JSON_RECORD(PictureConfig)
};

// "addPresentation", "applyColorScheme".
struct PresentationConfig : BaseConfig {
    ORVANE_JSON_RECORD(PresentationConfig)
};

}  // namespace orvane
