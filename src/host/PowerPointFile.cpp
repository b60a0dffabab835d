/*
 * Judges a path a PowerPoint file when something exists there and its last name ends in one of
 * four extensions.
 */
#include "host/PowerPointFile.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/Services.h"

namespace orvane {

bool isPowerPointFile(const std::string& path) {
    if (!platform::fileProbe().exists(path)) {
        return false;
    }
    std::string_view name = path;
    while (name.size() > 1 && name.back() == '/') {
        name.remove_suffix(1);
    }
    name = name.substr(name.rfind('/') == std::string_view::npos ? 0 : name.rfind('/') + 1);
    const auto point = name.rfind('.');
    // A name without a dot, or whose last dot is its first character, such as ".pptx", has no
    // extension and is refused.
    if (point == std::string_view::npos || point == 0) {
        return false;
    }
    constexpr std::array<std::string_view, 4> extensions{"pptx", "ppt", "potx", "pot"};
    return std::find(extensions.begin(), extensions.end(), name.substr(point + 1)) !=
           extensions.end();
}

}  // namespace orvane
