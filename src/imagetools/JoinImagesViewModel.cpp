#include "imagetools/JoinImagesViewModel.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include <QDateTime>
#include <QPointer>
#include <QSaveFile>
#include <QTemporaryDir>

#include "app/ToolRegistry.h"
#include "client/ClientShell.h"
#include "host/HostReadiness.h"
#include "imagetools/ColorDescription.h"
#include "imagetools/JoinSettingsRecords.h"
#include "platform/Dialogs.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/StandardPaths.h"

namespace orvane {

namespace {

// Writes the joined image whole or not at all; a file that cannot be written is logged and
// answered false.
bool writeJoinedImage(const std::string& path, const JoinLayout& layout, const QStringList& pages) {
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) {
        ORVANE_LOG_ERROR(file.errorString().toStdString());
        return false;
    }
    if (!JoinComposer::writeJpeg(layout, pages, file)) {
        return false;
    }
    if (!file.commit()) {
        ORVANE_LOG_ERROR(file.errorString().toStdString());
        return false;
    }
    return true;
}

// A fresh folder for one job's page images inside `base`, removed with its contents when the
// last holder lets go of it; none when it cannot be made. An empty base is the private temporary
// folder, asked for now: it may have gone, or been replaced, since the last job. Without one there
// is nowhere to make the folder, and nothing is made (the template would name the root or the
// working folder).
std::shared_ptr<QTemporaryDir> makePageFolder(const std::string& base, const char* job) {
    const std::filesystem::path parent =
        base.empty() ? platform::temporaryDirectory() : std::filesystem::path(base);
    if (!parent.is_absolute()) {
        return nullptr;
    }
    auto folder =
        std::make_shared<QTemporaryDir>(QString::fromStdString(parent.string()) + QLatin1Char('/') +
                                        QLatin1String(job) + QStringLiteral("-XXXXXX"));
    if (!folder->isValid()) {
        return nullptr;
    }
    return folder;
}

}  // namespace

// What a background job needs, copied on the GUI thread when it starts, so that the job never
// reads the view model itself. Its results go back through onMain(), which drops them when the
// view model is gone.
struct JoinImagesViewModel::Job {
    QPointer<JoinImagesViewModel> model;
    HostPicker host;
    std::string folder;
    SlideRangeKind rangeMode = SlideRangeKind::allSlides;
    bool includeHiddenSlides = false;
    std::vector<std::int64_t> slideRange;
    std::vector<int> previewSlides;

    explicit Job(JoinImagesViewModel& owner)
        : model(&owner),
          host(owner.host()),
          folder(owner.m_previewImagesFolderPath),
          rangeMode(owner.selectedRangeMode()),
          includeHiddenSlides(owner.includeHiddenSlides()),
          slideRange(owner.slideRange()),
          previewSlides(owner.m_previewSlides) {}

    void onMain(std::function<void(JoinImagesViewModel&)> work) const {
        platform::runOnMain([model = model, work = std::move(work)] {
            if (model) {
                work(*model);
            }
        });
    }

    // The tool's error alert, which comes over the tool's window: at once on the GUI thread (the
    // check before an export), else queued there before the job's later results.
    void showError(std::string key) const {
        runOnGuiThread([model = model, key = std::move(key)] {
            if (model) {
                model->showError(key);
            }
        });
    }

    // The message is shared with the prompt: a failed check's prompt keeps its text.
    void end(bool exportEnded = false) const {
        onMain([exportEnded](JoinImagesViewModel& m) {
            if (exportEnded) {
                m.setExporting(false);
            }
            if (m.isShowPrompt()) {
                m.setIsBusy(false);
            } else {
                m.setBusy(false, "");
            }
            emit m.jobFinished();
        });
    }

    // The host's slide numbers of a kind; an empty answer counts as none.
    std::optional<std::vector<std::int32_t>> slideIndexes(SlideRangeKind kind, bool alert) const {
        auto answer = host().getSlideIndices(kind, includeHiddenSlides, slideRange, true);
        if (answer && !answer->empty()) {
            return answer;
        }
        if (alert) {
            showError("Global.PowerPoint.SlideMissing");
        }
        return std::nullopt;
    }

    // An open presentation and its slide size; the failure is shown and stays as the prompt.
    std::optional<QSizeF> checkEnvironment() const {
        onMain([](JoinImagesViewModel& m) { m.setPrompt(true, "JoinImages.CheckEnvironment"); });
        const auto fail = [this](const char* key) {
            showError(key);
            onMain([key](JoinImagesViewModel& m) { m.setPrompt(true, key); });
            return std::optional<QSizeF>();
        };
        if (!host().hasOpenPresentation()) {
            return fail("Global.PowerPoint.PresentationMissing");
        }
        const std::optional<QSizeF> size = host().getSlideSize();
        // A size without area cannot be scaled to.
        if (!size || !(size->width() > 0) || !(size->height() > 0)) {
            return fail("Global.PowerPoint.SlideSizeGetFail");
        }
        onMain([aspect = size->height() / size->width()](JoinImagesViewModel& m) {
            m.setPrompt(false, "");
            m.currentSettings().setHeightDivideWidth(aspect);
        });
        return size;
    }

    void loadPreview() const {
        const std::optional<QSizeF> size = checkEnvironment();
        if (!size) {
            return end();
        }
        const auto all = slideIndexes(SlideRangeKind::allSlides, true);
        if (!all) {
            return end();
        }
        std::shared_ptr<QTemporaryDir> pageFolder = makePageFolder(folder, "preview");
        if (!pageFolder) {
            showError("JoinImages.PreviewFailed");
            return end();
        }
        onMain([](JoinImagesViewModel& m) { m.setBusy(true, "JoinImages.ExportPPTToPDF"); });
        const std::string pdf = host().exportTemporaryPdf();
        const double scale = previewImageWidth / size->width();
        onMain([width = size->width() * scale,
                height = size->height() * scale](JoinImagesViewModel& m) {
            m.currentSettings().setThumbImageWidth(width);
            m.currentSettings().setThumbImageHeight(height);
            m.setBusy(true, "JoinImages.ExportPDFToImage");
        });
        const auto pages =
            host().convertPdfToImages(pdf, pageFolder->path().toStdString(),
                                      std::vector<int>(all->begin(), all->end()), "", scale);
        platform::removeTemporaryPath(pdf);
        if (!pages) {
            // Gone before the end is told.
            pageFolder.reset();
            return end();
        }
        // Not one page came out: a preview of margins alone would hide that. The preview shown
        // stays.
        if (pages->empty()) {
            pageFolder.reset();
            showError("JoinImages.PreviewFailed");
            return end();
        }
        onMain([pages, pageFolder = std::move(pageFolder)](JoinImagesViewModel& m) {
            // Pages of earlier loads are not read again.
            m.currentSettings().dropCachedImages();
            m.m_allSlidesWithPath = pages;
            m.m_renderedFolder = pageFolder;
        });
        const auto range = slideIndexes(rangeMode, false);
        if (!range) {
            return end();
        }
        onMain([range, job = *this](JoinImagesViewModel& m) {
            m.setSlideRange(std::vector<std::int64_t>(range->begin(), range->end()));
            job.end();
        });
    }

    // Joins the preview's slides, in the preview's order, with the layout computed for them.
    void exportImage(QSizeF slideSize, std::string path, JoinLayout layout) const {
        onMain([](JoinImagesViewModel& m) { m.setBusy(true, "JoinImages.ExportPPTToPDF"); });
        // Everything the export renders goes before its end is told.
        std::shared_ptr<QTemporaryDir> pageFolder = makePageFolder(folder, "export");
        if (!pageFolder) {
            showError("JoinImages.ExportFailed");
            return end(true);
        }
        const std::string pdf = host().exportTemporaryPdf();
        const double scale = double(layout.imageWidth) / slideSize.width();
        onMain([](JoinImagesViewModel& m) { m.setBusy(true, "JoinImages.ExportPDFToImage"); });
        std::vector<int> toRender = previewSlides;
        std::sort(toRender.begin(), toRender.end());
        toRender.erase(std::unique(toRender.begin(), toRender.end()), toRender.end());
        const auto pages = host().convertPdfToImages(pdf, pageFolder->path().toStdString(),
                                                     toRender, "preview", scale);
        platform::removeTemporaryPath(pdf);
        if (!pages) {
            pageFolder.reset();
            showError("JoinImages.ExportFailed");
            return end(true);
        }
        onMain([](JoinImagesViewModel& m) { m.setBusy(true, "JoinImages.CreateJoinImages"); });
        QStringList files;
        for (const int slide : previewSlides) {
            const auto found =
                std::find_if(pages->begin(), pages->end(),
                             [slide](const auto& page) { return page.first == slide; });
            if (found == pages->end()) {
                break;
            }
            files << QString::fromStdString(found->second);
        }
        // A page that was not rendered means the host's export failed: a joined image with pages
        // missing, or of margins alone, is no result.
        const char* failure = "JoinImages.ExportFailed";
        if (!previewSlides.empty() && files.size() == qsizetype(previewSlides.size())) {
            failure = "JoinImages.WriteFailed";
            if (writeJoinedImage(path, layout, files)) {
                failure = nullptr;
            }
        }
        pageFolder.reset();
        onMain([path, failure, job = *this](JoinImagesViewModel& m) {
            m.saveSettings();
            if (failure) {
                m.showError(failure);
            } else if (m.isOpenFinderAfterDone()) {
                platform::workspace().revealFile(path);
            }
            job.end(true);
        });
    }
};

JoinImagesViewModel::JoinImagesViewModel(Options options, QObject* parent)
    : SlideRangeToolViewModel(ToolKind::joinImages,
                              options.host ? std::move(options.host) : currentHost(), parent,
                              Announcing::everyAssignment),
      m_currentSettings(new JoinImagesSettings(this)),
      m_previewImagesFolderPath(std::move(options.previewImagesFolderPath)) {
    setIsOpenFinderAfterDone(true);
    setIncludeHiddenSlides(false);
    connect(this, &SlideRangeToolViewModel::includeHiddenSlidesChanged, this, [this] {
        if (m_isLoadSuccess && hostReady()) {
            startReload();
        }
    });
    connect(this, &SlideRangeToolViewModel::slideRangeChanged, this, [this] {
        if (m_isLoadSuccess) {
            refreshPreview();
        }
    });
    loadSettings();
    m_currentSettings->chooseWatermarkSetting(m_currentSettings->watermarkSettingOfStoredKind());
    m_currentSettings->readSlideAspect(host()());
    // The first refresh waits for this check: whoever opened the window hears once the user has
    // answered its alert.
    m_firstCheckPending = true;
    HostReadiness::ensureHostReady(currentApplicationKind(), [model = QPointer(this)](bool ready) {
        if (!model) {
            return;
        }
        model->m_firstCheckPending = false;
        if (ready) {
            model->startReload();
        }
        if (const auto done = std::exchange(model->m_afterFirstCheck, {})) {
            done();
        }
    });
    toolRegistry().enter(*this);
}

JoinImagesViewModel::~JoinImagesViewModel() = default;

void JoinImagesViewModel::settingsWritten() {
    emit currentSettingsChanged();
}

void JoinImagesViewModel::refresh() {
    refreshThen({});
}

void JoinImagesViewModel::refreshThen(std::function<void()> done) {
    if (m_isFirstLoad) {
        m_isFirstLoad = false;
        if (m_firstCheckPending) {
            m_afterFirstCheck = std::move(done);
        } else if (done) {
            done();
        }
        return;
    }
    HostReadiness::runWhenReady(
        currentApplicationKind(),
        [model = QPointer(this)] {
            if (model) {
                model->startReload();
            }
        },
        std::move(done));
}

void JoinImagesViewModel::check() {
    if (hostReady()) {
        startReload();
    }
}

bool JoinImagesViewModel::hostReady() const {
    return HostReadiness::ensureHostReady(currentApplicationKind());
}

void JoinImagesViewModel::touch() {
    setLastUpdateTime(QDateTime::currentDateTime());
}

void JoinImagesViewModel::startReload() {
    // The readiness check that the background queue would repeat is left to the callers, which
    // have just made it here on the GUI thread, where its alerts belong.
    Job job(*this);
    job.onMain([](JoinImagesViewModel& m) { m.setBusy(true, "loading"); });
    platform::runInBackground([job = std::move(job)] { job.loadPreview(); });
}

std::optional<QSizeF> JoinImagesViewModel::checkEnvironment() {
    return Job(*this).checkEnvironment();
}

void JoinImagesViewModel::exportImage() {
    if (isExporting() || !hostReady()) {
        return;
    }
    const std::optional<QSizeF> size = checkEnvironment();
    if (!size) {
        return;
    }
    if (!m_currentSettings->isSizeValid()) {
        showError(m_currentSettings->isTooLarge() ? "JoinImages.ErrorMaxsize"
                                                  : "JoinImages.ErrorMinsize");
        return;
    }
    platform::SavePanelRequest request;
    request.title = platform::localized("Global.SaveAsTo");
    request.fileTypes = {"jpg"};
    const platform::SavePanelAnswer answer = platform::dialogs().runSavePanel(request);
    if (answer.cancelled || !answer.path || answer.path->empty()) {
        return;
    }
    startExport(*size, *answer.path);
}

void JoinImagesViewModel::startExport(QSizeF slideSize, std::string path) {
    setExporting(true);
    Job job(*this);
    // The composition works on the settings as they are now, whatever the page changes meanwhile.
    platform::runInBackground(
        [job = std::move(job), slideSize, path = std::move(path),
         layout = m_currentSettings->snapshot()] { job.exportImage(slideSize, path, layout); });
}

void JoinImagesViewModel::refreshPreview() {
    if (!hostReady()) {
        return;
    }
    QStringList files;
    std::vector<int> slides;
    if (m_allSlidesWithPath) {
        for (const std::int64_t slide : slideRange()) {
            for (const auto& [page, file] : *m_allSlidesWithPath) {
                if (page == slide) {
                    files << QString::fromStdString(file);
                    slides.push_back(page);
                    break;
                }
            }
        }
    }
    m_previewSlides = std::move(slides);
    // Pages an earlier load rendered for the preview are no longer needed.
    m_previewFolder = m_renderedFolder;
    JoinImagesSettings& settings = *m_currentSettings;
    settings.setItems(files);
    settings.calculateSize();
    settings.setPreviewImageFiles(files);
    settings.setPreviewImage(settings.composeImage(files, true));
    emit currentSettingsChanged();
}

void JoinImagesViewModel::loadSettings() {
    m_isLoadSuccess = false;
    const std::optional<UiSettings> record = readRecord<UiSettings>(joinImagesSettingKey);
    // The settings object wires the new appearance settings to its own dispatcher.
    m_currentSettings->setUiSettings(new JoinImagesUiSettings(record));
    if (record) {
        setIncludeHiddenSlides(record->includeHiddenSlides);
        setIsOpenFinderAfterDone(record->isOpenFinderAfterDone);
    }
    m_isLoadSuccess = true;
}

void JoinImagesViewModel::saveSettings() const {
    const JoinImagesUiSettings& ui = *m_currentSettings->uiSettings();
    const UiSettings record = UiSettings::make(
        ui.includeHeader(), ui.includeFooter(), ui.fillWithBlank(), ui.imageWidth(),
        ui.horizontalCount(), ui.outerMarginValue(), ui.innerMarginValue(),
        ui.selectedWatermarkKind(), includeHiddenSlides(), isOpenFinderAfterDone());
    storeColor(kBackgroundColorKey, ui.background());
    writeRecord(joinImagesSettingKey, record);
    m_currentSettings->patternSettings()->save();
    m_currentSettings->imageSettings()->save();
}

bool JoinImagesViewModel::isWatermarkKindSelected(WatermarkSettingKind kind) const {
    const auto selected = m_currentSettings->uiSettings()->selectedWatermarkKind();
    return selected && *selected == kind;
}

void JoinImagesViewModel::selectWatermarkKind(WatermarkSettingKind kind) {
    const bool wasSelected = isWatermarkKindSelected(kind);
    m_currentSettings->uiSettings()->setSelectedWatermarkKind(kind);
    if (!wasSelected) {
        for (JoinImagesWatermarkSettingsBase* setting : m_currentSettings->watermarkSettings()) {
            if (setting->kind() == kind) {
                m_currentSettings->chooseWatermarkSetting(setting);
                break;
            }
        }
    }
    touch();
}

bool JoinImagesViewModel::isImageChecked(const WatermarkImageItem& item) const {
    const auto& selected = m_currentSettings->imageSettings()->selectedImage();
    return selected && selected->filePath == item.filePath;
}

void JoinImagesViewModel::checkImage(const WatermarkImageItem& item) {
    m_currentSettings->imageSettings()->setSelectedImage(item);
    touch();
}

void JoinImagesViewModel::clickImage(const WatermarkImageItem& item) {
    JoinImagesWatermarkSettingsWithImage& pictures = *m_currentSettings->imageSettings();
    if (isImageChecked(item)) {
        pictures.setSelectedImage(std::nullopt);
    } else {
        pictures.setSelectedImage(item);
    }
    touch();
}

void JoinImagesViewModel::deleteImage(const WatermarkImageItem& item) {
    JoinImagesWatermarkSettingsWithImage& pictures = *m_currentSettings->imageSettings();
    pictures.deleteImage(item);
    pictures.updateImageRowCount();
    touch();
}

void JoinImagesViewModel::addImages() {
    m_currentSettings->imageSettings()->addImages();
    touch();
}

}  // namespace orvane
