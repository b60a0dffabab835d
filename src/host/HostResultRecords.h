#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Json.h"

// The records that answer the pages' "application" requests about slides, shapes, texts and the
// slide size. ShapeResult and SlideResult are also the JSON the PowerPoint scripts build. Reading
// and writing follow the same strict rules as the command records.
namespace orvane {

// One shape. The scripts put the shape's name in both `id` and `name`; `groupItems` is always
// written, and read as a required member.
struct ShapeResult {
    std::string id;
    std::string name;
    std::string type;
    std::string autoShapeType;
    std::string text;
    std::vector<ShapeResult> groupItems;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("id", &ShapeResult::id),
                          json::field("name", &ShapeResult::name),
                          json::field("type", &ShapeResult::type),
                          json::field("autoShapeType", &ShapeResult::autoShapeType),
                          json::field("text", &ShapeResult::text),
                          json::field("groupItems", &ShapeResult::groupItems)};
    }
    ORVANE_JSON_RECORD(ShapeResult)
    bool operator==(const ShapeResult& other) const;
};

// One slide. `name` is the slide's number as a JSON string.
struct SlideResult {
    std::int64_t id = 0;
    std::int64_t index = 0;
    std::string name;
    bool hidden = false;

    static constexpr auto jsonFields() {
        return std::tuple{
            json::field("id", &SlideResult::id), json::field("index", &SlideResult::index),
            json::field("name", &SlideResult::name), json::field("hidden", &SlideResult::hidden)};
    }
    ORVANE_JSON_RECORD(SlideResult)
    bool operator==(const SlideResult&) const = default;
};

// The slide size.
struct ISize {
    double width = 0;
    double height = 0;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("width", &ISize::width),
                          json::field("height", &ISize::height)};
    }
    ORVANE_JSON_RECORD(ISize)
    bool operator==(const ISize&) const = default;
};

// The operation always fills the member in (the empty text when nothing matched), so the answer
// always carries it.
struct ShapeNameResult {
    std::optional<std::string> shapeName;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("shapeName", &ShapeNameResult::shapeName)};
    }
    ORVANE_JSON_RECORD(ShapeNameResult)
    bool operator==(const ShapeNameResult&) const = default;
};

struct ShapeTextResult {
    std::optional<std::string> text;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("text", &ShapeTextResult::text)};
    }
    ORVANE_JSON_RECORD(ShapeTextResult)
    bool operator==(const ShapeTextResult&) const = default;
};

struct SelectionTextResult {
    std::string text;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("text", &SelectionTextResult::text)};
    }
    ORVANE_JSON_RECORD(SelectionTextResult)
    bool operator==(const SelectionTextResult&) const = default;
};

// The selection type as PowerPoint names it ("selection type shapes"); "selection type none" when
// it cannot be read.
struct SelectionTypeResult {
    std::string type;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("type", &SelectionTypeResult::type)};
    }
    ORVANE_JSON_RECORD(SelectionTypeResult)
    bool operator==(const SelectionTypeResult&) const = default;
};

// The zoom of the active window's view; 0 when it cannot be read.
struct ViewZoomResult {
    double zoom = 0;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("zoom", &ViewZoomResult::zoom)};
    }
    ORVANE_JSON_RECORD(ViewZoomResult)
    bool operator==(const ViewZoomResult&) const = default;
};

// The selected shapes, and the selected shapes inside a group.
struct SelectionShapesResult {
    std::optional<std::vector<ShapeResult>> shapes;
    std::optional<std::vector<ShapeResult>> childShapes;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("shapes", &SelectionShapesResult::shapes),
                          json::field("childShapes", &SelectionShapesResult::childShapes)};
    }
    ORVANE_JSON_RECORD(SelectionShapesResult)
    bool operator==(const SelectionShapesResult&) const = default;
};

}  // namespace orvane
