/*
 * Compares shapes member by member, recursing through groupItems so nested groups must match
 * exactly.
 */
#include "host/HostResultRecords.h"

namespace orvane {

bool ShapeResult::operator==(const ShapeResult& other) const {
    return id == other.id && name == other.name && type == other.type &&
           autoShapeType == other.autoShapeType && text == other.text &&
           groupItems == other.groupItems;
}

}  // namespace orvane
