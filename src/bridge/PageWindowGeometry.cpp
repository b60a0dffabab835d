/*
 * Turns a page's optional frame values into clamped whole-number geometry and refuses the whole
 * request if any given value is NaN or infinite. A point or size is set only when both of its
 * values were given.
 */
#include "bridge/PageWindowGeometry.h"

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

int clampedSize(double value, int largest) {
    // A size is clamped to [1, largest] and then truncated, so 0.5 becomes 1 and 1e9 becomes
    // largest.
    return static_cast<int>(std::clamp(value, 1.0, static_cast<double>(largest)));
}

int clampedPlace(double value, int largest) {
    // A place is clamped to plus or minus largest, and the cast truncates toward zero, so -2.7
    // becomes -2.
    return static_cast<int>(
        std::clamp(value, -static_cast<double>(largest), static_cast<double>(largest)));
}

}  // namespace

std::optional<PageWindowGeometry> pageWindowGeometry(const WindowConfig& config, QSize largest) {
    for (const auto* value : {&config.left, &config.top, &config.width, &config.height,
                              &config.minWidth, &config.minHeight}) {
        // All six values are checked, including one whose partner is missing, so a NaN left
        // without a top still refuses the request.
        if (*value && !std::isfinite(**value)) {
            return std::nullopt;
        }
    }
    PageWindowGeometry geometry;
    if (config.left && config.top) {
        geometry.topLeft = QPoint(clampedPlace(*config.left, largest.width()),
                                  clampedPlace(*config.top, largest.height()));
    }
    if (config.width && config.height) {
        geometry.size = QSize(clampedSize(*config.width, largest.width()),
                              clampedSize(*config.height, largest.height()));
    }
    if (config.minWidth && config.minHeight) {
        geometry.minimum = QSize(clampedSize(*config.minWidth, largest.width()),
                                 clampedSize(*config.minHeight, largest.height()));
    }
    return geometry;
}

}  // namespace orvane
