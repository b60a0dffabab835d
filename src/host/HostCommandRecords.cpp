/*
 * Implements reading and writing for each request record by hand, member by member in the order of
 * its jsonFields. Reading builds an ObjectReader over the value, fills a default record through
 * required and optional calls, and lets finish(record) decide whether the record comes back.
 * Nested slide and shape members are read as whole records through the same reader. Writing starts
 * from an empty object and adds members in field order: optional ones through json::putOptional,
 * nested records through their own toJson, and the save format through json::write.
 */
#include "host/HostCommandRecords.h"

namespace orvane {

using json::Json;
using json::ObjectReader;
using json::OrderedJson;

// Both members are optional, so {} reads as a slide with neither id nor index.
std::optional<SlideConfig> SlideConfig::fromJson(const Json& value) {
    ObjectReader reader(value);
    SlideConfig record;
    record.id = reader.optional<std::int64_t>("id");
    record.index = reader.optional<std::int64_t>("index");
    return reader.finish(record);
}

// Starts from an explicit empty object so a slide with no values still writes {}.
OrderedJson SlideConfig::toJson() const {
    OrderedJson object = OrderedJson::object();
    json::putOptional(object, "id", id);
    json::putOptional(object, "index", index);
    return object;
}

// Unlike SlideConfig, id is required here, so a shape record read from {} fails.
std::optional<PowerPointShapeConfig> PowerPointShapeConfig::fromJson(const Json& value) {
    ObjectReader reader(value);
    PowerPointShapeConfig record;
    record.id = reader.required<std::string>("id");
    return reader.finish(record);
}

OrderedJson PowerPointShapeConfig::toJson() const {
    OrderedJson object = OrderedJson::object();
    object["id"] = id;
    return object;
}

// Both nested records are required: a missing slide or shape fails this record.
std::optional<GetShapeConfig> GetShapeConfig::fromJson(const Json& value) {
    ObjectReader reader(value);
    GetShapeConfig record;
    record.slide = reader.required<SlideConfig>("slide");
    record.shape = reader.required<PowerPointShapeConfig>("shape");
    return reader.finish(record);
}

// Nested members are written by their own toJson, so the slide member leaves out an empty id or
// index.
OrderedJson GetShapeConfig::toJson() const {
    OrderedJson object = OrderedJson::object();
    object["slide"] = slide.toJson();
    object["shape"] = shape.toJson();
    return object;
}

std::optional<SetShapeNameConfig> SetShapeNameConfig::fromJson(const Json& value) {
    ObjectReader reader(value);
    SetShapeNameConfig record;
    record.slide = reader.required<SlideConfig>("slide");
    record.shape = reader.required<PowerPointShapeConfig>("shape");
    // All three members are required and are read in jsonFields order.
    record.shapeName = reader.required<std::string>("shapeName");
    return reader.finish(record);
}

OrderedJson SetShapeNameConfig::toJson() const {
    OrderedJson object = OrderedJson::object();
    object["slide"] = slide.toJson();
    object["shape"] = shape.toJson();
    object["shapeName"] = shapeName;
    return object;
}

// An empty text string is a present value and passes; only a missing or null text fails.
std::optional<SetShapeTextConfig> SetShapeTextConfig::fromJson(const Json& value) {
    ObjectReader reader(value);
    SetShapeTextConfig record;
    record.slide = reader.required<SlideConfig>("slide");
    record.shape = reader.required<PowerPointShapeConfig>("shape");
    record.text = reader.required<std::string>("text");
    return reader.finish(record);
}

OrderedJson SetShapeTextConfig::toJson() const {
    OrderedJson object = OrderedJson::object();
    object["slide"] = slide.toJson();
    object["shape"] = shape.toJson();
    object["text"] = text;
    return object;
}

// type and autoShapeType may each be absent, but all four frame members are required and are read
// as 64-bit integers.
std::optional<AddShapeConfig> AddShapeConfig::fromJson(const Json& value) {
    ObjectReader reader(value);
    AddShapeConfig record;
    record.slide = reader.required<SlideConfig>("slide");
    record.type = reader.optional<std::string>("type");
    record.autoShapeType = reader.optional<std::string>("autoShapeType");
    record.left = reader.required<std::int64_t>("left");
    record.top = reader.required<std::int64_t>("top");
    record.width = reader.required<std::int64_t>("width");
    record.height = reader.required<std::int64_t>("height");
    return reader.finish(record);
}

// The optional strings are left out when empty, so the written object has between five and seven
// members.
OrderedJson AddShapeConfig::toJson() const {
    OrderedJson object = OrderedJson::object();
    object["slide"] = slide.toJson();
    json::putOptional(object, "type", type);
    json::putOptional(object, "autoShapeType", autoShapeType);
    object["left"] = left;
    object["top"] = top;
    object["width"] = width;
    object["height"] = height;
    return object;
}

// orientation is required text, and the frame is read as doubles, so fractional positions are kept
// in this record.
std::optional<AddTextBoxConfig> AddTextBoxConfig::fromJson(const Json& value) {
    ObjectReader reader(value);
    AddTextBoxConfig record;
    record.slide = reader.required<SlideConfig>("slide");
    record.orientation = reader.required<std::string>("orientation");
    record.left = reader.required<double>("left");
    record.top = reader.required<double>("top");
    record.width = reader.required<double>("width");
    record.height = reader.required<double>("height");
    return reader.finish(record);
}

OrderedJson AddTextBoxConfig::toJson() const {
    OrderedJson object = OrderedJson::object();
    object["slide"] = slide.toJson();
    object["orientation"] = orientation;
    object["left"] = left;
    object["top"] = top;
    object["width"] = width;
    object["height"] = height;
    return object;
}

// layout is required; index is optional and is left out of the output when empty.
std::optional<AddSlideConfig> AddSlideConfig::fromJson(const Json& value) {
    ObjectReader reader(value);
    AddSlideConfig record;
    record.index = reader.optional<std::int64_t>("index");
    record.layout = reader.required<std::string>("layout");
    return reader.finish(record);
}

OrderedJson AddSlideConfig::toJson() const {
    OrderedJson object = OrderedJson::object();
    json::putOptional(object, "index", index);
    object["layout"] = layout;
    return object;
}

std::optional<AddPictureConfig> AddPictureConfig::fromJson(const Json& value) {
    ObjectReader reader(value);
    AddPictureConfig record;
    record.slide = reader.required<SlideConfig>("slide");
    record.path = reader.required<std::string>("path");
    record.left = reader.required<std::int64_t>("left");
    record.top = reader.required<std::int64_t>("top");
    record.width = reader.required<std::int64_t>("width");
    record.height = reader.required<std::int64_t>("height");
    return reader.finish(record);
}

// All six members are written, frame included, with none left out.
OrderedJson AddPictureConfig::toJson() const {
    OrderedJson object = OrderedJson::object();
    object["slide"] = slide.toJson();
    object["path"] = path;
    object["left"] = left;
    object["top"] = top;
    object["width"] = width;
    object["height"] = height;
    return object;
}

std::optional<ReplacePictureConfig> ReplacePictureConfig::fromJson(const Json& value) {
    ObjectReader reader(value);
    ReplacePictureConfig record;
    record.slide = reader.required<SlideConfig>("slide");
    record.shape = reader.required<PowerPointShapeConfig>("shape");
    record.path = reader.required<std::string>("path");
    return reader.finish(record);
}

OrderedJson ReplacePictureConfig::toJson() const {
    OrderedJson object = OrderedJson::object();
    object["slide"] = slide.toJson();
    object["shape"] = shape.toJson();
    object["path"] = path;
    return object;
}

// Every member is optional, so an empty object reads as a record with no path and no flags.
std::optional<OpenFileConfig> OpenFileConfig::fromJson(const Json& value) {
    ObjectReader reader(value);
    OpenFileConfig record;
    record.filePath = reader.optional<std::string>("filePath");
    record.readOnly = reader.optional<bool>("readOnly");
    record.untitled = reader.optional<bool>("untitled");
    record.withWindow = reader.optional<bool>("withWindow");
    return reader.finish(record);
}

// Each flag is written only when it holds a value, so a record read from {} writes {} again.
OrderedJson OpenFileConfig::toJson() const {
    OrderedJson object = OrderedJson::object();
    json::putOptional(object, "filePath", filePath);
    json::putOptional(object, "readOnly", readOnly);
    json::putOptional(object, "untitled", untitled);
    json::putOptional(object, "withWindow", withWindow);
    return object;
}

// fileFormat goes through the SaveAsFormat reader; a missing one fails the record instead of
// falling back to default_.
std::optional<SaveCopyASConfig> SaveCopyASConfig::fromJson(const Json& value) {
    ObjectReader reader(value);
    SaveCopyASConfig record;
    record.fileName = reader.required<std::string>("fileName");
    record.fileFormat = reader.required<SaveAsFormat>("fileFormat");
    return reader.finish(record);
}

OrderedJson SaveCopyASConfig::toJson() const {
    OrderedJson object = OrderedJson::object();
    object["fileName"] = fileName;
    // The format goes through json::write to get its JSON form; the string member above is
    // assigned directly.
    object["fileFormat"] = json::write(fileFormat);
    return object;
}

std::optional<ApplyTemplateConfig> ApplyTemplateConfig::fromJson(const Json& value) {
    ObjectReader reader(value);
    ApplyTemplateConfig record;
    record.filePath = reader.required<std::string>("filePath");
    return reader.finish(record);
}

OrderedJson ApplyTemplateConfig::toJson() const {
    OrderedJson object = OrderedJson::object();
    object["filePath"] = filePath;
    return object;
}

// index is required here, unlike the optional index of SlideConfig.
std::optional<GotoSlideConfig> GotoSlideConfig::fromJson(const Json& value) {
    ObjectReader reader(value);
    GotoSlideConfig record;
    record.index = reader.required<std::int64_t>("index");
    return reader.finish(record);
}

OrderedJson GotoSlideConfig::toJson() const {
    OrderedJson object = OrderedJson::object();
    object["index"] = index;
    return object;
}

// text is required; an empty string counts as present and is accepted.
std::optional<SetSelectionTextConfig> SetSelectionTextConfig::fromJson(const Json& value) {
    ObjectReader reader(value);
    SetSelectionTextConfig record;
    record.text = reader.required<std::string>("text");
    return reader.finish(record);
}

OrderedJson SetSelectionTextConfig::toJson() const {
    OrderedJson object = OrderedJson::object();
    object["text"] = text;
    return object;
}

}  // namespace orvane
