/*
 * Holds the join tool's live settings and turns each change into work for the owned JoinComposer.
 * Each UI-setting signal maps to a Reaction: split reruns setItems(), measure reruns
 * calculateSize() and splitAndMeasure does both. Watermark signals and the background only
 * recompose. Every reaction then recomposes the preview thumbnail when preview files are set.
 * react() refuses re-entry, because setItems() writes column counts back into the UI settings,
 * which signal again. snapshot() joins the composer's figures with the appearance values into a
 * JoinLayout for composition.
 */
#include "imagetools/JoinImagesSettings.h"

#include <algorithm>

#include "host/AppleScriptBase.h"

namespace orvane {

JoinImagesSettings::JoinImagesSettings(QObject* parent) : QObject(parent) {
    // One object per watermark kind; the none object is the first selection.
    m_noneSettings = new JoinImagesWatermarkSettingsWithNone(WatermarkSettingKind::none, this);
    m_patternSettings =
        new JoinImagesWatermarkSettingsWithPattern(WatermarkSettingKind::pattern, this);
    m_imageSettings = new JoinImagesWatermarkSettingsWithImage(WatermarkSettingKind::image, this);
    m_selectedWatermarkSetting = m_noneSettings;
    m_watermarkSettings = {m_noneSettings, m_patternSettings, m_imageSettings};

    m_uiSettings = new JoinImagesUiSettings(std::nullopt, this);
    // Connected at once, so every later write to these settings reaches react().
    connectWrites(m_uiSettings);

    // The loads run before the connections are made, so what they assign reaches nobody.
    m_patternSettings->load();
    m_imageSettings->load();
    // Any write of a watermark value only changes what the preview shows.
    const auto recompose = [this] { react(Reaction::recompose); };
    // The static_cast lets one loop connect the five signals that the pattern and image settings
    // share.
    for (JoinImagesWatermarkSettingsWithImage* pictures :
         {static_cast<JoinImagesWatermarkSettingsWithImage*>(m_patternSettings), m_imageSettings}) {
        connect(pictures, &JoinImagesWatermarkSettingsWithImage::opacityChanged, this, recompose);
        connect(pictures, &JoinImagesWatermarkSettingsWithImage::rotationChanged, this, recompose);
        connect(pictures, &JoinImagesWatermarkSettingsWithImage::marginChanged, this, recompose);
        connect(pictures, &JoinImagesWatermarkSettingsWithImage::sizeChanged, this, recompose);
        connect(pictures, &JoinImagesWatermarkSettingsWithImage::selectedImageChanged, this,
                recompose);
    }
    using Pattern = JoinImagesWatermarkSettingsWithPattern;
    // The pattern's text and font signals, which the image settings do not have.
    connect(m_patternSettings, &Pattern::watermarkTextChanged, this, recompose);
    connect(m_patternSettings, &Pattern::fontSizeChanged, this, recompose);
    connect(m_patternSettings, &Pattern::borderWidthChanged, this, recompose);
    connect(m_patternSettings, &Pattern::fontColorChanged, this, recompose);
    connect(m_patternSettings, &Pattern::borderColorChanged, this, recompose);
    connect(m_patternSettings, &Pattern::selectFontChanged, this, recompose);
}

void JoinImagesSettings::connectWrites(JoinImagesUiSettings* settings) {
    using Ui = JoinImagesUiSettings;
    // on() connects one signal to react() with a fixed Reaction, which the lambda keeps by value.
    const auto on = [this, settings](auto signal, Reaction reaction) {
        connect(settings, signal, this, [this, reaction] { react(reaction); });
    };
    on(&Ui::horizontalCountChanged, Reaction::splitAndMeasure);
    on(&Ui::includeHeaderChanged, Reaction::splitAndMeasure);
    on(&Ui::includeFooterChanged, Reaction::splitAndMeasure);
    // Blank filling changes the split only, and the target size is not measured again.
    on(&Ui::fillWithBlankChanged, Reaction::split);
    on(&Ui::imageWidthChanged, Reaction::measure);
    on(&Ui::outerMarginValueChanged, Reaction::measure);
    on(&Ui::innerMarginValueChanged, Reaction::measure);
    on(&Ui::backgroundChanged, Reaction::recompose);
}

void JoinImagesSettings::setUiSettings(JoinImagesUiSettings* settings) {
    // A null object or the current one is ignored, so setting it twice emits nothing.
    if (settings == nullptr || settings == m_uiSettings) {
        return;
    }
    JoinImagesUiSettings* old = m_uiSettings;
    settings->setParent(this);
    connectWrites(settings);
    // The pointer is switched before uiSettingsChanged, so listeners reading back through this
    // object already see the new settings.
    m_uiSettings = settings;
    emit uiSettingsChanged(settings);
    if (old != nullptr) {
        // Cuts every connection from the old object to this one, so its later writes no longer
        // trigger reactions.
        old->disconnect(this);
        // Pages may still hold the old object until they rebind.
        old->deleteLater();
    }
}

void JoinImagesSettings::setSelectedWatermarkSetting(JoinImagesWatermarkSettingsBase* setting) {
    if (setting == nullptr) {
        // A null setting falls back to the none setting, so a selection always exists.
        setting = m_noneSettings;
    }
    if (m_selectedWatermarkSetting == setting) {
        return;
    }
    m_selectedWatermarkSetting = setting;
    emit selectedWatermarkSettingUpdated(setting);
}

// Unlike setSelectedWatermarkSetting(), this also stores the kind and recomposes, even when the
// selection did not change.
void JoinImagesSettings::chooseWatermarkSetting(JoinImagesWatermarkSettingsBase* setting) {
    setSelectedWatermarkSetting(setting);
    selectedWatermarkSettingChanged();
}

void JoinImagesSettings::selectedWatermarkSettingChanged() {
    const WatermarkSettingKind kind = m_selectedWatermarkSetting->kind();
    m_uiSettings->setSelectedWatermarkKind(kind);
    // snapshot() attaches a watermark only while this flag is set.
    m_includeWatermark = kind != WatermarkSettingKind::none;
    react(Reaction::recompose);
}

// Maps the kind stored in the UI settings back to one of the three objects. The result is null
// when no kind is stored or no object has it.
JoinImagesWatermarkSettingsBase* JoinImagesSettings::watermarkSettingOfStoredKind() const {
    const auto kind = m_uiSettings->selectedWatermarkKind();
    if (!kind) {
        return nullptr;
    }
    for (auto* setting : m_watermarkSettings) {
        if (setting->kind() == *kind) {
            return setting;
        }
    }
    return nullptr;
}

void JoinImagesSettings::react(Reaction reaction) {
    // Re-entry from signals emitted during the work below is dropped, and the outer call finishes
    // with the latest values.
    if (m_isCalculating) {
        return;
    }
    m_isCalculating = true;
    if (reaction == Reaction::split || reaction == Reaction::splitAndMeasure) {
        // Splits the composer's own list again with the current header, footer and column
        // settings.
        setItems(std::optional<QStringList>(m_composer.items()));
    }
    if (reaction == Reaction::measure || reaction == Reaction::splitAndMeasure) {
        calculateSize();
    }
    // Without preview files the figures still update, but nothing is composed.
    if (m_previewImageFiles) {
        setPreviewImage(composeImage(*m_previewImageFiles, true));
    }
    m_isCalculating = false;
}

void JoinImagesSettings::readSlideAspect(const AppleScriptBase& host) {
    const auto size = host.getSlideSize();
    // A slide without width has no aspect; keeping the old one avoids an endless page height.
    if (size && size->width() > 0) {
        // A 1920 by 1080 slide gives 1080 / 1920 = 0.5625.
        m_composer.setHeightDivideWidth(size->height() / size->width());
    }
}

void JoinImagesSettings::setItems(const std::optional<QStringList>& items) {
    JoinImagesUiSettings& ui = *m_uiSettings;
    const std::optional<int> gridPages =
        m_composer.setItems(items, ui.includeHeader(), ui.includeFooter());
    // With no grid page count (no list given), the column settings stay as they are.
    if (!gridPages) {
        return;
    }
    // Without header and footer every page may be a column of its own.
    const int count =
        m_composer.hasHeader() || m_composer.hasFooter() ? *gridPages : ui.horizontalCount();
    // The column count is lowered to the number of grid pages. With a header and 3 grid pages, 5
    // columns become 3. With no header or footer, count equals horizontalCount and nothing
    // changes.
    if (count > 0 && count < ui.horizontalCount()) {
        ui.setHorizontalCount(count);
    }
    if (ui.horizontalCount() == 0) {
        ui.setHorizontalCount(1);
    }
    // The maximum is at least 1, even when there are no grid pages.
    ui.setHorizontalCountMaximum(std::max(1, *gridPages));
    // The asked count is clamped to the maximum, then raised to the minimum: asked 4, maximum 3
    // and minimum 1 give 3.
    const int validColumns = std::max(std::min(ui.horizontalCount(), ui.horizontalCountMaximum()),
                                      ui.horizontalCountMinimum());
    ui.setHorizontalCountValid(validColumns);
    m_composer.setColumns(validColumns);
    ui.setItemsCount(m_composer.itemsCount());
    ui.setVerticalCount(m_composer.verticalCount());
}

void JoinImagesSettings::calculateSize() {
    // The old target size is read first, so only the sides that changed are announced.
    const int width = m_composer.targetWidth();
    const int height = m_composer.targetHeight();
    m_composer.calculateSize(m_uiSettings->imageWidth(), m_uiSettings->innerMarginValue(),
                             m_uiSettings->outerMarginValue());
    announceTargetSize(width, height);
}

void JoinImagesSettings::announceTargetSize(int width, int height) {
    if (m_composer.targetWidth() != width) {
        emit targetWidthChanged(m_composer.targetWidth());
    }
    if (m_composer.targetHeight() != height) {
        emit targetHeightChanged(m_composer.targetHeight());
    }
}

bool JoinImagesSettings::isSizeValid() const {
    return !isTooLarge() && !hasPagesBelowOnePixel();
}

bool JoinImagesSettings::hasPagesBelowOnePixel() const {
    return m_composer.hasPagesBelowOnePixel(m_uiSettings->imageWidth());
}

JoinLayout JoinImagesSettings::snapshot() const {
    // The composer leaves the appearance values blank, and they are filled in from the UI
    // settings.
    JoinLayout layout = m_composer.figures();
    layout.imageWidth = m_uiSettings->imageWidth();
    layout.innerMarginValue = m_uiSettings->innerMarginValue();
    layout.outerMarginValue = m_uiSettings->outerMarginValue();
    layout.background = m_uiSettings->background();
    layout.fillWithBlank = m_uiSettings->fillWithBlank();
    // With no watermark chosen, the layout's optional watermark stays empty.
    if (m_includeWatermark && m_selectedWatermarkSetting != nullptr) {
        layout.watermark = m_selectedWatermarkSetting->watermarkTiles(*this);
    }
    return layout;
}

QImage JoinImagesSettings::composeImage(const QStringList& items, bool thumbnail) const {
    // Goes through the composer's cache, so page files that have not changed are not decoded
    // again.
    return m_composer.composeCachedImage(snapshot(), items, thumbnail);
}

void JoinImagesSettings::setPreviewImage(const QImage& image) {
    m_previewImage = image;
    // Emits even for an equal image, unlike the thumb size setters below.
    emit previewImageChanged(image);
}

void JoinImagesSettings::setThumbImageHeight(double value) {
    // Exact comparison: only an identical value is skipped.
    if (m_thumbImageHeight == value) {
        return;
    }
    m_thumbImageHeight = value;
    emit thumbImageHeightChanged(value);
}

void JoinImagesSettings::setThumbImageWidth(double value) {
    if (m_thumbImageWidth == value) {
        return;
    }
    m_thumbImageWidth = value;
    emit thumbImageWidthChanged(value);
}

}  // namespace orvane

// The meta-object code is compiled with the class, so that a program using the class links it
// alone and not every window of the tool library.
#include "moc_JoinImagesSettings.cpp"
