#include "host/PowerPoint.h"

namespace orvane {

void PowerPoint::rotate(std::int64_t) const {}
void PowerPoint::flip(FlipMode) const {}
void PowerPoint::exchange(ExchangeMode, bool) const {}
void PowerPoint::resizeSameSize(PowerPointResizeMode, bool) const {}
void PowerPoint::resizeSameEdge(PowerPointResizeMode, bool) const {}
void PowerPoint::resize(PowerPointResizeMode, bool) const {}

std::string PowerPoint::lockAspectRatioStatement(std::string_view shape, bool locked) {
    return "set lock aspect ratio of " + std::string(shape) + " to " + (locked ? "true" : "false");
}

}  // namespace orvane
