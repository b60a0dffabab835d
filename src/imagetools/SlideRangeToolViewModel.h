#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QByteArray>

#include "app/BaseToolViewModel.h"
#include "host/SlideRangeKind.h"
#include "imagetools/HostPicker.h"
#include "platform/Json.h"
#include "platform/Services.h"
#include "platform/SettingsStore.h"

namespace orvane {

// The base of the image tools that work on a range of slides of the open presentation: the four
// values the slide range selector edits (see SlideRangeBinding::of), the host the tool talks to,
// whether to show the result when done, and the run of one background job at a time with its
// common end (show the result, keep the settings, end the busy state, tell the user of a
// failure, announce the end).
//
// GUI thread only, except the job's work, which runs on the background pool and reads nothing of
// the view model.
class SlideRangeToolViewModel : public BaseToolViewModel {
    Q_OBJECT
    Q_PROPERTY(orvane::SlideRangeKind selectedRangeMode READ selectedRangeMode WRITE
                   setSelectedRangeMode NOTIFY selectedRangeModeChanged)
    Q_PROPERTY(std::vector<std::int64_t> slideRange READ slideRange WRITE setSlideRange NOTIFY
                   slideRangeChanged)
    Q_PROPERTY(bool includeHiddenSlides READ includeHiddenSlides WRITE setIncludeHiddenSlides NOTIFY
                   includeHiddenSlidesChanged)
    Q_PROPERTY(bool isOpenFinderAfterDone READ isOpenFinderAfterDone WRITE setIsOpenFinderAfterDone
                   NOTIFY isOpenFinderAfterDoneChanged)
    Q_PROPERTY(bool isExportButtonEnabled READ isExportButtonEnabled WRITE setIsExportButtonEnabled
                   NOTIFY isExportButtonEnabledChanged)

public:
    SlideRangeKind selectedRangeMode() const { return m_selectedRangeMode; }
    std::vector<std::int64_t> slideRange() const { return m_slideRange; }
    bool includeHiddenSlides() const { return m_includeHiddenSlides; }
    bool isOpenFinderAfterDone() const { return m_isOpenFinderAfterDone; }
    // Also whether the slide range is valid: the selector sets it.
    bool isExportButtonEnabled() const { return m_isExportButtonEnabled; }

    void setSelectedRangeMode(SlideRangeKind value);
    void setSlideRange(std::vector<std::int64_t> value);
    void setIncludeHiddenSlides(bool value);
    void setIsOpenFinderAfterDone(bool value);
    void setIsExportButtonEnabled(bool value);

    // Whether a job of this tool runs.
    bool isExporting() const { return m_exporting; }
    // How this tool picks its host; its page's range selector asks the same one.
    const HostPicker& host() const { return m_host; }

    // Writes the tool's stored record; run at the end of every job.
    virtual void saveSettings() const = 0;

signals:
    void selectedRangeModeChanged(orvane::SlideRangeKind value);
    void slideRangeChanged(const std::vector<std::int64_t>& value);
    void includeHiddenSlidesChanged(bool value);
    void isOpenFinderAfterDoneChanged(bool value);
    void isExportButtonEnabledChanged(bool value);
    // A job ended and the busy state is over; false when it did not produce its result.
    void exportFinished(bool succeeded);

protected:
    // For a tool that runs its jobs without startJob.
    void setExporting(bool exporting) { m_exporting = exporting; }
    // Which assignments of the five values above emit their change signal.
    enum class Announcing {
        changesOnly,
        // Also an assignment of the value already held: for a tool whose reactions to an
        // assignment must run again on the same value.
        everyAssignment,
    };

    SlideRangeToolViewModel(ToolKind kind, HostPicker host, QObject* parent,
                            Announcing announcing = Announcing::changesOnly);

    // How a finished job's result is shown when isOpenFinderAfterDone is on.
    enum class ResultDisplay {
        // The result is a folder, opened.
        openFolder,
        // The result is a file, shown selected in its folder.
        revealFile,
    };

    // Where a job's result goes and what its end says.
    struct JobEnd {
        // The folder or file the job writes.
        std::string result;
        ResultDisplay display = ResultDisplay::openFolder;
        // The localisation key of the alert text when the job fails.
        std::string failureKey;
    };

    // Shows the busy state with the localised text of a key; callable from any thread. A job
    // reports each of its stages through it.
    using BusyStage = std::function<void(std::string_view key)>;

    // The checks before a job asks anything of the user: no job of this tool runs, the current
    // host is ready (the readiness check shows its own alert) and has a presentation open (or an
    // alert says so).
    bool readyToStart();
    // The sorted slide numbers of the chosen range in the open presentation; none (with an alert)
    // when the query fails or finds no slide.
    std::optional<std::vector<int>> chosenSlides();

    // Marks the tool as exporting and runs `work` on the background pool; `work` returns whether
    // it succeeded. Then, on the GUI thread and while the view model lives, the job ends: the
    // result is shown on success when asked for, the settings are saved, the busy state ends, a
    // failure is told in an alert of `end.failureKey` and exportFinished is emitted.
    void startJob(std::function<bool(const BusyStage& busy)> work, JobEnd end);

    // An alert with the common error title and the localised text of the key. It is the tool's
    // own: it comes over the tool's window, also when it comes up later (behind another alert, at
    // the end of a job) while another window is active. GUI thread.
    void showError(std::string_view messageKey);

    // The record stored under the key, when there is one that decodes.
    template <class Record>
    static std::optional<Record> storedRecord(const char* key) {
        const auto data = platform::settings().data(key);
        if (!data) {
            return std::nullopt;
        }
        return json::decode<Record>(data->toStdString());
    }
    template <class Record>
    static void storeRecord(const char* key, const Record& record) {
        platform::settings().setData(key, QByteArray::fromStdString(record.toJson().dump()));
    }

private:
    template <class Value, class Argument>
    void assign(Value& field, Value value,
                void (SlideRangeToolViewModel::*changed)(Argument));
    void finishJob(bool succeeded, const JobEnd& end);

    HostPicker m_host;
    Announcing m_announcing;
    SlideRangeKind m_selectedRangeMode = SlideRangeKind::allSlides;
    std::vector<std::int64_t> m_slideRange;
    bool m_includeHiddenSlides = true;
    bool m_isOpenFinderAfterDone = false;
    bool m_isExportButtonEnabled = true;
    bool m_exporting = false;
};

}  // namespace orvane
