/*
 * Turns a page's shape id into an escaped AppleScript literal, unwrapping it first when it already
 * is one literal.
 */
#include "host/ShapeId.h"

#include "platform/ScriptText.h"

namespace orvane {

std::string shapeNameLiteral(std::string_view shapeId) {
    const auto content = platform::appleScriptStringContent(shapeId);
    return platform::appleScriptString(content ? std::string_view(*content) : shapeId);
}

}  // namespace orvane
