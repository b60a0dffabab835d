#include "imagetools/SlideRangeSelector.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "app/HomeViewModel.h"
#include "imagetools/SlideRangeSelectorModel.h"
#include "platform/LocalizedText.h"
#include "ui/FocusableTextField.h"
#include "ui/Metrics.h"
#include "ui/MetroTextFieldStyle.h"
#include "ui/StyledToggle.h"
#include "ui/ToolTipView.h"

namespace orvane {

namespace {

constexpr int kRangeFieldHeight = 28;

}  // namespace

SlideRangeSelector::SlideRangeSelector(SlideRangeSelectorModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(metrics::largePadding));

    // Between the buttons a gap that gives way where the page is narrow (the join page's settings
    // column), while the buttons never become narrower than their whole labels.
    m_kinds = new QHBoxLayout();
    m_kinds->setSpacing(0);
    // One keyboard group; the model keeps the choice single.
    auto* keyboardGroup = new QButtonGroup(this);
    keyboardGroup->setExclusive(false);
    for (const SlideRangeKind kind : allCases<SlideRangeKind>()) {
        if (!m_kindButtons.empty()) {
            auto* gap = new QSpacerItem(0, 0);
            m_kinds->addSpacerItem(gap);
            m_gapsBefore.emplace(kind, gap);
        }
        const QString label = platform::localizedText(localizationKey(kind));
        auto* button = new StyledToggle(ToggleStyle::metroRadio, label, this);
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        ToolTipView::attach(*button, label);
        // Every press chooses the kind, also a press on the one already chosen: the host is asked
        // again. The button's own checked state is then put back to the model's.
        connect(button, &StyledToggle::clicked, this, [this, kind] {
            m_model.selectRangeMode(kind);
            follow();
        });
        m_kinds->addWidget(button, 0, Qt::AlignVCenter);
        m_kindButtons.emplace(kind, button);
        keyboardGroup->addButton(button);
    }
    m_kinds->addStretch();
    column->addLayout(m_kinds);

    m_rangeField = new FocusableTextField(this);
    MetroTextFieldStyle::apply(*m_rangeField);
    m_rangeField->setFixedHeight(kRangeFieldHeight);
    // The numbers typed here are the choice of the radio that names them.
    m_rangeField->setAccessibleName(
        platform::localizedText(localizationKey(SlideRangeKind::arraySlides)));
    m_rangeField->setPlaceholderText(
        platform::localizedText("SlideRangeSelector.SlideRangeArrayStringWatermark"));
    m_rangeField->setStringValue(model.slideRangeArrayString());
    m_rangeField->setAutoFocus(model.isSearchFocused());
    m_rangeField->setShouldFocus(model.isSearchFocused());
    connect(m_rangeField, &FocusableTextField::changed, this,
            [this](const QString& typed) { m_model.setSlideRangeArrayString(typed); });
    connect(&model, &SlideRangeSelectorModel::isSearchFocusedChanged, this, [this](bool focused) {
        m_rangeField->setAutoFocus(focused);
        m_rangeField->setShouldFocus(focused);
    });
    column->addWidget(m_rangeField);

    m_includeHidden =
        new StyledToggle(ToggleStyle::metroCheckBox,
                         platform::localizedText("SlideRangeSelector.IncludingHiddenSlides"), this);
    m_includeHidden->setCheckable(true);
    connect(m_includeHidden, &StyledToggle::clicked, this,
            [this](bool checked) { m_model.binding().setIncludeHiddenSlides(checked); });
    column->addWidget(m_includeHidden, 0, Qt::AlignLeft);

    connect(&model, &SlideRangeSelectorModel::boundValuesChanged, this,
            &SlideRangeSelector::follow);
    connect(&model, &SlideRangeSelectorModel::pptSelectedChanged, this,
            &SlideRangeSelector::follow);
    follow();
}

void SlideRangeSelector::followRootViewModel(const HomeViewModel& root) {
    m_model.setPptSelected(root.pptSelected());
    connect(&root, &HomeViewModel::pptSelectedChanged, this,
            [this](bool selected) { m_model.setPptSelected(selected); });
}

void SlideRangeSelector::follow() {
    const auto& binding = m_model.binding();
    const SlideRangeKind mode = binding.selectedRangeMode();
    for (const auto& [kind, button] : m_kindButtons) {
        button->setChecked(kind == mode);
    }
    // A kind chosen while PowerPoint was the host stays chosen when the host changes; only its
    // button goes.
    m_kindButtons.at(SlideRangeKind::selectedSlides)->setVisible(m_model.pptSelected());
    // A hidden button takes its gap along.
    for (const auto& [kind, gap] : m_gapsBefore) {
        const int width = m_kindButtons.at(kind)->isHidden() ? 0 : int(metrics::largePadding);
        gap->changeSize(width, 0, QSizePolicy::Preferred, QSizePolicy::Minimum);
    }
    m_kinds->invalidate();
    m_rangeField->setVisible(mode == SlideRangeKind::arraySlides);
    m_includeHidden->setChecked(binding.includeHiddenSlides());
}

}  // namespace orvane
