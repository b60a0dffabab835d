/*
 * Builds the titled rotation row. It has one line of quarter-turn buttons and one line of flip
 * buttons, each line ending in a hidden slot. A click runs PowerPoint's readiness check and, only
 * if it passes, calls rotate or flip on the shared PowerPoint object. That call runs synchronously
 * on the calling thread.
 */
#include "designtools/RotationViewModel.h"

#include "host/HostReadiness.h"
#include "host/PowerPoint.h"

namespace orvane {

RotationViewModel::RotationViewModel(QObject* parent) : QObject(parent) {}

// A failed readiness check leaves the selection untouched; nothing is queued.
void RotationViewModel::rotateClicked(std::int64_t degrees) {
    if (HostReadiness::ensureHostReady(ApplicationKind::powerPoint)) {
        PowerPoint::shared().rotate(degrees);
    }
}

void RotationViewModel::flipClicked(FlipMode mode) {
    if (HostReadiness::ensureHostReady(ApplicationKind::powerPoint)) {
        PowerPoint::shared().flip(mode);
    }
}

DesignToolsRow RotationViewModel::row() {
    // Degrees and mode are captured by value per button: RotateLeft passes -90 and RotateRight
    // passes 90 to rotateClicked.
    const auto rotate = [this](const char* key, std::int64_t degrees) {
        return DesignToolsSlot::button(key, [this, degrees] { rotateClicked(degrees); });
    };
    const auto flip = [this](const char* key, FlipMode mode) {
        return DesignToolsSlot::button(key, [this, mode] { flipClicked(mode); });
    };
    // Unlike the dock, selection and size rows, this row passes true as its last member.
    return {"DesignTools.Rotation",
            {
                {rotate("DesignTools.RotateLeft", -90), rotate("DesignTools.RotateRight", 90),
                 DesignToolsSlot::hiddenButton()},
                {flip("DesignTools.FlipHorizontal", FlipMode::msoFlipHorizontal),
                 flip("DesignTools.FlipVertical", FlipMode::msoFlipVertical),
                 DesignToolsSlot::hiddenButton()},
            },
            true};
}

}  // namespace orvane
