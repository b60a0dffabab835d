#pragma once

#include <string>
#include <string_view>

namespace orvane {

// The AppleScript literal of the shape name a page's shape id stands for. Pages send the id in
// two forms: as AppleScript text with its quotes (`"Rectangle 3"`, escapes inside) or as the bare
// name. An id that is exactly one string literal names the shape its content spells; any other id
// names the shape whose name is the whole id. Either way the name is escaped again, so nothing a
// page sends runs as script.
std::string shapeNameLiteral(std::string_view shapeId);

}  // namespace orvane
