#pragma once

#include <functional>
#include <string_view>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "imagetools/SlideRangeBinding.h"
#include "imagetools/SlideRangeSelector.h"
#include "imagetools/SlideRangeSelectorModel.h"
#include "platform/LocalizedText.h"
#include "ui/ButtonStyle.h"
#include "ui/Fonts.h"
#include "ui/Metrics.h"
#include "ui/StyledButton.h"
#include "ui/StyledToggle.h"

namespace orvane {
class HomeViewModel;
}

// The pieces both export pages are made of. GUI thread only.
namespace orvane::exportpage {

// A section heading in the label font, one line, inside the given padding. The padding is the
// margin of a box around the label: a label's own margins do not survive its first showing.
inline QWidget* header(std::string_view key, QMargins padding, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(padding);
    auto* label = new QLabel(platform::localizedText(key), box);
    label->setFont(fonts::labelFont());
    label->setWordWrap(false);
    layout->addWidget(label);
    return box;
}

struct Footer {
    QHBoxLayout* row = nullptr;
    StyledToggle* openAfterDone = nullptr;
    StyledButton* exportButton = nullptr;
};

// The bottom row: the "open when done" check box and the Export button, enabled while the range
// is valid. The view model must outlive the widgets.
template <class Model>
Footer footer(Model& model, QWidget* parent) {
    Footer parts;
    parts.row = new QHBoxLayout();
    parts.row->setContentsMargins(0, 0, 0, 0);
    parts.openAfterDone = new StyledToggle(ToggleStyle::metroCheckBox,
                                           platform::localizedText("ExportOpenFolder"), parent);
    parts.openAfterDone->setCheckable(true);
    parts.openAfterDone->setChecked(model.isOpenFinderAfterDone());
    QObject::connect(parts.openAfterDone, &StyledToggle::toggled, &model,
                     &Model::setIsOpenFinderAfterDone);
    QObject::connect(&model, &Model::isOpenFinderAfterDoneChanged, parts.openAfterDone,
                     &StyledToggle::setChecked);
    parts.row->addWidget(parts.openAfterDone, 0, Qt::AlignVCenter);
    parts.row->addStretch();

    auto* button =
        new StyledButton(ButtonStyle::dialogPrimary(!model.isExportButtonEnabled()), parent);
    parts.exportButton = button;
    button->setText(platform::localizedText("Export"));
    button->setFixedSize(int(metrics::dialogButtonWidth), int(metrics::dialogButtonHeight));
    const auto enable = [button](bool enabled) {
        button->setEnabled(enabled);
        button->setButtonStyle(ButtonStyle::dialogPrimary(!enabled));
    };
    enable(model.isExportButtonEnabled());
    QObject::connect(&model, &Model::isExportButtonEnabledChanged, button, enable);
    QObject::connect(button, &StyledButton::clicked, &model, [&model] { model.runExport(); });
    parts.row->addWidget(button, 0, Qt::AlignVCenter);
    return parts;
}

// The widgets of a page that its accessors hand out.
struct Page {
    SlideRangeSelector* range = nullptr;
    StyledToggle* openAfterDone = nullptr;
    StyledButton* exportButton = nullptr;
};

// Lays out an export page of a fixed size: inside the page margin, the sections `above` adds (if
// any), the "Slides" heading (`rangeHeaderTop` above it, more room below) with the range selector
// of the model's values and host, and the footer at the bottom. With a root view model, "selected
// slides" is offered while PowerPoint is its chosen host; without one, while it is the current
// host. The view model must outlive the page.
template <class Model>
Page layOut(QWidget& page, QSize size, Model& model, const HomeViewModel* root, int rangeHeaderTop,
            const std::function<void(QVBoxLayout& column)>& above = {}) {
    page.setFixedSize(size);
    const int padding = int(metrics::smallPadding);
    auto* column = new QVBoxLayout(&page);
    const int margin = int(metrics::extraLargePadding);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(0);
    if (above) {
        above(*column);
    }

    column->addWidget(header("SlideRangeSelector.Header",
                             {padding, rangeHeaderTop, padding, padding + 16}, &page));
    auto* rangeModel =
        new SlideRangeSelectorModel(SlideRangeBinding::of(model), model.host(), &page);
    Page parts;
    parts.range = new SlideRangeSelector(*rangeModel, &page);
    if (root) {
        parts.range->followRootViewModel(*root);
    }
    column->addWidget(parts.range);
    column->addStretch(1);

    const auto bottom = footer(model, &page);
    parts.openAfterDone = bottom.openAfterDone;
    parts.exportButton = bottom.exportButton;
    column->addLayout(bottom.row);
    return parts;
}

}  // namespace orvane::exportpage
