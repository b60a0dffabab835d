#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/BaseToolViewModel.h"
#include "host/SlideRangeKind.h"
#include "imagetools/HostPicker.h"
#include "platform/Json.h"

namespace orvane {

// The export-image-presentation tool: turns the chosen slides of the open presentation into a new
// presentation of the host's own type (pptx for PowerPoint, key for Keynote) at a path the user
// picks, each slide one full-slide picture of a source slide at twice its size in pixels. Whether
// to show the new file afterwards is kept in the user defaults under "exportImagesPresentation".
//
// Made with its tool window, which lives as long as the application; it enters the tool registry
// when made. GUI thread only: the Export action asks the host and shows its panel on the GUI
// thread, then exports on a background thread and reports back on the GUI thread.
class ExportImagePresentationViewModel : public BaseToolViewModel {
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
    // The stored record. Both keys are required when reading; the id is written fresh at every
    // save and never read.
    struct UserSettings {
        std::string id;
        bool isOpenFinderAfterDone = false;

        static std::optional<UserSettings> fromJson(const json::Json& value);
        json::OrderedJson toJson() const;
    };

    static constexpr const char* userDefaultsKey = "exportImagesPresentation";
    // Pixels per point of the slide pictures.
    static constexpr double pictureScale = 2;

    // Reads the stored settings and enters the tool registry.
    explicit ExportImagePresentationViewModel(HostPicker host = currentHost(),
                                              QObject* parent = nullptr);

    SlideRangeKind selectedRangeMode() const { return m_selectedRangeMode; }
    std::vector<std::int64_t> slideRange() const { return m_slideRange; }
    bool includeHiddenSlides() const { return m_includeHiddenSlides; }
    bool isOpenFinderAfterDone() const { return m_isOpenFinderAfterDone; }
    bool isExportButtonEnabled() const { return m_isExportButtonEnabled; }

    void setSelectedRangeMode(SlideRangeKind value);
    void setSlideRange(std::vector<std::int64_t> value);
    void setIncludeHiddenSlides(bool value);
    void setIsOpenFinderAfterDone(bool value);
    void setIsExportButtonEnabled(bool value);

    // The Export button: checks the host, asks it for the slide numbers, asks the user where to
    // save the presentation, and queues the export. Returns once the job is queued or the flow
    // stopped (with an alert where the user needs one). Ignored while a job of this tool runs.
    void runExport();
    bool isExporting() const { return m_exporting; }
    // How this tool picks its host; its page's range selector asks the same one.
    const HostPicker& host() const { return m_host; }

    // A missing or undecodable record changes nothing.
    void loadSettings();
    void saveSettings() const;

signals:
    void selectedRangeModeChanged(orvane::SlideRangeKind value);
    void slideRangeChanged(const std::vector<std::int64_t>& value);
    void includeHiddenSlidesChanged(bool value);
    void isOpenFinderAfterDoneChanged(bool value);
    void isExportButtonEnabledChanged(bool value);
    // A queued job ended and the busy state is over; false when no new presentation was saved.
    void exportFinished(bool succeeded);

private:
    struct Job;
    void finishJob(bool succeeded, const std::string& target);

    HostPicker m_host;
    SlideRangeKind m_selectedRangeMode = SlideRangeKind::allSlides;
    std::vector<std::int64_t> m_slideRange;
    bool m_includeHiddenSlides = true;
    bool m_isOpenFinderAfterDone = false;
    bool m_isExportButtonEnabled = true;
    bool m_exporting = false;
};

}  // namespace orvane
