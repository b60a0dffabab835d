#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QSizeF>

#include "app/BaseToolViewModel.h"
#include "host/AppleScriptBase.h"
#include "host/SlideRangeKind.h"
#include "imagetools/HostPicker.h"
#include "imagetools/JoinImagesSettings.h"
#include "imagetools/WatermarkImageItem.h"
#include "imagetools/WatermarkSettingKind.h"

namespace orvane {

// The join tool's view model: the live settings the pages bind to, the slide range the selector
// edits, the preview's page images, and the tool's two jobs. A preview load has the host export
// the presentation to a temporary PDF and renders every slide at preview size into the preview
// folder; an export renders the chosen slides at the chosen width and writes one JPEG image.
//
// Host work runs on the background pool; everything the user sees, and every read or write of the
// settings, happens on the GUI thread (the full-size composition works on a snapshot of the
// settings taken there). Jobs are not ordered among each other: whichever ends last sets the busy
// state. Made by the join window and kept as long as it.
class JoinImagesViewModel : public BaseToolViewModel {
    Q_OBJECT
    Q_PROPERTY(bool isExportButtonEnabled READ isExportButtonEnabled WRITE
                   setIsExportButtonEnabled NOTIFY isExportButtonEnabledChanged)
    Q_PROPERTY(bool isOpenFinderAfterDone READ isOpenFinderAfterDone WRITE
                   setIsOpenFinderAfterDone NOTIFY isOpenFinderAfterDoneChanged)
    Q_PROPERTY(bool includeHiddenSlides READ includeHiddenSlides WRITE setIncludeHiddenSlides
                   NOTIFY includeHiddenSlidesChanged)

public:
    // Picks the host object anew before each host call, on the calling thread. By default the
    // object of the current host kind.
    using HostPicker = orvane::HostPicker;

    struct Options {
        HostPicker host;
        // Where page images are rendered; empty: the process's temporary directory.
        std::string previewImagesFolderPath;
    };

    // The user-defaults key of the stored appearance record.
    static constexpr const char* joinImagesSettingKey = "joinImagesSettingKey";

    // Loads the stored settings, selects the stored watermark kind, reads the slide aspect, starts
    // the first preview load when the host is ready, and enters the tool registry.
    explicit JoinImagesViewModel(Options options = {}, QObject* parent = nullptr);
    ~JoinImagesViewModel() override;

    JoinImagesSettings& currentSettings() const { return *m_currentSettings; }
    // The host the tool talks to, for the page's slide range selector.
    const HostPicker& hostPicker() const { return m_host; }
    // A page's write through one of the settings objects ends here: the unchanged settings object
    // is assigned back, which announces a change of the view model.
    void settingsWritten();

    bool isExportButtonEnabled() const { return m_isExportButtonEnabled; }
    void setIsExportButtonEnabled(bool value);
    bool isOpenFinderAfterDone() const { return m_isOpenFinderAfterDone; }
    void setIsOpenFinderAfterDone(bool value);
    SlideRangeKind selectedRangeMode() const { return m_selectedRangeMode; }
    void setSelectedRangeMode(SlideRangeKind value);
    bool includeHiddenSlides() const { return m_includeHiddenSlides; }
    // Stores the flag, then reloads the preview once settings are loaded and the host is ready.
    void setIncludeHiddenSlides(bool value);
    const std::vector<std::int64_t>& slideRange() const { return m_slideRange; }
    // Stores the numbers, then recomposes the preview once settings are loaded.
    void setSlideRange(std::vector<std::int64_t> value);

    bool isLoadSuccess() const { return m_isLoadSuccess; }
    const std::optional<AppleScriptBase::PageImages>& allSlidesWithPath() const {
        return m_allSlidesWithPath;
    }
    const std::string& previewImagesFolderPath() const { return m_previewImagesFolderPath; }
    bool isFirstLoad() const { return m_isFirstLoad; }

    // The shell's hook after the window was opened or shown again: the first call only marks the
    // first load as done (construction started it); later calls reload.
    void refresh() override;
    // The frame's check button: reload.
    void check() override;
    // The Export button: checks, asks where to save, then exports in the background.
    void exportImage();
    // Recomposes the preview from slideRange and the rendered page images.
    void refreshPreview();
    void loadSettings();
    void saveSettings();

    // The watermark kind selector.
    bool isWatermarkKindSelected(WatermarkSettingKind kind) const;
    // Makes the kind the selected one; a kind that was not selected also becomes the drawn
    // watermark. Always announces a change.
    void selectWatermarkKind(WatermarkSettingKind kind);

    // The watermark picture picker.
    bool isImageChecked(const WatermarkImageItem& item) const;
    // The check box only ever selects.
    void checkImage(const WatermarkImageItem& item);
    // A click on a picture toggles its selection.
    void clickImage(const WatermarkImageItem& item);
    void deleteImage(const WatermarkImageItem& item);
    void addImages();

signals:
    void currentSettingsChanged();
    void isExportButtonEnabledChanged(bool value);
    void isOpenFinderAfterDoneChanged(bool value);
    void selectedRangeModeChanged();
    void includeHiddenSlidesChanged(bool value);
    void slideRangeChanged();
    // A preview load or an export job has ended, whatever its outcome.
    void jobFinished();

private:
    struct Job;

    void touch();
    // The shell's readiness check for the current host kind; shows the user what to do when the
    // host is not ready. GUI thread.
    bool hostReady() const;
    void startReload();
    void startExport(QSizeF slideSize, std::string path);
    std::pair<bool, std::optional<QSizeF>> checkEnvironment();

    HostPicker m_host;
    JoinImagesSettings* m_currentSettings;
    bool m_isExportButtonEnabled = true;
    bool m_isOpenFinderAfterDone = true;
    SlideRangeKind m_selectedRangeMode = SlideRangeKind::allSlides;
    bool m_includeHiddenSlides = false;
    std::vector<std::int64_t> m_slideRange;
    bool m_isLoadSuccess = false;
    std::optional<AppleScriptBase::PageImages> m_allSlidesWithPath;
    std::string m_previewImagesFolderPath;
    bool m_isFirstLoad = true;
};

}  // namespace orvane
