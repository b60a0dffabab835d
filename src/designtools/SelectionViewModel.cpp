/*
 * Builds the titled selection row, which has three lines. The first holds group and ungroup. The
 * second brings the shapes to the front or one step forward. The third sends them to the back or
 * one step backward. Each click runs PowerPoint's readiness check and, only if it passes, the
 * matching call on the shared PowerPoint object, synchronously on the calling thread.
 */
#include "designtools/SelectionViewModel.h"

#include "host/HostReadiness.h"
#include "host/PowerPoint.h"

namespace orvane {

SelectionViewModel::SelectionViewModel(QObject* parent) : QObject(parent) {}

void SelectionViewModel::groupClicked() {
    if (HostReadiness::ensureHostReady(ApplicationKind::powerPoint)) {
        PowerPoint::shared().group();
    }
}

void SelectionViewModel::ungroupClicked() {
    if (HostReadiness::ensureHostReady(ApplicationKind::powerPoint)) {
        PowerPoint::shared().ungroup();
    }
}

// One handler serves all four stacking buttons; the mode captured by each button picks the order.
void SelectionViewModel::zOrderClicked(ZOrderMode mode) {
    if (HostReadiness::ensureHostReady(ApplicationKind::powerPoint)) {
        PowerPoint::shared().zOrder(mode);
    }
}

DesignToolsRow SelectionViewModel::row() {
    const auto order = [this](const char* key, ZOrderMode mode) {
        return DesignToolsSlot::button(key, [this, mode] { zOrderClicked(mode); });
    };
    // Each line ends in an empty slot rather than a hidden button: the first line passes 6, the
    // other two pass 4.
    return {"DesignTools.Selection",
            {
                {DesignToolsSlot::button("DesignTools.Group", [this] { groupClicked(); }),
                 DesignToolsSlot::button("DesignTools.Ungroup", [this] { ungroupClicked(); }),
                 DesignToolsSlot::emptySlot(6)},
                {order("DesignTools.ArrangeBringToFront", ZOrderMode::msoBringToFront),
                 order("DesignTools.ArrangeBringForward", ZOrderMode::msoBringForward),
                 DesignToolsSlot::emptySlot(4)},
                {order("DesignTools.ArrangeSendToBack", ZOrderMode::msoSendToBack),
                 order("DesignTools.ArrangeSendBackward", ZOrderMode::msoSendBackward),
                 DesignToolsSlot::emptySlot(4)},
            },
            false};
}

}  // namespace orvane
