#pragma once

#include <string_view>

#include <QHBoxLayout>
#include <QLabel>

#include "platform/Localization.h"
#include "ui/ButtonStyle.h"
#include "ui/Fonts.h"
#include "ui/Metrics.h"
#include "ui/StyledButton.h"
#include "ui/StyledToggle.h"

// The pieces both export pages are made of. GUI thread only.
namespace orvane::exportpage {

inline QString text(std::string_view key) {
    return QString::fromStdString(platform::localized(key));
}

// A section heading in the label font, one line, inside the given padding. The padding is the
// margin of a box around the label: a label's own margins do not survive its first showing.
inline QWidget* header(std::string_view key, QMargins padding, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(padding);
    auto* label = new QLabel(text(key), box);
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
    parts.openAfterDone =
        new StyledToggle(ToggleStyle::metroCheckBox, text("ExportOpenFolder"), parent);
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
    button->setText(text("Export"));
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

}  // namespace orvane::exportpage
