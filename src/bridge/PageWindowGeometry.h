#pragma once

#include <optional>

#include <QPoint>
#include <QSize>

#include "bridge/WindowConfig.h"

namespace orvane {

// The frame values of a page's setWindow request as whole points that a window can take: sizes
// at least 1 and at most `largest`, places (from the main screen's top-left corner) at most
// `largest` away in either direction. Each is there when the page gave both of its values.
struct PageWindowGeometry {
    std::optional<QPoint> topLeft;
    std::optional<QSize> size;
    std::optional<QSize> minimum;
};

// None when a value that would be read is not a finite number.
std::optional<PageWindowGeometry> pageWindowGeometry(const WindowConfig& config, QSize largest);

}  // namespace orvane
