#include "imagetools/ExportImagePresentationViewModel.h"

#include <filesystem>
#include <system_error>

#include <QScopeGuard>

#include "app/ToolRegistry.h"
#include "host/SlideExportScripts.h"
#include "platform/Localization.h"
#include "platform/Services.h"
#include "platform/StandardPaths.h"
#include "platform/Uuid.h"

namespace orvane {

ExportImagePresentationViewModel::ExportImagePresentationViewModel(HostPicker host, QObject* parent)
    : SlideRangeToolViewModel(ToolKind::exportImagePresentation, std::move(host), parent) {
    loadSettings();
    toolRegistry().enter(*this);
}

void ExportImagePresentationViewModel::loadSettings() {
    const auto stored = storedRecord<UserSettings>(userDefaultsKey);
    if (!stored) {
        return;
    }
    setIsOpenFinderAfterDone(stored->isOpenFinderAfterDone);
}

void ExportImagePresentationViewModel::saveSettings() const {
    storeRecord(userDefaultsKey, UserSettings{platform::newUuidText(), isOpenFinderAfterDone()});
}

void ExportImagePresentationViewModel::runExport() {
    if (!readyToStart()) {
        return;
    }
    const auto pages = chosenSlides();
    if (!pages) {
        return;
    }
    const std::string extension = host()().kind() == ApplicationKind::powerPoint ? "pptx" : "key";
    platform::SavePanelRequest request;
    request.title = platform::localized("Global.SaveAsTo");
    request.fileTypes = {extension};
    const auto answer = platform::dialogs().runSavePanel(request);
    if (answer.cancelled || !answer.path || answer.path->empty()) {
        return;
    }

    // Copied here so that the job never reads the view model.
    const std::string pdf = SlideExportScripts::temporaryPdfPath();
    // This job's own folder for the slide pictures, named after its PDF. Other image tools render
    // pictures of the same names into the temporary directory at the same time; a folder per job
    // keeps their pictures out of this presentation.
    const std::string pictures = std::filesystem::path(pdf).replace_extension().string();
    const std::string target = *answer.path;
    startJob(
        [host = host(), pdf, pictures, pages = *pages, target](const BusyStage& busy) {
            // Nothing the job made stays in the temporary folder, whatever its outcome.
            const auto cleanUp = qScopeGuard([&] {
                platform::removeTemporaryPath(pdf);
                platform::removeTemporaryPath(pictures);
            });
            busy("JoinImages.ExportPPTToPDF");
            const bool pdfWritten = host().exportPdf(pdf);
            busy("JoinImages.ExportPDFToImage");

            std::error_code error;
            std::filesystem::create_directories(pictures, error);
            // The renderer lists only the pages whose picture it wrote.
            const auto map = host().convertPdfToImages(pdf, pictures, pages, "", pictureScale);

            // A presentation of missing pictures would replace whatever the user saved there
            // before with less than was asked for: it is built only from a complete set.
            if (!pdfWritten || !map || map->size() != pages.size()) {
                return false;
            }
            std::vector<std::string> made;
            for (const auto& [page, path] : *map) {
                made.push_back(path);
            }
            return host().createPresentationFromImages(made, target);
        },
        {target, ResultDisplay::revealFile, "ExportImagePresentation.Failed"});
}

}  // namespace orvane
