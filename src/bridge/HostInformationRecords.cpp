/*
 * Reads and writes window bounds as four numbers.
 */
#include "bridge/HostInformationRecords.h"

namespace orvane {

std::optional<Bounds> Bounds::fromJson(const json::Json& value) {
    json::ObjectReader reader(value);
    Bounds bounds;
    bounds.x = reader.required<double>("x");
    bounds.y = reader.required<double>("y");
    bounds.width = reader.required<double>("width");
    bounds.height = reader.required<double>("height");
    // Whether `bounds` comes back rests on the four required reads recorded by the reader.
    return reader.finish(bounds);
}

json::OrderedJson Bounds::toJson() const {
    return {{"x", x}, {"y", y}, {"width", width}, {"height", height}};
}

}  // namespace orvane
