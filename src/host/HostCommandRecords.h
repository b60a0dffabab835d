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

    static std::optional<SlideConfig> fromJson(const json::Json& value);
    json::OrderedJson toJson() const;
    bool operator==(const SlideConfig&) const = default;
};

// A shape, by its name.
struct PowerPointShapeConfig {
    std::string id;

    static std::optional<PowerPointShapeConfig> fromJson(const json::Json& value);
    json::OrderedJson toJson() const;
    bool operator==(const PowerPointShapeConfig&) const = default;
};

struct GetShapeConfig {
    SlideConfig slide;
    PowerPointShapeConfig shape;

    static std::optional<GetShapeConfig> fromJson(const json::Json& value);
    json::OrderedJson toJson() const;
    bool operator==(const GetShapeConfig&) const = default;
};

struct SetShapeNameConfig {
    SlideConfig slide;
    PowerPointShapeConfig shape;
    std::string shapeName;

    static std::optional<SetShapeNameConfig> fromJson(const json::Json& value);
    json::OrderedJson toJson() const;
    bool operator==(const SetShapeNameConfig&) const = default;
};

struct SetShapeTextConfig {
    SlideConfig slide;
    PowerPointShapeConfig shape;
    std::string text;

    static std::optional<SetShapeTextConfig> fromJson(const json::Json& value);
    json::OrderedJson toJson() const;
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

    static std::optional<AddShapeConfig> fromJson(const json::Json& value);
    json::OrderedJson toJson() const;
    bool operator==(const AddShapeConfig&) const = default;
};

struct AddTextBoxConfig {
    SlideConfig slide;
    std::string orientation;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;

    static std::optional<AddTextBoxConfig> fromJson(const json::Json& value);
    json::OrderedJson toJson() const;
    bool operator==(const AddTextBoxConfig&) const = default;
};

// No index: the new slide goes to the end.
struct AddSlideConfig {
    std::optional<std::int64_t> index;
    std::string layout;

    static std::optional<AddSlideConfig> fromJson(const json::Json& value);
    json::OrderedJson toJson() const;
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

    static std::optional<AddPictureConfig> fromJson(const json::Json& value);
    json::OrderedJson toJson() const;
    bool operator==(const AddPictureConfig&) const = default;
};

// Only `path` is used, but every member must be present for the request to run.
struct ReplacePictureConfig {
    SlideConfig slide;
    PowerPointShapeConfig shape;
    std::string path;

    static std::optional<ReplacePictureConfig> fromJson(const json::Json& value);
    json::OrderedJson toJson() const;
    bool operator==(const ReplacePictureConfig&) const = default;
};

// No path: the host makes a new presentation. The three flags are carried, not used.
struct OpenFileConfig {
    std::optional<std::string> filePath;
    std::optional<bool> readOnly;
    std::optional<bool> untitled;
    std::optional<bool> withWindow;

    static std::optional<OpenFileConfig> fromJson(const json::Json& value);
    json::OrderedJson toJson() const;
    bool operator==(const OpenFileConfig&) const = default;
};

struct SaveCopyASConfig {
    std::string fileName;
    SaveAsFormat fileFormat = SaveAsFormat::default_;

    static std::optional<SaveCopyASConfig> fromJson(const json::Json& value);
    json::OrderedJson toJson() const;
    bool operator==(const SaveCopyASConfig&) const = default;
};

// The slide to show in the active window's view, by its number.
struct GotoSlideConfig {
    std::int64_t index = 0;

    static std::optional<GotoSlideConfig> fromJson(const json::Json& value);
    json::OrderedJson toJson() const;
    bool operator==(const GotoSlideConfig&) const = default;
};

// The new content of the selected text range.
struct SetSelectionTextConfig {
    std::string text;

    static std::optional<SetSelectionTextConfig> fromJson(const json::Json& value);
    json::OrderedJson toJson() const;
    bool operator==(const SetSelectionTextConfig&) const = default;
};

struct ApplyTemplateConfig {
    std::string filePath;

    static std::optional<ApplyTemplateConfig> fromJson(const json::Json& value);
    json::OrderedJson toJson() const;
    bool operator==(const ApplyTemplateConfig&) const = default;
};

}  // namespace orvane
