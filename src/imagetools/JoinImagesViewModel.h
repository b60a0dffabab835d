#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QSizeF>

#include "host/AppleScriptBase.h"
#include "imagetools/JoinImagesSettings.h"
#include "imagetools/SlideRangeToolViewModel.h"
#include "imagetools/WatermarkImageItem.h"
#include "imagetools/WatermarkSettingKind.h"

class QTemporaryDir;

namespace orvane {

// The join tool's view model: the live settings the pages bind to, the slide range the selector
// edits, the preview's page images, and the tool's two jobs. A preview load has the host export
// the presentation to a temporary PDF and renders every slide at preview size; an export renders
// the slides the preview shows at the chosen width and writes one JPEG image of them, laid out as
// the preview lays them out. A preview load whose PDF gives not one page shows that failure and
// keeps the preview it had.
//
// Each job renders into a folder of its own inside the preview folder and removes its PDF once
// rendered. A preview load's folder stays while its pages are shown or are the next to show; an
// export's goes when the export ends.
//
// Host work runs on the background pool; everything the user sees, and every read or write of the
// settings, happens on the GUI thread (the full-size composition works on a snapshot of the
// settings taken there). Jobs are not ordered among each other: whichever ends last sets the busy
// state. Made by the join window and kept as long as it.
class JoinImagesViewModel : public SlideRangeToolViewModel {
    Q_OBJECT

public:
    struct Options {
        // Empty: the object of the current host kind.
        HostPicker host;
        // Where the jobs make their folders of page images; empty: the process's private
        // temporary directory, asked for by each job as it starts. Without one the jobs fail.
        std::string previewImagesFolderPath;
    };

    // The user-defaults key of the stored appearance record.
    static constexpr const char* joinImagesSettingKey = "joinImagesSettingKey";

    // Opens the result when done and leaves hidden slides out unless the stored settings say
    // otherwise. Loads the stored settings, selects the stored watermark kind, reads the slide
    // aspect, starts the first preview load when the host is ready, and enters the tool registry.
    // Every assignment of the slide range values announces itself; once the settings are loaded,
    // one of includeHiddenSlides reloads the preview (when the host is ready) and one of
    // slideRange recomposes it.
    explicit JoinImagesViewModel(Options options = {}, QObject* parent = nullptr);
    ~JoinImagesViewModel() override;

    JoinImagesSettings& currentSettings() const { return *m_currentSettings; }
    // A page's write through one of the settings objects ends here: the unchanged settings object
    // is assigned back, which announces a change of the view model.
    void settingsWritten();

    bool isLoadSuccess() const { return m_isLoadSuccess; }
    const std::optional<AppleScriptBase::PageImages>& allSlidesWithPath() const {
        return m_allSlidesWithPath;
    }
    // The slide of each page of the preview, in the preview's order: what an export joins.
    const std::vector<int>& previewSlides() const { return m_previewSlides; }
    bool isFirstLoad() const { return m_isFirstLoad; }

    // The shell's hook after the window was opened or shown again: the first call only marks the
    // first load as done (construction started it); later calls reload when the host is ready.
    // refreshThen's `done` runs once the readiness check is over: for the first call, the one
    // construction made, once the user has answered its alert.
    void refresh() override;
    void refreshThen(std::function<void()> done) override;
    // The frame's check button: reload.
    void check() override;
    // The Export button: checks, asks where to save, then exports in the background. A press
    // while an export runs is ignored: two jobs would write the same page files.
    void exportImage();
    // Recomposes the preview from slideRange and the rendered page images: the slides of the
    // range that the last load rendered, in the range's order.
    void refreshPreview();
    void loadSettings();
    void saveSettings() const override;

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
    // The slide size when a presentation is open; GUI thread.
    std::optional<QSizeF> checkEnvironment();

    JoinImagesSettings* m_currentSettings;
    bool m_isLoadSuccess = false;
    std::optional<AppleScriptBase::PageImages> m_allSlidesWithPath;
    // The folders of the pages of m_allSlidesWithPath and of the pages the preview shows; the
    // same one once the preview has been recomposed after a load.
    std::shared_ptr<QTemporaryDir> m_renderedFolder;
    std::shared_ptr<QTemporaryDir> m_previewFolder;
    std::vector<int> m_previewSlides;
    // As given; empty: the private temporary folder.
    std::string m_previewImagesFolderPath;
    bool m_isFirstLoad = true;
    // While the readiness check made at construction waits for the user, the first refresh's
    // completion waits with it.
    bool m_firstCheckPending = false;
    std::function<void()> m_afterFirstCheck;
};

}  // namespace orvane
