/*
 * Builds a case's display key: type name, a point, then the raw value with its first byte
 * upper-cased.
 */
#include "platform/EnumText.h"

#include <cctype>

namespace orvane {

std::string displayKey(std::string_view typeName, std::string_view raw) {
    std::string key(typeName);
    key += '.';
    key += raw;
    // An empty raw value leaves "Type." as it is.
    if (key.size() > typeName.size() + 1) {
        auto& first = key[typeName.size() + 1];
        first = static_cast<char>(std::toupper(static_cast<unsigned char>(first)));
    }
    return key;
}

}  // namespace orvane
