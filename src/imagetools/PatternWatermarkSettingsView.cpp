/*
 * Builds the text watermark panel as a column of rows whose controls each read and write one
 * property of the view model's pattern settings, then call settingsWritten. Edits flow from a
 * control into the settings; the other direction goes through sync, which the constructor runs
 * once and again on every currentSettingsChanged or lastUpdateTimeChanged. Sync puts the stored
 * values back into the controls, with the text, font and colour controls' signals blocked so that
 * a refresh writes nothing back. The font menu's indices stay aligned one to one with the
 * settings' font list, even when entries are hidden.
 */
#include "imagetools/PatternWatermarkSettingsView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QSet>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "imagetools/JoinControls.h"
#include "imagetools/JoinImagesViewModel.h"
#include "ui/CustomColorPicker.h"
#include "ui/FocusableTextField.h"
#include "ui/MetroTextFieldStyle.h"
#include "ui/Palette.h"
#include "ui/SharedWidth.h"
#include "ui/ToolTipView.h"

namespace orvane {

namespace {

// The new row has no margins of its own, so the column's 20-pixel side margins and 8-pixel spacing
// alone set the layout.
QHBoxLayout* row(QVBoxLayout& column) {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    column.addLayout(layout);
    return layout;
}

// A colour label: at most 40 wide, its full text in the tooltip.
QLabel* colorLabel(const char* key, QWidget* parent) {
    auto* label = localizedLabel(key, parent);
    label->setMaximumWidth(40);
    // Fixed in both directions so that the row neither grows nor squeezes the label; in the colour
    // row the spare width goes to the divider instead.
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ToolTipView::attach(*label, localizedText(key));
    return label;
}

// A font family's name as people know it: Qt adds the foundry ("C059 [URW]") when two foundries
// make a family of the same name.
QString displayedFamilyName(const QString& family) {
    // "C059 [URW]" gives bracket 4, and the text ends in ']', so the result is "C059". A name
    // without " [", or one that starts with it (bracket 0), comes back unchanged.
    const auto bracket = family.lastIndexOf(QStringLiteral(" ["));
    return bracket > 0 && family.endsWith(QLatin1Char(']')) ? family.left(bracket) : family;
}

// Keeps a row of a combo box's list out of sight and out of reach of the keyboard.
void hideMenuRow(QComboBox& menu, int row) {
    // Either step is skipped when the combo box's view or model is of another class. Hiding the
    // row alone would still let arrow keys land on it; disabling the item keeps it out of reach.
    if (auto* list = qobject_cast<QListView*>(menu.view())) {
        list->setRowHidden(row, true);
    }
    if (auto* items = qobject_cast<QStandardItemModel*>(menu.model())) {
        items->item(row)->setEnabled(false);
    }
}

}  // namespace

PatternWatermarkSettingsView::PatternWatermarkSettingsView(JoinImagesViewModel& viewModel,
                                                           int stepperFieldWidth, QWidget* parent)
    : QWidget(parent), m_viewModel(viewModel), m_labelWidth(new SharedWidth(0, this)) {
    // Re-reads the current settings on every call instead of keeping a pointer, so each edit goes
    // to whichever settings are current at that moment.
    const auto pattern = [&viewModel] { return viewModel.currentSettings().patternSettings(); };
    const auto written = [&viewModel] { viewModel.settingsWritten(); };
    // Every left-hand label made here is tied to m_labelWidth, so the labels of the plain rows
    // line up and their controls start at one x.
    const auto label = [this](const char* key) {
        return sharedWidth(localizedLabel(key), *m_labelWidth, Qt::AlignLeft | Qt::AlignVCenter);
    };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 0, 20, 0);
    column->setSpacing(8);
    // Together with the stretch added after the last row, this centres the rows vertically in the
    // panel.
    column->addStretch(1);

    // Row 1: the text, stored at every keystroke.
    auto* first = row(*column);
    first->addWidget(label("JoinImages.WatermarkContent"));
    auto* box = new QWidget(this);
    // The style rule names this object, so the background and border apply to the box and do not
    // reach the text field inside it.
    box->setObjectName(QStringLiteral("contentBox"));
    box->setFixedHeight(28);
    box->setStyleSheet(QStringLiteral("#contentBox { background: %1; border: 0.5px solid %2; "
                                      "border-radius: 4px; }")
                           .arg(palette::BackgroundColor.resolve().name(),
                                palette::Gray3Color.resolve().name()));
    auto* boxLayout = new QHBoxLayout(box);
    boxLayout->setContentsMargins(4, 0, 4, 0);
    m_content = new FocusableTextField(box);
    MetroTextFieldStyle::removePanel(*m_content);
    m_content->setPlaceholderText(localizedText("JoinImages.DefaultWatermark"));
    m_content->setAutoFocus(false);
    m_content->setShouldFocus(false);
    boxLayout->addWidget(m_content);
    // Stores the text on every change; sync leaves the field alone while it has focus, so these
    // writes do not fight with typing.
    connect(m_content, &FocusableTextField::changed, this, [pattern, written](const QString& text) {
        pattern()->setWatermarkText(text);
        written();
    });
    first->addWidget(box, 1);

    // Row 2: font family and size.
    auto* second = row(*column);
    second->addWidget(label("JoinImages.WatermarkFont"));
    m_fontMenu = new QComboBox(this);
    m_fontMenu->setFixedSize(102, 28);
    // activated is emitted only for a user's choice, not for setCurrentIndex in syncFonts. Indices
    // outside the font list, such as -1, are ignored.
    connect(m_fontMenu, &QComboBox::activated, this, [pattern, written](int index) {
        if (index >= 0 && index < pattern()->fonts().size()) {
            pattern()->setSelectFontIndex(index);
            written();
        }
    });
    second->addWidget(m_fontMenu);
    second->addWidget(label("JoinImages.WatermarkFontSize"));
    m_fontSize = new BoundStepper(
        8, 999, 1, [pattern] { return pattern()->fontSize(); },
        [pattern, written](int value) {
            pattern()->setFontSize(value);
            written();
        },
        this);
    second->addWidget(m_fontSize);
    second->addStretch(1);

    // Row 3: fill colour, a divider, border colour and width.
    auto* third = row(*column);
    third->addWidget(colorLabel("JoinImages.WatermarkFontColor", this));
    m_fontColor = new CustomColorPicker(this);
    m_fontColor->setFixedSize(72, 28);
    connect(m_fontColor, &CustomColorPicker::selectColorChanged, this,
            [pattern, written](const QColor& color) {
                pattern()->setFontColor(color);
                written();
            });
    third->addWidget(m_fontColor);
    // A 1-pixel-high strip painted in Gray2 that takes the row's spare width (stretch 1) as a
    // divider between the fill and border colours, centred in the 28-pixel row.
    auto* gap = new QWidget(this);
    gap->setMinimumSize(0, 0);
    gap->setFixedHeight(1);
    gap->setAutoFillBackground(true);
    QPalette gapPalette = gap->palette();
    gapPalette.setColor(QPalette::Window, palette::Gray2Color.resolve());
    gap->setPalette(gapPalette);
    third->addWidget(gap, 1, Qt::AlignVCenter);
    third->addWidget(colorLabel("JoinImages.WatermarkBorderColor", this));
    m_borderColor = new CustomColorPicker(this);
    m_borderColor->setFixedSize(28, 28);
    connect(m_borderColor, &CustomColorPicker::selectColorChanged, this,
            [pattern, written](const QColor& color) {
                pattern()->setBorderColor(color);
                written();
            });
    third->addWidget(m_borderColor);
    m_borderWidth = new BoundStepper(
        0, 96, 1, [pattern] { return pattern()->borderWidth(); },
        [pattern, written](int value) {
            pattern()->setBorderWidth(value);
            written();
        },
        this);
    m_borderWidth->setFixedWidth(stepperFieldWidth);
    third->addWidget(m_borderWidth);

    // Rows 4 to 6: the tiles.
    const auto sliderRow = [&](const char* key, StepperBounds bounds,
                               double (JoinImagesWatermarkSettingsWithImage::*read)() const,
                               void (JoinImagesWatermarkSettingsWithImage::*write)(double)) {
        auto* line = row(*column);
        line->addWidget(label(key));
        auto* slider = new BoundSlider(
            bounds, 1, false, stepperFieldWidth, [pattern, read] { return (pattern()->*read)(); },
            [pattern, written, write](double value) {
                (pattern()->*write)(value);
                written();
            },
            this);
        line->addWidget(slider, 1);
        return slider;
    };
    m_opacity = sliderRow("JoinImages.WatermarkOpacity", {0, 100},
                          &JoinImagesWatermarkSettingsWithImage::opacity,
                          &JoinImagesWatermarkSettingsWithImage::setOpacity);
    m_rotation = sliderRow("JoinImages.WatermarkRotation", {0, 360},
                           &JoinImagesWatermarkSettingsWithImage::rotation,
                           &JoinImagesWatermarkSettingsWithImage::setRotation);
    m_margin = sliderRow("JoinImages.WatermarkMargin", {-50, 100},
                         &JoinImagesWatermarkSettingsWithImage::margin,
                         &JoinImagesWatermarkSettingsWithImage::setMargin);
    column->addStretch(1);

    // Both signals lead to a full sync; the call after them fills the controls before the panel is
    // first shown.
    connect(&viewModel, &JoinImagesViewModel::currentSettingsChanged, this, [this] { sync(); });
    connect(&viewModel, &BaseToolViewModel::lastUpdateTimeChanged, this, [this] { sync(); });
    sync();
}

void PatternWatermarkSettingsView::syncFonts() {
    const auto* pattern = m_viewModel.currentSettings().patternSettings();
    // Keeps clear, addItem and setCurrentIndex from reaching connected slots while the menu is
    // rebuilt.
    const QSignalBlocker blocker(m_fontMenu);
    // Compares the stored family (item data, foundry included) rather than the shown name, so two
    // foundries of one name count as different entries. An unchanged list keeps the menu as it is.
    bool same = m_fontMenu->count() == pattern->fonts().size();
    for (int i = 0; same && i < m_fontMenu->count(); ++i) {
        same = m_fontMenu->itemData(i).toString() == pattern->fonts().at(i);
    }
    if (!same) {
        m_fontMenu->clear();
        // The shown names added so far; a second family with the same name gets hidden.
        QSet<QString> shown;
        for (const QString& family : pattern->fonts()) {
            QFont font(family);
            font.setPixelSize(12);
            const QString name = displayedFamilyName(family);
            m_fontMenu->addItem(name, family);
            const int row = m_fontMenu->count() - 1;
            // Each entry is drawn in its own family at 12 pixels.
            m_fontMenu->setItemData(row, font, Qt::FontRole);
            // One entry per name: the same family from a second foundry is kept out of sight
            // (its place in the list stays, so that the indices still match the fonts).
            if (shown.contains(name)) {
                hideMenuRow(*m_fontMenu, row);
            }
            shown.insert(name);
        }
    }
    const int index = pattern->selectFontIndex();
    // A stored index outside the menu's rows gives -1, which leaves no entry chosen.
    m_fontMenu->setCurrentIndex(index >= 0 && index < m_fontMenu->count() ? index : -1);
}

void PatternWatermarkSettingsView::sync() {
    const auto* pattern = m_viewModel.currentSettings().patternSettings();
    // Skipped while the user is typing in the field, and when the text already matches, so a sync
    // does not reset the text or its cursor.
    if (!m_content->hasFocus() && m_content->text() != pattern->watermarkText()) {
        const QSignalBlocker blocker(m_content);
        m_content->setStringValue(pattern->watermarkText());
        m_content->setText(pattern->watermarkText());
    }
    syncFonts();
    m_fontSize->sync();
    {
        const QSignalBlocker fill(m_fontColor);
        m_fontColor->setSelectColor(pattern->fontColor());
        const QSignalBlocker border(m_borderColor);
        m_borderColor->setSelectColor(pattern->borderColor());
    }
    m_borderWidth->sync();
    m_opacity->sync();
    m_rotation->sync();
    m_margin->sync();
}

}  // namespace orvane
