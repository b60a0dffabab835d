#include "host/DesignCommandRecords.h"

namespace orvane {

namespace {
constexpr std::array kDockModes{std::pair{DockMode::left, "left"}, std::pair{DockMode::right, "right"},
                                std::pair{DockMode::top, "top"},
                                std::pair{DockMode::bottom, "bottom"}};

// One-field records: {"key": value}.
template <class Record, class Field>
std::optional<Record> readSingle(const json::Json& value, const char* key, Field Record::*field) {
    json::ObjectReader reader(value);
    Record record;
    record.*field = reader.required<Field>(key);
    return reader.finish(record);
}

template <class Record, class Field>
json::OrderedJson writeSingle(const Record& record, const char* key, Field Record::*field) {
    json::OrderedJson object;
    object[key] = json::write(record.*field);
    return object;
}
}  // namespace

std::string_view dockModeName(DockMode mode) {
    for (const auto& [item, name] : kDockModes) {
        if (item == mode) {
            return name;
        }
    }
    return "left";
}

std::optional<DockMode> json::Reader<DockMode>::read(const Json& value) {
    if (!value.is_object()) {
        failDecoding("Expected an object for DockMode.");
        return std::nullopt;
    }
    std::optional<DockMode> found;
    int count = 0;
    for (const auto& [mode, name] : kDockModes) {
        if (const auto member = value.find(name); member != value.end()) {
            ++count;
            if (!member->is_object()) {
                failDecoding("Expected an object for DockMode case \"" + std::string(name) + "\".");
                return std::nullopt;
            }
            found = mode;
        }
    }
    if (count != 1) {
        failDecoding("Invalid number of keys found, expected one.");
        return std::nullopt;
    }
    return found;
}

json::OrderedJson dockModeToJson(DockMode mode) {
    json::OrderedJson object;
    object[std::string(dockModeName(mode))] = json::OrderedJson::object();
    return object;
}

std::optional<AlignmentConfig> AlignmentConfig::fromJson(const json::Json& value) {
    json::ObjectReader reader(value);
    AlignmentConfig config;
    config.alignmentCmd = reader.required<AlignMode>("alignmentCmd");
    config.relativeTo = reader.required<bool>("relativeTo");
    return reader.finish(config);
}

json::OrderedJson AlignmentConfig::toJson() const {
    return {{"alignmentCmd", json::write(alignmentCmd)}, {"relativeTo", relativeTo}};
}

std::optional<DistributeConfig> DistributeConfig::fromJson(const json::Json& value) {
    json::ObjectReader reader(value);
    DistributeConfig config;
    config.distributeCmd = reader.required<DistributeMode>("distributeCmd");
    config.relativeTo = reader.required<bool>("relativeTo");
    return reader.finish(config);
}

json::OrderedJson DistributeConfig::toJson() const {
    return {{"distributeCmd", json::write(distributeCmd)}, {"relativeTo", relativeTo}};
}

std::optional<DockShapeConfig> DockShapeConfig::fromJson(const json::Json& value) {
    return readSingle(value, "dockShapeOrientation", &DockShapeConfig::dockShapeOrientation);
}

json::OrderedJson DockShapeConfig::toJson() const {
    json::OrderedJson object;
    object["dockShapeOrientation"] = dockModeToJson(dockShapeOrientation);
    return object;
}

std::optional<ZOrderConfig> ZOrderConfig::fromJson(const json::Json& value) {
    return readSingle(value, "zOrderMode", &ZOrderConfig::zOrderMode);
}

json::OrderedJson ZOrderConfig::toJson() const {
    return writeSingle(*this, "zOrderMode", &ZOrderConfig::zOrderMode);
}

std::optional<ResizeConfig> ResizeConfig::fromJson(const json::Json& value) {
    return readSingle(value, "resizeShapeMode", &ResizeConfig::resizeShapeMode);
}

json::OrderedJson ResizeConfig::toJson() const {
    return writeSingle(*this, "resizeShapeMode", &ResizeConfig::resizeShapeMode);
}

std::optional<ExchangeConfig> ExchangeConfig::fromJson(const json::Json& value) {
    return readSingle(value, "exchangeKind", &ExchangeConfig::exchangeKind);
}

json::OrderedJson ExchangeConfig::toJson() const {
    return writeSingle(*this, "exchangeKind", &ExchangeConfig::exchangeKind);
}

std::optional<RotateConfig> RotateConfig::fromJson(const json::Json& value) {
    return readSingle(value, "rotation", &RotateConfig::rotation);
}

json::OrderedJson RotateConfig::toJson() const {
    return writeSingle(*this, "rotation", &RotateConfig::rotation);
}

std::optional<FlipConfig> FlipConfig::fromJson(const json::Json& value) {
    return readSingle(value, "msoFlipCmd", &FlipConfig::msoFlipCmd);
}

json::OrderedJson FlipConfig::toJson() const {
    return writeSingle(*this, "msoFlipCmd", &FlipConfig::msoFlipCmd);
}

std::optional<ShapeAutoSizeConfig> ShapeAutoSizeConfig::fromJson(const json::Json& value) {
    json::ObjectReader reader(value);
    ShapeAutoSizeConfig config;
    config.msoAutoSizeType = reader.optional<MsoAutoSize>("msoAutoSizeType");
    config.wordWrap = reader.optional<bool>("wordWrap");
    return reader.finish(config);
}

json::OrderedJson ShapeAutoSizeConfig::toJson() const {
    json::OrderedJson object = json::OrderedJson::object();
    json::putOptional(object, "msoAutoSizeType", msoAutoSizeType);
    json::putOptional(object, "wordWrap", wordWrap);
    return object;
}

std::optional<ShapeMarginsConfig> ShapeMarginsConfig::fromJson(const json::Json& value) {
    json::ObjectReader reader(value);
    ShapeMarginsConfig config;
    config.left = reader.optional<double>("left");
    config.top = reader.optional<double>("top");
    config.right = reader.optional<double>("right");
    config.bottom = reader.optional<double>("bottom");
    return reader.finish(config);
}

json::OrderedJson ShapeMarginsConfig::toJson() const {
    json::OrderedJson object = json::OrderedJson::object();
    json::putOptional(object, "left", left);
    json::putOptional(object, "top", top);
    json::putOptional(object, "right", right);
    json::putOptional(object, "bottom", bottom);
    return object;
}

}  // namespace orvane
