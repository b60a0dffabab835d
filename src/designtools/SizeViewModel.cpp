/*
 * Builds the titled size row. Its buttons match size or edges, or exchange positions. The left and
 * right mouse buttons run the same kind with opposite lock-aspect-ratio flags. A click runs
 * PowerPoint's readiness check on the GUI thread. Only if that passes, the resize goes onto the
 * design tools' serial queue, and the click returns without waiting. Queued resizes reach
 * PowerPoint one at a time, in click order.
 */
#include "designtools/SizeViewModel.h"

#include "designtools/DesignTools.h"
#include "host/HostReadiness.h"
#include "host/PowerPoint.h"

namespace orvane {

SizeViewModel::SizeViewModel(QObject* parent) : QObject(parent) {}

void SizeViewModel::resize(PowerPointResizeMode kind, bool lockAspectRatio) {
    // Called from the queue's background drain, so it blocks that thread, not the GUI, until the
    // script has run.
    PowerPoint::shared().resize(kind, lockAspectRatio);
}

void SizeViewModel::resizeClicked(PowerPointResizeMode kind, bool lockAspectRatio) {
    if (!HostReadiness::ensureHostReady(ApplicationKind::powerPoint)) {
        return;
    }
    // Only the kind and flag are captured, not this. Because resize is static, queued work never
    // touches the view model, even if the view model is gone before the work runs.
    designToolsQueue().run([kind, lockAspectRatio] { resize(kind, lockAspectRatio); });
}

DesignToolsRow SizeViewModel::row() {
    // The right button locks the aspect ratio; the exchange button is the other way round.
    const auto button = [this](const char* key, PowerPointResizeMode kind, bool leftLocks) {
        return DesignToolsSlot::button(
            key, [this, kind, leftLocks] { resizeClicked(kind, leftLocks); },
            [this, kind, leftLocks] { resizeClicked(kind, !leftLocks); });
    };
    using Mode = PowerPointResizeMode;
    // The third line holds two buttons, not three.
    return {"DesignTools.Size",
            {
                {button("DesignTools.ResizeSameHeight", Mode::height, false),
                 button("DesignTools.ResizeSameWidth", Mode::width, false),
                 button("DesignTools.ResizeSameSize", Mode::size, false)},
                {button("DesignTools.ResizeSameLeft", Mode::left, false),
                 button("DesignTools.ResizeSameRight", Mode::right, false),
                 button("DesignTools.ExchangePosition", Mode::exchange, true)},
                {button("DesignTools.ResizeSameTop", Mode::top, false),
                 button("DesignTools.ResizeSameBottom", Mode::bottom, false)},
            },
            false};
}

}  // namespace orvane
