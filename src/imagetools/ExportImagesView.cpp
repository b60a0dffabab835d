/*
 * Builds the export-images page through exportpage::layOut. It hands layOut a builder that adds
 * the width heading and a slider with a stepper field, bound both ways to the view model's image
 * width. The range selector, the toggle and the Export button come back from layOut and are kept
 * for the accessors.
 */
#include "imagetools/ExportImagesView.h"

#include "imagetools/ExportImagesViewModel.h"
#include "imagetools/ExportPageParts.h"

#include <QLineEdit>
#include <QSlider>

#include "platform/LocalizedText.h"
#include "ui/SliderWithStepperField.h"
#include "ui/StepperField.h"
#include "ui/StepperFieldModel.h"

namespace orvane {

namespace {
constexpr QSize kPageSize{386, 364};
constexpr int kStepperFieldWidth = 80;
}  // namespace

ExportImagesView::ExportImagesView(ExportImagesViewModel& model, const HomeViewModel* root,
                                   QWidget* parent)
    : QWidget(parent) {
    const int padding = int(metrics::smallPadding);
    const auto parts = exportpage::layOut(
        *this, kPageSize, model, root, padding + 26, [this, &model, padding](QVBoxLayout& column) {
            column.addWidget(exportpage::header("ExportImages.ImageWidthHeader",
                                                {padding, 2 * padding, padding, padding}, this));

            // The field's range and step are the view model's limits: 100 to 5000, in steps of 1.
            auto* width = StepperFieldModel::integer(
                ExportImagesViewModel::imageWidthMinimum, ExportImagesViewModel::imageWidthMaximum,
                ExportImagesViewModel::imageWidthInterval, this);
            // The field starts from the current width, which is 1920 unless a stored width was
            // loaded.
            width->setBoundValue(model.imageWidth());
            // Changes flow both ways. The view model's setter ignores an unchanged value, so the
            // echo coming back through imageWidthChanged stops there.
            connect(width, &StepperFieldModel::valueChanged, &model,
                    [&model](double value) { model.setImageWidth(int(value)); });
            connect(&model, &ExportImagesViewModel::imageWidthChanged, width,
                    [width](int value) { width->setBoundValue(value); });
            m_width = new SliderWithStepperField(*width, kStepperFieldWidth, this);
            // The heading above names both parts of the field for a screen reader.
            const QString name = platform::localizedText("ExportImages.ImageWidthHeader");
            m_width->slider().setAccessibleName(name);
            m_width->stepperField().editor().setAccessibleName(name);
            column.addWidget(m_width);
        });
    m_range = parts.range;
    m_openAfterDone = parts.openAfterDone;
    m_export = parts.exportButton;
}

}  // namespace orvane
