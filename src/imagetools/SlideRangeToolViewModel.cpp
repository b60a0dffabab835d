/*
 * Backs the slide range tools: setters that share one assign helper, the pre-job checks, the slide
 * query and the life of one background job. startJob sets m_exporting and runs the work off the
 * GUI thread. Busy updates and the job's end are routed back through runOnMain, guarded by a
 * QPointer so that a destroyed view model is never touched. For jobs started here, finishJob is
 * the one place that clears m_exporting.
 */
#include "imagetools/SlideRangeToolViewModel.h"

#include <QPointer>

#include "host/HostReadiness.h"
#include "platform/Dialogs.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"

namespace orvane {

SlideRangeToolViewModel::SlideRangeToolViewModel(ToolKind kind, HostPicker host, QObject* parent,
                                                 Announcing announcing)
    : BaseToolViewModel(kind, parent), m_host(std::move(host)), m_announcing(announcing) {}

template <class Value, class Argument>
void SlideRangeToolViewModel::assign(Value& field, Value value,
                                     void (SlideRangeToolViewModel::*changed)(Argument)) {
    // In everyAssignment mode, even an equal value is stored and announced again.
    if (field == value && m_announcing == Announcing::changesOnly) {
        return;
    }
    field = std::move(value);
    // Emits the stored field, because the argument has been moved from.
    emit(this->*changed)(field);
}

void SlideRangeToolViewModel::setSelectedRangeMode(SlideRangeKind value) {
    assign(m_selectedRangeMode, value, &SlideRangeToolViewModel::selectedRangeModeChanged);
}

void SlideRangeToolViewModel::setSlideRange(std::vector<std::int64_t> value) {
    assign(m_slideRange, std::move(value), &SlideRangeToolViewModel::slideRangeChanged);
}

void SlideRangeToolViewModel::setIncludeHiddenSlides(bool value) {
    assign(m_includeHiddenSlides, value, &SlideRangeToolViewModel::includeHiddenSlidesChanged);
}

void SlideRangeToolViewModel::setIsOpenFinderAfterDone(bool value) {
    assign(m_isOpenFinderAfterDone, value, &SlideRangeToolViewModel::isOpenFinderAfterDoneChanged);
}

void SlideRangeToolViewModel::setIsExportButtonEnabled(bool value) {
    assign(m_isExportButtonEnabled, value, &SlideRangeToolViewModel::isExportButtonEnabledChanged);
}

void SlideRangeToolViewModel::showError(std::string_view messageKey) {
    // The view model lies in the tool's window, which it names.
    const platform::Dialogs::AskedFrom asking(platform::dialogs(), this);
    platform::dialogs().showAlert(platform::localized("Global.Error.Title"),
                                  platform::localized(messageKey));
}

bool SlideRangeToolViewModel::readyToStart() {
    // The exporting check comes first, so a second start during a job returns quietly without
    // asking the host.
    if (m_exporting || !HostReadiness::ensureHostReady(currentApplicationKind())) {
        return false;
    }
    if (!m_host().hasOpenPresentation()) {
        showError("Global.PowerPoint.PresentationMissing");
        return false;
    }
    return true;
}

std::optional<std::vector<int>> SlideRangeToolViewModel::chosenSlides() {
    const auto slides =
        m_host().getSlideIndices(m_selectedRangeMode, m_includeHiddenSlides, m_slideRange, true);
    // A failed query and an empty result share one alert.
    if (!slides || slides->empty()) {
        showError("Global.PowerPoint.SlideMissing");
        return std::nullopt;
    }
    // Each element is converted to int on copy.
    return std::vector<int>(slides->begin(), slides->end());
}

void SlideRangeToolViewModel::startJob(std::function<bool(const BusyStage& busy)> work,
                                       JobEnd end) {
    m_exporting = true;
    // The lambdas run after this call returns, so they hold a guarded pointer and check it only on
    // the main thread.
    QPointer<SlideRangeToolViewModel> self(this);
    platform::runInBackground([self, work = std::move(work), end = std::move(end)] {
        const BusyStage busy = [self](std::string_view key) {
            // The key is copied into a std::string because the view may not outlive the queued
            // call.
            platform::runOnMain([self, key = std::string(key)] {
                if (self) {
                    self->setBusy(true, key);
                }
            });
        };
        const bool succeeded = work(busy);
        // end is captured by copy, since the work lambda is gone by the time the main-thread call
        // runs.
        platform::runOnMain([self, succeeded, end] {
            if (self) {
                self->finishJob(succeeded, end);
            }
        });
    });
}

void SlideRangeToolViewModel::finishJob(bool succeeded, const JobEnd& end) {
    // The result is opened only on success, and only when the option is on.
    if (succeeded && m_isOpenFinderAfterDone) {
        if (end.display == ResultDisplay::openFolder) {
            platform::workspace().openFile(end.result);
        } else {
            platform::workspace().revealFile(end.result);
        }
    }
    // Kept after every job that got past the panel, whatever it wrote.
    saveSettings();
    // Busy state and m_exporting are cleared before the alert and the signal, so listeners of
    // exportFinished see isExporting false.
    setBusy(false, "");
    m_exporting = false;
    if (!succeeded) {
        showError(end.failureKey);
    }
    // Emitted on both success and failure.
    emit exportFinished(succeeded);
}

}  // namespace orvane
