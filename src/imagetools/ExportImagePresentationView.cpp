/*
 * Builds the export-image-presentation page through exportpage::layOut and keeps the three
 * controls that layOut returns, for the accessors.
 */
#include "imagetools/ExportImagePresentationView.h"

#include "imagetools/ExportImagePresentationViewModel.h"
#include "imagetools/ExportPageParts.h"

namespace orvane {

namespace {
constexpr QSize kPageSize{386, 272};
}  // namespace

ExportImagePresentationView::ExportImagePresentationView(ExportImagePresentationViewModel& model,
                                                         const HomeViewModel* root, QWidget* parent)
    : QWidget(parent) {
    // This call passes no extra column builder, unlike the export-images page.
    const auto parts =
        exportpage::layOut(*this, kPageSize, model, root, int(metrics::smallPadding));
    m_range = parts.range;
    m_openAfterDone = parts.openAfterDone;
    m_export = parts.exportButton;
}

}  // namespace orvane
