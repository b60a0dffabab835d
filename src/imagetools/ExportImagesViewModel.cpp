#include "imagetools/ExportImagesViewModel.h"

#include <QPointer>

#include "app/ToolRegistry.h"
#include "host/HostReadiness.h"
#include "imagetools/ExportJobFiles.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"
#include "platform/Services.h"

namespace orvane {

namespace {

void showError(std::string_view messageKey) {
    platform::dialogs().showAlert(platform::localized("Global.Error.Title"),
                                  platform::localized(messageKey));
}

}  // namespace

std::optional<ExportImagesViewModel::UserSettings> ExportImagesViewModel::UserSettings::fromJson(
    const json::Json& value) {
    json::ObjectReader reader(value);
    UserSettings settings;
    settings.id = reader.required<std::string>("id");
    settings.imageWidth = reader.required<int>("imageWidth");
    settings.isOpenFinderAfterDone = reader.required<bool>("isOpenFinderAfterDone");
    return reader.finish(settings);
}

json::OrderedJson ExportImagesViewModel::UserSettings::toJson() const {
    return json::OrderedJson{
        {"id", id}, {"imageWidth", imageWidth}, {"isOpenFinderAfterDone", isOpenFinderAfterDone}};
}

ExportImagesViewModel::ExportImagesViewModel(HostPicker host, QObject* parent)
    : BaseToolViewModel(ToolKind::exportImages, parent), m_host(std::move(host)) {
    loadSettings();
    toolRegistry().enter(*this);
}

void ExportImagesViewModel::setImageWidth(int value) {
    if (m_imageWidth == value) {
        return;
    }
    m_imageWidth = value;
    emit imageWidthChanged(value);
}

void ExportImagesViewModel::setSelectedRangeMode(SlideRangeKind value) {
    if (m_selectedRangeMode == value) {
        return;
    }
    m_selectedRangeMode = value;
    emit selectedRangeModeChanged(value);
}

void ExportImagesViewModel::setSlideRange(std::vector<std::int64_t> value) {
    if (m_slideRange == value) {
        return;
    }
    m_slideRange = std::move(value);
    emit slideRangeChanged(m_slideRange);
}

void ExportImagesViewModel::setIncludeHiddenSlides(bool value) {
    if (m_includeHiddenSlides == value) {
        return;
    }
    m_includeHiddenSlides = value;
    emit includeHiddenSlidesChanged(value);
}

void ExportImagesViewModel::setIsOpenFinderAfterDone(bool value) {
    if (m_isOpenFinderAfterDone == value) {
        return;
    }
    m_isOpenFinderAfterDone = value;
    emit isOpenFinderAfterDoneChanged(value);
}

void ExportImagesViewModel::setIsExportButtonEnabled(bool value) {
    if (m_isExportButtonEnabled == value) {
        return;
    }
    m_isExportButtonEnabled = value;
    emit isExportButtonEnabledChanged(value);
}

void ExportImagesViewModel::loadSettings() {
    const auto data = platform::settings().data(userDefaultsKey);
    if (!data) {
        return;
    }
    const auto stored = json::decode<UserSettings>(data->toStdString());
    if (!stored) {
        return;
    }
    setImageWidth(stored->imageWidth);
    setIsOpenFinderAfterDone(stored->isOpenFinderAfterDone);
}

void ExportImagesViewModel::saveSettings() const {
    const UserSettings record{exportjob::newUuidText(), m_imageWidth, m_isOpenFinderAfterDone};
    platform::settings().setData(userDefaultsKey,
                                 QByteArray::fromStdString(record.toJson().dump()));
}

// What the background half of an export needs, copied on the GUI thread so that the job never
// reads the view model.
struct ExportImagesViewModel::Job {
    HostPicker host;
    int imageWidth = 0;
    double slideWidth = 0;
    std::string folder;
    std::vector<int> pages;
};

void ExportImagesViewModel::runExport() {
    if (m_exporting || !HostReadiness::ensureHostReady(currentApplicationKind())) {
        return;
    }
    if (!m_host().hasOpenPresentation()) {
        showError("Global.PowerPoint.PresentationMissing");
        return;
    }
    const auto slideSize = m_host().getSlideSize();
    // A slide without width gives no scale to render with.
    if (!slideSize || !(slideSize->width() > 0)) {
        return;
    }
    const auto slides =
        m_host().getSlideIndices(m_selectedRangeMode, m_includeHiddenSlides, m_slideRange, true);
    if (!slides || slides->empty()) {
        showError("Global.PowerPoint.SlideMissing");
        return;
    }
    platform::OpenPanelRequest request;
    request.title = platform::localized("Global.SelectADirectory");
    request.message = request.title;
    request.canChooseFiles = false;
    request.canChooseDirectories = true;
    request.canCreateDirectories = true;
    request.allowsMultipleSelection = false;
    const auto answer = platform::dialogs().runOpenPanel(request);
    if (answer.cancelled || answer.paths.empty() || answer.paths.front().empty()) {
        return;
    }

    Job job{m_host, m_imageWidth, slideSize->width(), answer.paths.front(),
            std::vector<int>(slides->begin(), slides->end())};
    m_exporting = true;
    QPointer<ExportImagesViewModel> self(this);
    platform::runInBackground([self, job = std::move(job)] {
        platform::runOnMain([self] {
            if (self) {
                self->setBusy(true, "JoinImages.ExportPPTToPDF");
            }
        });
        const std::string pdf = job.host().exportTemporaryPdf();
        const double scale = double(job.imageWidth) / job.slideWidth;
        platform::runOnMain([self] {
            if (self) {
                self->setBusy(true, "JoinImages.ExportPDFToImage");
            }
        });

        std::vector<std::filesystem::path> files;
        std::vector<exportjob::FileStamp> before;
        for (const int page : job.pages) {
            files.push_back(std::filesystem::path(job.folder) / (std::to_string(page) + ".png"));
            before.push_back(exportjob::stamp(files.back()));
        }
        const auto map = job.host().convertPdfToImages(pdf, job.folder, job.pages, "", scale);
        const bool succeeded = !pdf.empty() && exportjob::stamp(pdf).exists &&
                               exportjob::allPagesWritten(map, job.pages, files, before);
        platform::runOnMain([self, succeeded, folder = job.folder] {
            if (self) {
                self->finishJob(succeeded, folder);
            }
        });
    });
}

void ExportImagesViewModel::finishJob(bool succeeded, const std::string& folder) {
    if (succeeded && m_isOpenFinderAfterDone) {
        platform::workspace().openFile(folder);
    }
    // Kept after every job that got past the folder panel, whatever it wrote.
    saveSettings();
    setBusy(false, "");
    m_exporting = false;
    if (!succeeded) {
        showError("ExportImages.Failed");
    }
    emit exportFinished(succeeded);
}

}  // namespace orvane
