#include "imagetools/ExportImagePresentationViewModel.h"

#include <system_error>

#include <QPointer>

#include "app/ToolRegistry.h"
#include "host/HostReadiness.h"
#include "imagetools/ExportJobFiles.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"
#include "platform/Services.h"
#include "platform/StandardPaths.h"

namespace orvane {

namespace {

void showError(std::string_view messageKey) {
    platform::dialogs().showAlert(platform::localized("Global.Error.Title"),
                                  platform::localized(messageKey));
}

}  // namespace

std::optional<ExportImagePresentationViewModel::UserSettings>
ExportImagePresentationViewModel::UserSettings::fromJson(const json::Json& value) {
    json::ObjectReader reader(value);
    UserSettings settings;
    settings.id = reader.required<std::string>("id");
    settings.isOpenFinderAfterDone = reader.required<bool>("isOpenFinderAfterDone");
    return reader.finish(settings);
}

json::OrderedJson ExportImagePresentationViewModel::UserSettings::toJson() const {
    return json::OrderedJson{{"id", id}, {"isOpenFinderAfterDone", isOpenFinderAfterDone}};
}

ExportImagePresentationViewModel::ExportImagePresentationViewModel(HostPicker host, QObject* parent)
    : BaseToolViewModel(ToolKind::exportImagePresentation, parent), m_host(std::move(host)) {
    loadSettings();
    toolRegistry().enter(*this);
}

void ExportImagePresentationViewModel::setSelectedRangeMode(SlideRangeKind value) {
    if (m_selectedRangeMode == value) {
        return;
    }
    m_selectedRangeMode = value;
    emit selectedRangeModeChanged(value);
}

void ExportImagePresentationViewModel::setSlideRange(std::vector<std::int64_t> value) {
    if (m_slideRange == value) {
        return;
    }
    m_slideRange = std::move(value);
    emit slideRangeChanged(m_slideRange);
}

void ExportImagePresentationViewModel::setIncludeHiddenSlides(bool value) {
    if (m_includeHiddenSlides == value) {
        return;
    }
    m_includeHiddenSlides = value;
    emit includeHiddenSlidesChanged(value);
}

void ExportImagePresentationViewModel::setIsOpenFinderAfterDone(bool value) {
    if (m_isOpenFinderAfterDone == value) {
        return;
    }
    m_isOpenFinderAfterDone = value;
    emit isOpenFinderAfterDoneChanged(value);
}

void ExportImagePresentationViewModel::setIsExportButtonEnabled(bool value) {
    if (m_isExportButtonEnabled == value) {
        return;
    }
    m_isExportButtonEnabled = value;
    emit isExportButtonEnabledChanged(value);
}

void ExportImagePresentationViewModel::loadSettings() {
    const auto data = platform::settings().data(userDefaultsKey);
    if (!data) {
        return;
    }
    const auto stored = json::decode<UserSettings>(data->toStdString());
    if (!stored) {
        return;
    }
    setIsOpenFinderAfterDone(stored->isOpenFinderAfterDone);
}

void ExportImagePresentationViewModel::saveSettings() const {
    const UserSettings record{exportjob::newUuidText(), m_isOpenFinderAfterDone};
    platform::settings().setData(userDefaultsKey,
                                 QByteArray::fromStdString(record.toJson().dump()));
}

// What the background half of an export needs, copied on the GUI thread so that the job never
// reads the view model.
struct ExportImagePresentationViewModel::Job {
    HostPicker host;
    std::string pdf;
    // This job's own folder for the slide pictures. Other image tools render pictures of the
    // same names into the temporary directory at the same time; a folder per job keeps their
    // pictures out of this presentation.
    std::string pictures;
    std::vector<int> pages;
    std::string target;
};

void ExportImagePresentationViewModel::runExport() {
    if (m_exporting || !HostReadiness::ensureHostReady(currentApplicationKind())) {
        return;
    }
    if (!m_host().hasOpenPresentation()) {
        showError("Global.PowerPoint.PresentationMissing");
        return;
    }
    const auto slides =
        m_host().getSlideIndices(m_selectedRangeMode, m_includeHiddenSlides, m_slideRange, true);
    if (!slides || slides->empty()) {
        showError("Global.PowerPoint.SlideMissing");
        return;
    }
    const std::string extension = m_host().kind() == ApplicationKind::powerPoint ? "pptx" : "key";
    platform::SavePanelRequest request;
    request.title = platform::localized("Global.SaveAsTo");
    request.fileTypes = {extension};
    const auto answer = platform::dialogs().runSavePanel(request);
    if (answer.cancelled || !answer.path || answer.path->empty()) {
        return;
    }

    const std::string name = exportjob::newUuidText();
    const auto temporary = platform::temporaryDirectory();
    Job job{m_host, (temporary / (name + ".pdf")).string(), (temporary / name).string(),
            std::vector<int>(slides->begin(), slides->end()), *answer.path};
    m_exporting = true;
    QPointer<ExportImagePresentationViewModel> self(this);
    platform::runInBackground([self, job = std::move(job)] {
        platform::runOnMain([self] {
            if (self) {
                self->setBusy(true, "JoinImages.ExportPPTToPDF");
            }
        });
        job.host().exportPdf(job.pdf);
        platform::runOnMain([self] {
            if (self) {
                self->setBusy(true, "JoinImages.ExportPDFToImage");
            }
        });

        std::error_code error;
        std::filesystem::create_directories(job.pictures, error);
        std::vector<std::filesystem::path> files;
        std::vector<exportjob::FileStamp> before;
        for (const int page : job.pages) {
            files.push_back(std::filesystem::path(job.pictures) / (std::to_string(page) + ".png"));
            before.push_back(exportjob::stamp(files.back()));
        }
        const auto map =
            job.host().convertPdfToImages(job.pdf, job.pictures, job.pages, "", pictureScale);

        // A presentation of missing pictures would replace whatever the user saved there before
        // with less than was asked for: it is built only from a complete set.
        bool succeeded = false;
        if (exportjob::stamp(job.pdf).exists &&
            exportjob::allPagesWritten(map, job.pages, files, before)) {
            std::vector<std::string> pictures;
            for (const auto& [page, path] : *map) {
                pictures.push_back(path);
            }
            const auto target = exportjob::stamp(job.target);
            // The host's answer does not say whether the file was saved; the file does.
            job.host().createPresentationFromImages(pictures, job.target);
            succeeded = exportjob::writtenSince(job.target, target);
        }
        platform::runOnMain([self, succeeded, target = job.target] {
            if (self) {
                self->finishJob(succeeded, target);
            }
        });
    });
}

void ExportImagePresentationViewModel::finishJob(bool succeeded, const std::string& target) {
    if (succeeded && m_isOpenFinderAfterDone) {
        platform::workspace().revealFile(target);
    }
    // Kept after every job that got past the save panel, whatever it wrote.
    saveSettings();
    setBusy(false, "");
    m_exporting = false;
    if (!succeeded) {
        showError("ExportImagePresentation.Failed");
    }
    emit exportFinished(succeeded);
}

}  // namespace orvane
