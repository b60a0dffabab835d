#include "host/HostResultRecords.h"

namespace orvane {

using json::Json;
using json::ObjectReader;
using json::OrderedJson;

std::optional<ShapeResult> ShapeResult::fromJson(const Json& value) {
    ObjectReader reader(value);
    ShapeResult record;
    record.id = reader.required<std::string>("id");
    record.name = reader.required<std::string>("name");
    record.type = reader.required<std::string>("type");
    record.autoShapeType = reader.required<std::string>("autoShapeType");
    record.text = reader.required<std::string>("text");
    record.groupItems = reader.required<std::vector<ShapeResult>>("groupItems");
    return reader.finish(record);
}

OrderedJson ShapeResult::toJson() const {
    OrderedJson object = OrderedJson::object();
    object["id"] = id;
    object["name"] = name;
    object["type"] = type;
    object["autoShapeType"] = autoShapeType;
    object["text"] = text;
    object["groupItems"] = json::write(groupItems);
    return object;
}

bool ShapeResult::operator==(const ShapeResult& other) const {
    return id == other.id && name == other.name && type == other.type &&
           autoShapeType == other.autoShapeType && text == other.text &&
           groupItems == other.groupItems;
}

std::optional<SlideResult> SlideResult::fromJson(const Json& value) {
    ObjectReader reader(value);
    SlideResult record;
    record.id = reader.required<std::int64_t>("id");
    record.index = reader.required<std::int64_t>("index");
    record.name = reader.required<std::string>("name");
    record.hidden = reader.required<bool>("hidden");
    return reader.finish(record);
}

OrderedJson SlideResult::toJson() const {
    OrderedJson object = OrderedJson::object();
    object["id"] = id;
    object["index"] = index;
    object["name"] = name;
    object["hidden"] = hidden;
    return object;
}

std::optional<ISize> ISize::fromJson(const Json& value) {
    ObjectReader reader(value);
    ISize record;
    record.width = reader.required<double>("width");
    record.height = reader.required<double>("height");
    return reader.finish(record);
}

OrderedJson ISize::toJson() const {
    OrderedJson object = OrderedJson::object();
    object["width"] = width;
    object["height"] = height;
    return object;
}

std::optional<ShapeNameResult> ShapeNameResult::fromJson(const Json& value) {
    ObjectReader reader(value);
    ShapeNameResult record;
    record.shapeName = reader.optional<std::string>("shapeName");
    return reader.finish(record);
}

OrderedJson ShapeNameResult::toJson() const {
    OrderedJson object = OrderedJson::object();
    json::putOptional(object, "shapeName", shapeName);
    return object;
}

std::optional<ShapeTextResult> ShapeTextResult::fromJson(const Json& value) {
    ObjectReader reader(value);
    ShapeTextResult record;
    record.text = reader.optional<std::string>("text");
    return reader.finish(record);
}

OrderedJson ShapeTextResult::toJson() const {
    OrderedJson object = OrderedJson::object();
    json::putOptional(object, "text", text);
    return object;
}

std::optional<SelectionTextResult> SelectionTextResult::fromJson(const Json& value) {
    ObjectReader reader(value);
    SelectionTextResult record;
    record.text = reader.required<std::string>("text");
    return reader.finish(record);
}

OrderedJson SelectionTextResult::toJson() const {
    OrderedJson object = OrderedJson::object();
    object["text"] = text;
    return object;
}

std::optional<SelectionTypeResult> SelectionTypeResult::fromJson(const Json& value) {
    ObjectReader reader(value);
    SelectionTypeResult record;
    record.type = reader.required<std::string>("type");
    return reader.finish(record);
}

OrderedJson SelectionTypeResult::toJson() const {
    OrderedJson object = OrderedJson::object();
    object["type"] = type;
    return object;
}

std::optional<ViewZoomResult> ViewZoomResult::fromJson(const Json& value) {
    ObjectReader reader(value);
    ViewZoomResult record;
    record.zoom = reader.required<double>("zoom");
    return reader.finish(record);
}

OrderedJson ViewZoomResult::toJson() const {
    OrderedJson object = OrderedJson::object();
    object["zoom"] = zoom;
    return object;
}

std::optional<SelectionShapesResult> SelectionShapesResult::fromJson(const Json& value) {
    ObjectReader reader(value);
    SelectionShapesResult record;
    record.shapes = reader.optional<std::vector<ShapeResult>>("shapes");
    record.childShapes = reader.optional<std::vector<ShapeResult>>("childShapes");
    return reader.finish(record);
}

OrderedJson SelectionShapesResult::toJson() const {
    OrderedJson object = OrderedJson::object();
    json::putOptional(object, "shapes", shapes);
    json::putOptional(object, "childShapes", childShapes);
    return object;
}

}  // namespace orvane
