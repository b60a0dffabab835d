#include "imagetools/ExportImagesViewModel.h"

#include "app/ToolRegistry.h"
#include "platform/Localization.h"
#include "platform/Services.h"
#include "platform/StandardPaths.h"
#include "platform/Uuid.h"

namespace orvane {

ExportImagesViewModel::ExportImagesViewModel(HostPicker host, QObject* parent)
    : SlideRangeToolViewModel(ToolKind::exportImages, std::move(host), parent) {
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

void ExportImagesViewModel::loadSettings() {
    const auto stored = storedRecord<UserSettings>(userDefaultsKey);
    if (!stored) {
        return;
    }
    setImageWidth(stored->imageWidth);
    setIsOpenFinderAfterDone(stored->isOpenFinderAfterDone);
}

void ExportImagesViewModel::saveSettings() const {
    storeRecord(userDefaultsKey,
                UserSettings{platform::newUuidText(), m_imageWidth, isOpenFinderAfterDone()});
}

void ExportImagesViewModel::runExport() {
    if (!readyToStart()) {
        return;
    }
    const auto slideSize = host()().getSlideSize();
    // A slide without width gives no scale to render with.
    if (!slideSize || !(slideSize->width() > 0)) {
        return;
    }
    const auto pages = chosenSlides();
    if (!pages) {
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

    // Copied here so that the job never reads the view model.
    const std::string folder = answer.paths.front();
    const double scale = double(m_imageWidth) / slideSize->width();
    startJob(
        [host = host(), folder, scale, pages = *pages](const BusyStage& busy) {
            busy("JoinImages.ExportPPTToPDF");
            const std::string pdf = host().exportTemporaryPdf();
            busy("JoinImages.ExportPDFToImage");
            // The PDF has a new name, so a PDF that was not written leaves nothing to render; the
            // renderer lists only the pages whose image it wrote.
            const auto map = host().convertPdfToImages(pdf, folder, pages, "", scale);
            // The pictures are all that is wanted of the PDF.
            platform::removeTemporaryPath(pdf);
            return !pdf.empty() && map && map->size() == pages.size();
        },
        {folder, ResultDisplay::openFolder, "ExportImages.Failed"});
}

}  // namespace orvane
