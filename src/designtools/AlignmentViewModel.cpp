/*
 * Turns the alignment row's clicks into PowerPoint commands. Align and distribute clicks read the
 * root's reference, pass PowerPoint's readiness check and queue the command on the design tools'
 * serial queue. The reference button flips the root's flag after the same check. row() builds the
 * three lines of buttons, whose actions capture this.
 */
#include "designtools/AlignmentViewModel.h"

#include "app/HomeViewModel.h"
#include "designtools/DesignTools.h"
#include "host/HostReadiness.h"
#include "host/PowerPoint.h"

namespace orvane {

AlignmentViewModel::AlignmentViewModel(HomeViewModel& root, QObject* parent)
    : QObject(parent), m_root(root) {}

void AlignmentViewModel::align(AlignMode mode, bool relativeToSlide) {
    PowerPoint::shared().align(mode, relativeToSlide);
}

void AlignmentViewModel::distribute(DistributeMode mode, bool relativeToSlide) {
    PowerPoint::shared().distribute(mode, relativeToSlide);
}

void AlignmentViewModel::alignClicked(AlignMode mode) {
    // Read before the check: the value in force at the click travels with the work.
    const bool relativeToSlide = m_root.isRelativeToSlide();
    if (!HostReadiness::ensureHostReady(ApplicationKind::powerPoint)) {
        return;
    }
    // The queued work captures only the mode and the reference, not this, so it never touches the
    // view model.
    designToolsQueue().run([mode, relativeToSlide] { align(mode, relativeToSlide); });
}

void AlignmentViewModel::distributeClicked(DistributeMode mode) {
    const bool relativeToSlide = m_root.isRelativeToSlide();
    if (!HostReadiness::ensureHostReady(ApplicationKind::powerPoint)) {
        return;
    }
    designToolsQueue().run([mode, relativeToSlide] { distribute(mode, relativeToSlide); });
}

void AlignmentViewModel::referenceClicked() {
    if (!HostReadiness::ensureHostReady(ApplicationKind::powerPoint)) {
        return;
    }
    // The page renames the reference button on the root's isRelativeToSlideChanged, not here.
    m_root.setIsRelativeToSlide(!m_root.isRelativeToSlide());
}

std::string AlignmentViewModel::referenceKey() const {
    return m_root.isRelativeToSlide() ? "DesignTools.AlignToSlide" : "DesignTools.AlignToObjects";
}

DesignToolsRow AlignmentViewModel::row() {
    const auto alignButton = [this](const char* key, AlignMode mode) {
        return DesignToolsSlot::button(key, [this, mode] { alignClicked(mode); });
    };
    const auto distributeButton = [this](const char* key, DistributeMode mode) {
        return DesignToolsSlot::button(key, [this, mode] { distributeClicked(mode); });
    };
    // Three lines: left, centre and right; top, middle and bottom; then the two distributions and
    // the reference button, whose key is read once here and later updated by the page. The final
    // false means the row has no filler.
    return {"DesignTools.Alignment",
            {
                {alignButton("DesignTools.AlignLeft", AlignMode::left),
                 alignButton("DesignTools.AlignCenter", AlignMode::center),
                 alignButton("DesignTools.AlignRight", AlignMode::right)},
                {alignButton("DesignTools.AlignTop", AlignMode::top),
                 alignButton("DesignTools.AlignMiddle", AlignMode::middle),
                 alignButton("DesignTools.AlignBottom", AlignMode::bottom)},
                {distributeButton("DesignTools.DistributeHorizontal", DistributeMode::horizontally),
                 distributeButton("DesignTools.DistributeVertical", DistributeMode::vertically),
                 DesignToolsSlot::button(referenceKey(), [this] { referenceClicked(); })},
            },
            false};
}

}  // namespace orvane
