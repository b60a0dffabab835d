/*
 * Builds the dock row of the design tools page and an invisible placeholder row. The dock row has
 * a title and two lines, each holding two dock buttons and a hidden third slot. A click runs
 * PowerPoint's readiness check and, only if it passes, the shared PowerPoint object's dock script
 * on the calling thread. The placeholder has no title and one line of hidden buttons, so it only
 * takes up a row's space.
 */
#include "designtools/DockViewModel.h"

#include "host/HostReadiness.h"
#include "host/PowerPoint.h"

namespace orvane {

DockViewModel::DockViewModel(QObject* parent) : QObject(parent) {}

// When the readiness check fails, the click does nothing: no dock is queued or retried.
void DockViewModel::dockClicked(DockMode mode) {
    if (HostReadiness::ensureHostReady(ApplicationKind::powerPoint)) {
        PowerPoint::shared().dockShape(mode);
    }
}

DesignToolsRow DockViewModel::row() {
    // Each button's action captures this, so the row must not outlive the view model. The mode is
    // captured by value, so each button keeps its own side.
    const auto dock = [this](const char* key, DockMode mode) {
        return DesignToolsSlot::button(key, [this, mode] { dockClicked(mode); });
    };
    return {"DesignTools.Dock",
            {
                {dock("DesignTools.DockLeft", DockMode::left),
                 dock("DesignTools.DockRight", DockMode::right), DesignToolsSlot::hiddenButton()},
                {dock("DesignTools.DockTop", DockMode::top),
                 dock("DesignTools.DockBottom", DockMode::bottom), DesignToolsSlot::hiddenButton()},
            },
            false};
}

DesignToolsRow DockViewModel::placeholderRow() {
    return {std::nullopt,
            {{DesignToolsSlot::hiddenButton(), DesignToolsSlot::hiddenButton(),
              DesignToolsSlot::hiddenButton()}},
            false};
}

}  // namespace orvane
