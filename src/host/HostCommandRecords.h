#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/SaveAsFormat.h"
#include "platform/Json.h"

// The argument records of the pages' "application" requests: JSON objects whose keys are the field
// names. Reading is strict (a missing or null required member, or a member of the wrong type,
// fails the whole record; unknown members are ignored); writing puts the members in field order,
// optional ones only when they hold a value.
namespace orvane {

// A slide of the active presentation; operations address it by `index` (from 1).
struct SlideConfig {
    std::optional<std::int64_t> id;
    std::optional<std::int64_t> index;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("id", &SlideConfig::id),
                          json::field("index", &SlideConfig::index)};
    }
    ORVANE_JSON_RECORD(SlideConfig)
    bool operator==(const SlideConfig&) const = default;
};

// A shape, by its name.
struct PowerPointShapeConfig {
    std::string id;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("id", &PowerPointShapeConfig::id)};
    }
    ORVANE_JSON_RECORD(PowerPointShapeConfig)
    bool operator==(const PowerPointShapeConfig&) const = default;
};

struct GetShapeConfig {
    SlideConfig slide;
    PowerPointShapeConfig shape;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("slide", &GetShapeConfig::slide),
                          json::field("shape", &GetShapeConfig::shape)};
    }
    ORVANE_JSON_RECORD(GetShapeConfig)
    bool operator==(const GetShapeConfig&) const = default;
};

struct SetShapeNameConfig {
    SlideConfig slide;
    PowerPointShapeConfig shape;
    std::string shapeName;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("slide", &SetShapeNameConfig::slide),
                          json::field("shape", &SetShapeNameConfig::shape),
                          json::field("shapeName", &SetShapeNameConfig::shapeName)};
    }
    ORVANE_JSON_RECORD(SetShapeNameConfig)
    bool operator==(const SetShapeNameConfig&) const = default;
};

struct SetShapeTextConfig {
    SlideConfig slide;
    PowerPointShapeConfig shape;
    std::string text;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("slide", &SetShapeTextConfig::slide),
                          json::field("shape", &SetShapeTextConfig::shape),
                          json::field("text", &SetShapeTextConfig::text)};
    }
    ORVANE_JSON_RECORD(SetShapeTextConfig)
    bool operator==(const SetShapeTextConfig&) const = default;
};

// Frame members are whole numbers here, unlike AddTextBoxConfig's.
struct AddShapeConfig {
    SlideConfig slide;
    std::optional<std::string> type;
    std::optional<std::string> autoShapeType;
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("slide", &AddShapeConfig::slide),
                          json::field("type", &AddShapeConfig::type),
                          json::field("autoShapeType", &AddShapeConfig::autoShapeType),
                          json::field("left", &AddShapeConfig::left),
                          json::field("top", &AddShapeConfig::top),
                          json::field("width", &AddShapeConfig::width),
                          json::field("height", &AddShapeConfig::height)};
    }
    ORVANE_JSON_RECORD(AddShapeConfig)
    bool operator==(const AddShapeConfig&) const = default;
};

struct AddTextBoxConfig {
    SlideConfig slide;
    std::string orientation;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("slide", &AddTextBoxConfig::slide),
                          json::field("orientation", &AddTextBoxConfig::orientation),
                          json::field("left", &AddTextBoxConfig::left),
                          json::field("top", &AddTextBoxConfig::top),
                          json::field("width", &AddTextBoxConfig::width),
                          json::field("height", &AddTextBoxConfig::height)};
    }
    ORVANE_JSON_RECORD(AddTextBoxConfig)
    bool operator==(const AddTextBoxConfig&) const = default;
};

// No index: the new slide goes to the end.
struct AddSlideConfig {
    std::optional<std::int64_t> index;
    std::string layout;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("index", &AddSlideConfig::index),
                          json::field("layout", &AddSlideConfig::layout)};
    }
    ORVANE_JSON_RECORD(AddSlideConfig)
    bool operator==(const AddSlideConfig&) const = default;
};

// Only `path` is used, but every member must be present for the request to run.
struct AddPictureConfig {
    SlideConfig slide;
    std::string path;
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("slide", &AddPictureConfig::slide),
                          json::field("path", &AddPictureConfig::path),
                          json::field("left", &AddPictureConfig::left),
                          json::field("top", &AddPictureConfig::top),
                          json::field("width", &AddPictureConfig::width),
                          json::field("height", &AddPictureConfig::height)};
    }
    ORVANE_JSON_RECORD(AddPictureConfig)
    bool operator==(const AddPictureConfig&) const = default;
};

// Only `path` is used, but every member must be present for the request to run.
struct ReplacePictureConfig {
    SlideConfig slide;
    PowerPointShapeConfig shape;
    std::string path;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("slide", &ReplacePictureConfig::slide),
                          json::field("shape", &ReplacePictureConfig::shape),
                          json::field("path", &ReplacePictureConfig::path)};
    }
    ORVANE_JSON_RECORD(ReplacePictureConfig)
    bool operator==(const ReplacePictureConfig&) const = default;
};

// No path: the host makes a new presentation. The three flags are carried, not used.
struct OpenFileConfig {
    std::optional<std::string> filePath;
    std::optional<bool> readOnly;
    std::optional<bool> untitled;
    std::optional<bool> withWindow;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("filePath", &OpenFileConfig::filePath),
                          json::field("readOnly", &OpenFileConfig::readOnly),
                          json::field("untitled", &OpenFileConfig::untitled),
                          json::field("withWindow", &OpenFileConfig::withWindow)};
    }
    ORVANE_JSON_RECORD(OpenFileConfig)
    bool operator==(const OpenFileConfig&) const = default;
};

struct SaveCopyASConfig {
    std::string fileName;
    SaveAsFormat fileFormat = SaveAsFormat::default_;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("fileName", &SaveCopyASConfig::fileName),
                          json::field("fileFormat", &SaveCopyASConfig::fileFormat)};
    }
    ORVANE_JSON_RECORD(SaveCopyASConfig)
    bool operator==(const SaveCopyASConfig&) const = default;
};

// The slide to show in the active window's view, by its number.
struct GotoSlideConfig {
    std::int64_t index = 0;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("index", &GotoSlideConfig::index)};
    }
    ORVANE_JSON_RECORD(GotoSlideConfig)
    bool operator==(const GotoSlideConfig&) const = default;
};

// The new content of the selected text range.
struct SetSelectionTextConfig {
    std::string text;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("text", &SetSelectionTextConfig::text)};
    }
    ORVANE_JSON_RECORD(SetSelectionTextConfig)
    bool operator==(const SetSelectionTextConfig&) const = default;
};

struct ApplyTemplateConfig {
    std::string filePath;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("filePath", &ApplyTemplateConfig::filePath)};
    }
    ORVANE_JSON_RECORD(ApplyTemplateConfig)
    bool operator==(const ApplyTemplateConfig&) const = default;
};

}  // namespace orvane
