/*
 * Builds the watermark row of the join page: one selector per watermark kind, each a radio button
 * that asks the view model to select its kind and, for every kind but none, a chevron that opens a
 * popover with that kind's settings. A click never sets the radio's checked state by itself;
 * sync() reads it back from the view model, so the page's sync after a model change keeps the row
 * right. A selector makes its popover once, on the first opening, and reopens it after that. Each
 * time it opens, the popover asks the builder for new panel content through popoverContent().
 */
#include "imagetools/JoinImagesWatermarkKindsView.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "imagetools/ImageWatermarkSettingsView.h"
#include "imagetools/JoinControls.h"
#include "imagetools/JoinImagesViewModel.h"
#include "imagetools/JoinPopover.h"
#include "imagetools/PatternWatermarkSettingsView.h"
#include "platform/Localization.h"
#include "ui/ButtonStyle.h"
#include "ui/Fonts.h"
#include "ui/StyledButton.h"
#include "ui/StyledToggle.h"
#include "ui/ToolTipView.h"

namespace orvane {

namespace {

// The popover and the panel the builder makes share these sizes, so the panel fills the popover.
const QSize kPatternPanelSize(324, 248);
const QSize kImagePanelSize(324, 212);

}  // namespace

JoinImagesWaterwarkSelectorView::JoinImagesWaterwarkSelectorView(JoinImagesViewModel& viewModel,
                                                                 WatermarkSettingKind kind,
                                                                 JoinImagesKindViewBuilder builder,
                                                                 QWidget* parent)
    : QWidget(parent), m_viewModel(viewModel), m_kind(kind), m_builder(std::move(builder)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_radio = boundToggle(
        ToggleStyle::metroRadio,
        QString::fromStdString(platform::localized(localizationKey(kind))),
        [this] { m_viewModel.selectWatermarkKind(m_kind); }, this);
    // The fixed width keeps the chevron next to the label; the stretch added below takes the rest
    // of the row.
    m_radio->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(m_radio);
    // The none kind has no settings, so it gets no chevron and m_chevron stays null;
    // toggleSettingsPopover and setPresented both check for that.
    if (kind != WatermarkSettingKind::none) {
        m_chevron = new StyledButton(ButtonStyle::chromeless(false), this);
        m_chevron->setFixedSize(12, 12);
        showChevron(*m_chevron, false);
        ToolTipView::attach(
            *m_chevron, QString::fromStdString(platform::localizedFormat(
                            "JoinImages.WatermarkKindSettings",
                            {platform::localized(localizationKey(kind))})));
        connect(m_chevron, &QAbstractButton::clicked, this, [this] { toggleSettingsPopover(); });
        row->addWidget(m_chevron);
    }
    row->addStretch(1);
    // The radio shows the model's current selection from the start.
    sync();
}

void JoinImagesWaterwarkSelectorView::sync() {
    m_radio->setChecked(m_viewModel.isWatermarkKindSelected(m_kind));
}

void JoinImagesWaterwarkSelectorView::toggleSettingsPopover() {
    // Nothing happens for a kind that is not the selected one, or for the none kind, which has no
    // chevron.
    if (!m_viewModel.isWatermarkKindSelected(m_kind) || !m_chevron) {
        return;
    }
    if (m_isPresented) {
        if (m_popover) {
            m_popover->close();
        }
        setPresented(false);
        return;
    }
    // Every kind but pattern takes the picture panel's size.
    const QSize size = m_kind == WatermarkSettingKind::pattern ? kPatternPanelSize
                                                               : kImagePanelSize;
    if (!m_popover) {
        m_popover = new JoinPopover(
            *m_chevron, size, [this] { return popoverContent(); },
            [self = QPointer(this)] {
                if (self) {
                    self->setPresented(false);
                }
            },
            this);
        // The press that closes the popover must not reopen it through the chevron.
        m_popover->setAttribute(Qt::WA_NoMouseReplay);
    }
    // The chevron shows its open state while the popover is up; the close callback turns it back.
    setPresented(true);
    m_popover->open();
}

QWidget* JoinImagesWaterwarkSelectorView::popoverContent() {
    // A popover whose kind is no longer the selected one shows only its background.
    if (!m_viewModel.isWatermarkKindSelected(m_kind)) {
        return new QWidget;
    }
    // When the builder has no function for the kind, an empty widget is shown, as for an
    // unselected kind.
    if (m_kind == WatermarkSettingKind::pattern && m_builder.patternWatermark) {
        return m_builder.patternWatermark();
    }
    if (m_kind == WatermarkSettingKind::image && m_builder.imageWatermark) {
        return m_builder.imageWatermark();
    }
    return new QWidget;
}

void JoinImagesWaterwarkSelectorView::setPresented(bool presented) {
    m_isPresented = presented;
    if (m_chevron) {
        showChevron(*m_chevron, presented);
    }
}

JoinImagesWatermarkKindsView::JoinImagesWatermarkKindsView(JoinImagesViewModel& viewModel,
                                                           QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* heading = localizedLabel("JoinImages.WatermarkKind", this);
    heading->setFont(fonts::labelFont());
    heading->setContentsMargins(4, 4, 4, 4);
    column->addWidget(heading, 0, Qt::AlignLeft);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    column->addLayout(row);
    auto* keyboardGroup = new QButtonGroup(this);
    keyboardGroup->setExclusive(false);
    // Each kind gets its own builder; its lambdas keep a reference to the view model, which must
    // outlive every popover that can still open.
    for (const WatermarkSettingKind kind : allCases<WatermarkSettingKind>()) {
        JoinImagesKindViewBuilder builder{
            [&viewModel] {
                auto* panel = new PatternWatermarkSettingsView(viewModel, 70);
                panel->setFixedSize(kPatternPanelSize);
                return static_cast<QWidget*>(panel);
            },
            [&viewModel] {
                auto* panel = new ImageWatermarkSettingsView(viewModel);
                panel->setFixedSize(kImagePanelSize);
                return static_cast<QWidget*>(panel);
            }};
        auto* selector = new JoinImagesWaterwarkSelectorView(viewModel, kind, std::move(builder),
                                                             this);
        m_selectors.push_back(selector);
        row->addWidget(selector);
        // One keyboard group; the model keeps the choice single.
        keyboardGroup->addButton(&selector->radioButton());
    }
}

JoinImagesWaterwarkSelectorView& JoinImagesWatermarkKindsView::selector(
    WatermarkSettingKind kind) const {
    // A linear search by kind; a kind with no selector yields the first selector.
    for (auto* selector : m_selectors) {
        if (selector->kind() == kind) {
            return *selector;
        }
    }
    return *m_selectors.front();
}

void JoinImagesWatermarkKindsView::sync() {
    // Each radio takes its checked state from the model again.
    for (auto* selector : m_selectors) {
        selector->sync();
    }
}

}  // namespace orvane
