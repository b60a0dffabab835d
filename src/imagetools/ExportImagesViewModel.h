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

// The export-images tool: writes the chosen slides of the open presentation as PNG files, all of
// one pixel width, into a folder the user picks (slide 4 gives 4.png). The width and whether to
// open the folder afterwards are kept in the user defaults under "exportImages".
//
// Made with its tool window, which lives as long as the application; it enters the tool registry
// when made. GUI thread only: the Export action asks the host and shows its panel on the GUI
// thread, then exports on a background thread and reports back on the GUI thread.
class ExportImagesViewModel : public BaseToolViewModel {
    Q_OBJECT
    Q_PROPERTY(int imageWidth READ imageWidth WRITE setImageWidth NOTIFY imageWidthChanged)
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
    // The stored record. All three keys are required when reading; the id is written fresh at
    // every save and never read.
    struct UserSettings {
        std::string id;
        int imageWidth = 0;
        bool isOpenFinderAfterDone = false;

        static std::optional<UserSettings> fromJson(const json::Json& value);
        json::OrderedJson toJson() const;
    };

    static constexpr const char* userDefaultsKey = "exportImages";
    static constexpr int imageWidthMinimum = 100;
    static constexpr int imageWidthMaximum = 5000;
    static constexpr int imageWidthInterval = 1;

    // Reads the stored settings and enters the tool registry.
    explicit ExportImagesViewModel(HostPicker host = currentHost(), QObject* parent = nullptr);

    int imageWidth() const { return m_imageWidth; }
    SlideRangeKind selectedRangeMode() const { return m_selectedRangeMode; }
    std::vector<std::int64_t> slideRange() const { return m_slideRange; }
    bool includeHiddenSlides() const { return m_includeHiddenSlides; }
    bool isOpenFinderAfterDone() const { return m_isOpenFinderAfterDone; }
    bool isExportButtonEnabled() const { return m_isExportButtonEnabled; }

    void setImageWidth(int value);
    void setSelectedRangeMode(SlideRangeKind value);
    void setSlideRange(std::vector<std::int64_t> value);
    void setIncludeHiddenSlides(bool value);
    void setIsOpenFinderAfterDone(bool value);
    void setIsExportButtonEnabled(bool value);

    // The Export button: checks the host, asks it for the slide size and the slide numbers, asks
    // the user for a folder, and queues the export. Returns once the job is queued or the flow
    // stopped (with an alert where the user needs one). Ignored while a job of this tool runs.
    void runExport();
    bool isExporting() const { return m_exporting; }
    // How this tool picks its host; its page's range selector asks the same one.
    const HostPicker& host() const { return m_host; }

    // A missing or undecodable record changes nothing; a stored width is taken as it is.
    void loadSettings();
    void saveSettings() const;

signals:
    void imageWidthChanged(int value);
    void selectedRangeModeChanged(orvane::SlideRangeKind value);
    void slideRangeChanged(const std::vector<std::int64_t>& value);
    void includeHiddenSlidesChanged(bool value);
    void isOpenFinderAfterDoneChanged(bool value);
    void isExportButtonEnabledChanged(bool value);
    // A queued job ended and the busy state is over; false when files are missing.
    void exportFinished(bool succeeded);

private:
    struct Job;
    void finishJob(bool succeeded, const std::string& folder);

    HostPicker m_host;
    int m_imageWidth = 1920;
    SlideRangeKind m_selectedRangeMode = SlideRangeKind::allSlides;
    std::vector<std::int64_t> m_slideRange;
    bool m_includeHiddenSlides = true;
    bool m_isOpenFinderAfterDone = false;
    bool m_isExportButtonEnabled = true;
    bool m_exporting = false;
};

}  // namespace orvane
