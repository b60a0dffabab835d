#include "imagetools/ExportImagesView.h"

#include <QVBoxLayout>

#include "imagetools/ExportImagesViewModel.h"
#include "imagetools/ExportPageParts.h"
#include "imagetools/SlideRangeSelector.h"
#include "imagetools/SlideRangeSelectorModel.h"
#include "ui/SliderWithStepperField.h"
#include "ui/StepperFieldModel.h"

namespace orvane {

namespace {
constexpr QSize kPageSize{386, 364};
constexpr int kStepperFieldWidth = 80;
}  // namespace

ExportImagesView::ExportImagesView(ExportImagesViewModel& model, const HomeViewModel* root,
                                   QWidget* parent)
    : QWidget(parent) {
    setFixedSize(kPageSize);
    const int padding = int(metrics::smallPadding);
    auto* column = new QVBoxLayout(this);
    const int margin = int(metrics::extraLargePadding);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(0);

    column->addWidget(exportpage::header("ExportImages.ImageWidthHeader",
                                         {padding, 2 * padding, padding, padding}, this));

    auto* width = StepperFieldModel::integer(ExportImagesViewModel::imageWidthMinimum,
                                             ExportImagesViewModel::imageWidthMaximum,
                                             ExportImagesViewModel::imageWidthInterval, this);
    width->setBoundValue(model.imageWidth());
    connect(width, &StepperFieldModel::valueChanged, &model,
            [&model](double value) { model.setImageWidth(int(value)); });
    connect(&model, &ExportImagesViewModel::imageWidthChanged, width,
            [width](int value) { width->setBoundValue(value); });
    m_width = new SliderWithStepperField(*width, kStepperFieldWidth, this);
    column->addWidget(m_width);

    column->addWidget(exportpage::header("SlideRangeSelector.Header",
                                         {padding, padding + 26, padding, padding + 16}, this));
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
