#include "imagetools/ExportImagePresentationView.h"

#include <QVBoxLayout>

#include "imagetools/ExportImagePresentationViewModel.h"
#include "imagetools/ExportPageParts.h"
#include "imagetools/SlideRangeSelector.h"
#include "imagetools/SlideRangeSelectorModel.h"

namespace orvane {

namespace {
constexpr QSize kPageSize{386, 272};
}  // namespace

ExportImagePresentationView::ExportImagePresentationView(ExportImagePresentationViewModel& model,
                                                         const HomeViewModel* root, QWidget* parent)
    : QWidget(parent) {
    setFixedSize(kPageSize);
    const int padding = int(metrics::smallPadding);
    auto* column = new QVBoxLayout(this);
    const int margin = int(metrics::extraLargePadding);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(0);

    column->addWidget(exportpage::header("SlideRangeSelector.Header",
                                         {padding, padding, padding, padding + 16}, this));
    auto* range = new SlideRangeSelectorModel(SlideRangeBinding::of(model), model.host(), this);
    m_range = new SlideRangeSelector(*range, this);
    if (root) {
        m_range->followRootViewModel(*root);
    }
    column->addWidget(m_range);
    column->addStretch(1);

    const auto footer = exportpage::footer(model, this);
    m_openAfterDone = footer.openAfterDone;
    m_export = footer.exportButton;
    column->addLayout(footer.row);
}

}  // namespace orvane
