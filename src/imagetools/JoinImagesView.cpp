/*
 * Builds the join tool's page: a settings column of cover-page toggles, appearance sliders, a
 * background colour picker, the watermark kinds, a slide range selector, an open-folder toggle and
 * an export button, with the preview beside it. Each control writes into the view model's current
 * appearance settings and then calls settingsWritten(). Each sync() reads the shown values back
 * from those settings. The page re-syncs every part when the view model reports new settings, a
 * new update time, or an export or open-folder change, or when the settings report a new
 * appearance object. The preview instead takes each composed image straight from
 * previewImageChanged.
 */
#include "imagetools/JoinImagesView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/HomeViewModel.h"
#include "imagetools/JoinControls.h"
#include "imagetools/JoinImagesPreviewImageView.h"
#include "imagetools/JoinImagesViewModel.h"
#include "imagetools/JoinImagesWatermarkKindsView.h"
#include "imagetools/SlideRangeBinding.h"
#include "imagetools/SlideRangeSelector.h"
#include "imagetools/SlideRangeSelectorModel.h"
#include "ui/ButtonStyle.h"
#include "ui/CustomColorPicker.h"
#include "ui/Fonts.h"
#include "ui/SharedWidth.h"
#include "ui/StyledButton.h"
#include "ui/StyledToggle.h"
#include "ui/ToolTipView.h"

namespace orvane {

namespace {

constexpr int kStepperFieldWidth = 80;

QWidget* padded(QWidget* view, QMargins margins) {
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(margins);
    layout->setSpacing(0);
    layout->addWidget(view);
    return frame;
}

}  // namespace

// ---- Cover pages ----

JoinImagesCoverSettingView::JoinImagesCoverSettingView(JoinImagesViewModel& viewModel,
                                                       QWidget* parent)
    : QWidget(parent), m_viewModel(viewModel) {
    // The appearance object is fetched on every call rather than captured once, so a toggle keeps
    // writing to whatever object the current settings hold after setUiSettings() replaces it.
    const auto ui = [&viewModel] { return viewModel.currentSettings().uiSettings(); };
    const auto box = [&](const char* key, auto write) {
        StyledToggle* toggle = boundToggle(
            ToggleStyle::metroCheckBox, localizedText(key),
            [&viewModel, write, ui] {
                // The write flips the stored value instead of taking the toggle's own state; the
                // check marks themselves are set only in sync().
                write(*ui());
                viewModel.settingsWritten();
            },
            this);
        // Labels that do not fit can still be read in full.
        ToolTipView::attach(*toggle, localizedText(key));
        return toggle;
    };
    m_includeHeader = box("JoinImages.IncludeHeaderPage", [](JoinImagesUiSettings& settings) {
        settings.setIncludeHeader(!settings.includeHeader());
    });
    m_includeFooter = box("JoinImages.IncludeFooterPage", [](JoinImagesUiSettings& settings) {
        settings.setIncludeFooter(!settings.includeFooter());
    });
    m_fillWithBlank = box("JoinImages.FillWithBlankPage", [](JoinImagesUiSettings& settings) {
        settings.setFillWithBlank(!settings.fillWithBlank());
    });
    // The three toggles sit side by side in this order with no spacing or margins; their labels
    // rely on the tooltip attached above when they are cut off.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_includeHeader);
    row->addWidget(m_includeFooter);
    row->addWidget(m_fillWithBlank);
    // The initial sync shows the stored values at once rather than the toggles' default state.
    sync();
}

void JoinImagesCoverSettingView::sync() {
    const JoinImagesUiSettings& ui = *m_viewModel.currentSettings().uiSettings();
    m_includeHeader->setChecked(ui.includeHeader());
    m_includeFooter->setChecked(ui.includeFooter());
    m_fillWithBlank->setChecked(ui.fillWithBlank());
}

// ---- Appearance ----

JoinImagesAppearanceSetting::JoinImagesAppearanceSetting(JoinImagesViewModel& viewModel,
                                                         QWidget* parent)
    : QWidget(parent), m_viewModel(viewModel), m_labelWidth(new SharedWidth(0, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const auto ui = [&viewModel] { return viewModel.currentSettings().uiSettings(); };
    const auto label = [this](const char* key) {
        QWidget* frame =
            sharedWidth(localizedLabel(key), *m_labelWidth, Qt::AlignLeft | Qt::AlignVCenter);
        m_labels.push_back(frame);
        return frame;
    };
    // Each row pairs a label of shared width with a slider of step 1 over lower to upper. The read
    // lambda feeds sync(), and the write lambda truncates the slider's double to int before
    // storing it and announcing the write.
    const auto sliderRow = [&](const char* key, int lower, int upper, auto read, auto write) {
        auto* row = new QHBoxLayout;
        row->addWidget(label(key));
        auto* slider = new BoundSlider(
            {double(lower), double(upper)}, 1, true, kStepperFieldWidth,
            [ui, read] { return double(read(*ui())); },
            [ui, write, &viewModel](double value) {
                write(*ui(), static_cast<int>(value));
                viewModel.settingsWritten();
            },
            this);
        row->addWidget(slider, 1);
        column->addLayout(row);
        return std::pair{row, slider};
    };

    // The range 350 to 5000 equals imageWidthMinimum() and imageWidthMaximum(), the same bounds
    // apply() clamps stored widths to.
    m_imageWidth = sliderRow(
                       "JoinImages.ImageWidthHeader", 350, 5000,
                       [](const JoinImagesUiSettings& s) { return s.imageWidth(); },
                       [](JoinImagesUiSettings& s, int v) { s.setImageWidth(v); })
                       .second;

    // The columns slider lives in a holder widget because its range is fixed when it is built;
    // makeColumnsControl() swaps a new slider into the holder whenever the settings' column bounds
    // change.
    auto* columnsRow = new QHBoxLayout;
    columnsRow->addWidget(label("JoinImages.HorizontalCountHeader"));
    m_columnsHolder = new QWidget(this);
    auto* holderLayout = new QHBoxLayout(m_columnsHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    columnsRow->addWidget(m_columnsHolder, 1);
    column->addLayout(columnsRow);
    makeColumnsControl();

    // The margin sliders use 0 to 10, the marginValueMinimum() and marginValueMaximum() bounds.
    m_outerMargin = sliderRow(
                        "JoinImages.OuterMarginHeader", 0, 10,
                        [](const JoinImagesUiSettings& s) { return s.outerMarginValue(); },
                        [](JoinImagesUiSettings& s, int v) { s.setOuterMarginValue(v); })
                        .second;
    m_innerMargin = sliderRow(
                        "JoinImages.InnerMarginHeader", 0, 10,
                        [](const JoinImagesUiSettings& s) { return s.innerMarginValue(); },
                        [](JoinImagesUiSettings& s, int v) { s.setInnerMarginValue(v); })
                        .second;

    auto* backgroundRow = new QHBoxLayout;
    backgroundRow->setContentsMargins(0, 4, 4, 4);
    backgroundRow->addWidget(label("JoinImages.Background"));
    backgroundRow->addStretch(1);
    m_background = new CustomColorPicker(this);
    m_background->setFixedSize(70, 28);
    connect(m_background, &CustomColorPicker::selectColorChanged, this,
            [ui, &viewModel](const QColor& color) {
                ui()->setBackground(color);
                viewModel.settingsWritten();
            });
    backgroundRow->addWidget(m_background);
    column->addLayout(backgroundRow);
    sync();
}

void JoinImagesAppearanceSetting::makeColumnsControl() {
    const JoinImagesUiSettings& ui = *m_viewModel.currentSettings().uiSettings();
    m_columnsMinimum = ui.horizontalCountMinimum();
    // A range upside down cannot be built; the settings never give one, but stay safe.
    m_columnsMaximum = std::max(ui.horizontalCountMaximum(), m_columnsMinimum);
    if (m_horizontalCount) {
        // The old control may be the sender of the write that led here.
        m_horizontalCount->hide();
        m_horizontalCount->deleteLater();
    }
    JoinImagesViewModel& viewModel = m_viewModel;
    // The slider is built over the remembered bounds. For example, settings giving minimum 1 and
    // maximum 0 produce a 1 to 1 range.
    m_horizontalCount = new BoundSlider(
        {double(m_columnsMinimum), double(m_columnsMaximum)}, 1, true, kStepperFieldWidth,
        [&viewModel] { return double(viewModel.currentSettings().uiSettings()->horizontalCount()); },
        [&viewModel](double value) {
            viewModel.currentSettings().uiSettings()->setHorizontalCount(static_cast<int>(value));
            viewModel.settingsWritten();
        },
        m_columnsHolder);
    m_columnsHolder->layout()->addWidget(m_horizontalCount);
}

void JoinImagesAppearanceSetting::sync() {
    const JoinImagesUiSettings& ui = *m_viewModel.currentSettings().uiSettings();
    // The comparison applies the same max() as makeColumnsControl(), so bounds of 1 to 0,
    // remembered as 1 to 1, do not force a rebuild on every sync.
    if (ui.horizontalCountMinimum() != m_columnsMinimum ||
        std::max(ui.horizontalCountMaximum(), ui.horizontalCountMinimum()) != m_columnsMaximum) {
        makeColumnsControl();
    }
    // Each slider pulls its value through its read lambda from the current appearance object.
    m_imageWidth->sync();
    m_horizontalCount->sync();
    m_outerMargin->sync();
    m_innerMargin->sync();
    // The blocker keeps setSelectColor() from emitting selectColorChanged, which would otherwise
    // be handled as a user edit and call setBackground() and settingsWritten() again.
    const QSignalBlocker blocker(m_background);
    m_background->setSelectColor(ui.background());
}

// ---- The page ----

JoinImagesView::JoinImagesView(JoinImagesViewModel& viewModel, const HomeViewModel* root,
                               TitleBar::HelpAction help, QWidget* parent)
    : JoinImagesView(viewModel, root, std::move(help), new QWidget, parent) {}

JoinImagesView::JoinImagesView(JoinImagesViewModel& viewModel, const HomeViewModel* root,
                               TitleBar::HelpAction help, QWidget* content, QWidget* parent)
    : BaseToolView(viewModel, content, std::move(help), parent), m_viewModel(viewModel) {
    buildContent(*content, root);
    // The page has a fixed size, so the layouts below are sized for pageWidth by pageHeight.
    setFixedSize(pageWidth, pageHeight);

    connect(&viewModel, &JoinImagesViewModel::currentSettingsChanged, this, [this] { sync(); });
    connect(&viewModel, &BaseToolViewModel::lastUpdateTimeChanged, this, [this] { sync(); });
    connect(&viewModel, &JoinImagesViewModel::isExportButtonEnabledChanged, this,
            [this] { sync(); });
    connect(&viewModel, &JoinImagesViewModel::isOpenFinderAfterDoneChanged, this,
            [this] { sync(); });
    // Every recomposition announces its image; the controls need no sync for it (the edit that
    // caused it announces itself).
    connect(&viewModel.currentSettings(), &JoinImagesSettings::previewImageChanged, m_preview,
            [this](const QImage& image) { m_preview->setImage(image); });
    // A replaced appearance object has different values; syncing rebuilds the columns control if
    // its bounds differ and refreshes every control from the new object.
    connect(&viewModel.currentSettings(), &JoinImagesSettings::uiSettingsChanged, this,
            [this] { sync(); });
    sync();
    // previewImageChanged fires only on later compositions, so the preview is seeded with whatever
    // image the settings already hold.
    m_preview->setImage(viewModel.currentSettings().previewImage());
}

QWidget* JoinImagesView::buildContent(QWidget& content, const HomeViewModel* root) {
    auto* settings = new QWidget;
    auto* column = new QVBoxLayout(settings);
    column->setContentsMargins(0, 0, 20, 0);
    column->setSpacing(12);

    // Each part is wrapped only to add top spacing between the sections.
    m_cover = new JoinImagesCoverSettingView(m_viewModel);
    column->addWidget(padded(m_cover, QMargins(0, 8, 0, 0)));
    m_appearance = new JoinImagesAppearanceSetting(m_viewModel);
    column->addWidget(padded(m_appearance, QMargins(0, 4, 0, 0)));
    m_kinds = new JoinImagesWatermarkKindsView(m_viewModel);
    column->addWidget(padded(m_kinds, QMargins(0, 20, 0, 0)));

    auto* heading = localizedLabel("SlideRangeSelector.Header");
    heading->setFont(fonts::labelFont());
    heading->setContentsMargins(4, 24, 4, 4);
    column->addWidget(heading);
    m_selectorModel = new SlideRangeSelectorModel(SlideRangeBinding::of(m_viewModel),
                                                  m_viewModel.host(), this);
    m_selector = new SlideRangeSelector(*m_selectorModel);
    // Without a root view model, the selector works from its own model alone.
    if (root) {
        m_selector->followRootViewModel(*root);
    }
    column->addWidget(m_selector);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 20, 0, 28);
    m_openFinder = boundToggle(
        ToggleStyle::metroCheckBox, localizedText("ExportOpenFolder"),
        [this] { m_viewModel.setIsOpenFinderAfterDone(!m_viewModel.isOpenFinderAfterDone()); });
    bottom->addWidget(m_openFinder);
    bottom->addStretch(1);
    m_export = new StyledButton(ButtonStyle::dialogPrimary(false));
    m_export->setText(localizedText("Export"));
    m_export->setFixedSize(72, 30);
    connect(m_export, &QAbstractButton::clicked, this, [this] { m_viewModel.exportImage(); });
    bottom->addWidget(m_export);
    column->addLayout(bottom);
    column->addStretch(1);

    m_preview = new JoinImagesPreviewImageView;
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The settings column is vertically centred, while the preview beside it stretches to the
    // page's height.
    row->addWidget(settings, 0, Qt::AlignVCenter);
    // The preview takes the page's whole height.
    row->addWidget(padded(m_preview, QMargins(0, 8, 0, 28)));

    auto* page = new QVBoxLayout(&content);
    page->setContentsMargins(20, 12, 20, 0);
    page->addLayout(row, 1);
    return &content;
}

void JoinImagesView::sync() {
    m_cover->sync();
    m_appearance->sync();
    m_kinds->sync();
    m_openFinder->setChecked(m_viewModel.isOpenFinderAfterDone());
    const bool enabled = m_viewModel.isExportButtonEnabled();
    m_export->setEnabled(enabled);
    // The style takes the negation of the enabled state, so a disabled button gets
    // dialogPrimary(true) and an enabled one dialogPrimary(false), matching the style it was built
    // with.
    m_export->setButtonStyle(ButtonStyle::dialogPrimary(!enabled));
}

}  // namespace orvane
