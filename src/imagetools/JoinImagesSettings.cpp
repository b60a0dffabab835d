#include "imagetools/JoinImagesSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QFileInfo>
#include <QPainter>

#include "host/AppleScriptBase.h"

namespace orvane {

namespace {

// Truncates towards zero; values beyond the integer range (only from stored settings far outside
// the controls' bounds) stop at its ends instead of wrapping.
int truncatedInt(double value) {
    if (!std::isfinite(value)) {
        return 0;
    }
    return static_cast<int>(std::clamp(std::trunc(value),
                                       static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

}  // namespace

JoinImagesSettings::JoinImagesSettings(QObject* parent) : QObject(parent) {
    m_noneSettings = new JoinImagesWatermarkSettingsWithNone(WatermarkSettingKind::none, this);
    m_patternSettings =
        new JoinImagesWatermarkSettingsWithPattern(WatermarkSettingKind::pattern, this);
    m_imageSettings = new JoinImagesWatermarkSettingsWithImage(WatermarkSettingKind::image, this);
    m_selectedWatermarkSetting = m_noneSettings;
    m_watermarkSettings = {m_noneSettings, m_patternSettings, m_imageSettings};

    m_uiSettings = new JoinImagesUiSettings(std::nullopt, this);
    m_uiSettings->setPropertyChanged([this](const QString& name) { onPropertyChanged(name); });

    // The loads run before the callbacks are set, so what they assign reaches nobody.
    m_patternSettings->load();
    m_patternSettings->setPropertyChanged([this](const QString& name) { onPropertyChanged(name); });
    m_imageSettings->load();
    m_imageSettings->setPropertyChanged([this](const QString& name) { onPropertyChanged(name); });
}

void JoinImagesSettings::setUiSettings(JoinImagesUiSettings* settings) {
    if (settings == nullptr || settings == m_uiSettings) {
        return;
    }
    JoinImagesUiSettings* old = m_uiSettings;
    settings->setParent(this);
    settings->setPropertyChanged([this](const QString& name) { onPropertyChanged(name); });
    m_uiSettings = settings;
    emit uiSettingsChanged(settings);
    if (old != nullptr) {
        old->setPropertyChanged({});
        // Pages may still hold the old object until they rebind.
        old->deleteLater();
    }
}

void JoinImagesSettings::setSelectedWatermarkSetting(JoinImagesWatermarkSettingsBase* setting) {
    if (setting == nullptr) {
        setting = m_noneSettings;
    }
    if (m_selectedWatermarkSetting == setting) {
        return;
    }
    m_selectedWatermarkSetting = setting;
    emit selectedWatermarkSettingUpdated(setting);
}

void JoinImagesSettings::chooseWatermarkSetting(JoinImagesWatermarkSettingsBase* setting) {
    setSelectedWatermarkSetting(setting);
    selectedWatermarkSettingChanged();
}

void JoinImagesSettings::selectedWatermarkSettingChanged() {
    const WatermarkSettingKind kind = m_selectedWatermarkSetting->kind();
    m_uiSettings->setSelectedWatermarkKind(kind);
    m_includeWatermark = kind != WatermarkSettingKind::none;
    onPropertyChanged(QStringLiteral("selectedWatermarkSetting"));
}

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

void JoinImagesSettings::onPropertyChanged(const QString& name) {
    if (m_isCalculating) {
        return;
    }
    m_isCalculating = true;
    if (name == QLatin1String("horizontalCount") || name == QLatin1String("includeHeader") ||
        name == QLatin1String("includeFooter")) {
        setItems(m_items);
        calculateSize();
    } else if (name == QLatin1String("fillWithBlank")) {
        setItems(m_items);
    } else if (name == QLatin1String("includeWatermark") || name == QLatin1String("imageWidth") ||
               name == QLatin1String("outerMarginValue") ||
               name == QLatin1String("innerMarginValue")) {
        calculateSize();
    }
    if (m_previewImageFiles) {
        setPreviewImage(composeImage(*m_previewImageFiles, true));
    }
    m_isCalculating = false;
}

void JoinImagesSettings::readSlideAspect(const AppleScriptBase& host) {
    const auto size = host.getSlideSize();
    // A slide without width has no aspect; keeping the old one avoids an endless page height.
    if (size && size->width() > 0) {
        m_heightDivideWidth = size->height() / size->width();
    }
}

void JoinImagesSettings::setItems(const std::optional<QStringList>& items) {
    m_items = items;
    if (!items) {
        m_hasHeader = false;
        m_hasFooter = false;
        return;
    }
    QStringList pages = *items;
    JoinImagesUiSettings& ui = *m_uiSettings;
    int count = ui.horizontalCount();
    if (ui.includeHeader() && !pages.isEmpty()) {
        m_hasHeader = true;
        pages.removeFirst();
        count = static_cast<int>(pages.size());
    } else {
        m_hasHeader = false;
    }
    if (ui.includeFooter() && !pages.isEmpty()) {
        m_hasFooter = true;
        pages.removeLast();
        count = static_cast<int>(pages.size());
    } else {
        m_hasFooter = false;
    }
    if (count > 0 && count < ui.horizontalCount()) {
        ui.setHorizontalCount(count);
    }
    if (ui.horizontalCount() == 0) {
        ui.setHorizontalCount(1);
    }
    ui.setHorizontalCountMaximum(std::max(1, static_cast<int>(pages.size())));
    m_validHorizontalCount = std::max(std::min(ui.horizontalCount(), ui.horizontalCountMaximum()),
                                      ui.horizontalCountMinimum());
    ui.setHorizontalCountValid(m_validHorizontalCount);
    m_itemsCount = static_cast<int>(pages.size());
    ui.setItemsCount(m_itemsCount);
    m_verticalCount = m_itemsCount == 0 || m_validHorizontalCount < 1
                          ? 0
                          : (m_itemsCount + m_validHorizontalCount - 1) / m_validHorizontalCount;
    ui.setVerticalCount(m_verticalCount);
}

void JoinImagesSettings::calculateSize() {
    const double width = m_uiSettings->imageWidth();
    const double inner = m_uiSettings->innerMarginValue();
    const double outer = m_uiSettings->outerMarginValue();
    const double aspect = m_heightDivideWidth;
    m_imageHeight = aspect * width;
    // Before the first page list there are no columns: cells have no size rather than an
    // endless one.
    m_itemWidth =
        m_validHorizontalCount > 0 ? (width + 2 * inner) / m_validHorizontalCount - 2 * inner : 0;
    m_itemHeight = aspect * m_itemWidth;
    const double header = m_hasHeader ? m_imageHeight + 2 * inner : 0;
    const double footer = m_hasFooter ? m_imageHeight + 2 * inner : 0;
    setTargetWidth(truncatedInt(width + 2 * inner + 2 * outer));
    setTargetHeight(
        truncatedInt(header + 2 * outer + m_verticalCount * (m_itemHeight + 2 * inner) + footer));
}

bool JoinImagesSettings::isSizeValid() const {
    return !isTooLarge() && !hasPagesBelowOnePixel();
}

bool JoinImagesSettings::isTooLarge() const {
    return m_targetWidth > imageSizeMaximum || m_targetHeight > imageSizeMaximum;
}

bool JoinImagesSettings::hasPagesBelowOnePixel() const {
    const auto belowOnePixel = [](double width, double height) {
        return !(width >= 1) || !(height >= 1);
    };
    if ((m_hasHeader || m_hasFooter) && belowOnePixel(m_uiSettings->imageWidth(), m_imageHeight)) {
        return true;
    }
    return m_itemsCount > 0 && belowOnePixel(m_itemWidth, m_itemHeight);
}

JoinLayout JoinImagesSettings::snapshot() const {
    JoinLayout layout;
    layout.imageWidth = m_uiSettings->imageWidth();
    layout.innerMarginValue = m_uiSettings->innerMarginValue();
    layout.outerMarginValue = m_uiSettings->outerMarginValue();
    layout.background = m_uiSettings->background();
    layout.fillWithBlank = m_uiSettings->fillWithBlank();
    layout.hasHeader = m_hasHeader;
    layout.hasFooter = m_hasFooter;
    layout.imageHeight = m_imageHeight;
    layout.itemWidth = m_itemWidth;
    layout.itemHeight = m_itemHeight;
    layout.targetWidth = m_targetWidth;
    layout.targetHeight = m_targetHeight;
    layout.itemsCount = m_itemsCount;
    layout.validHorizontalCount = m_validHorizontalCount;
    layout.verticalCount = m_verticalCount;
    if (m_includeWatermark && m_selectedWatermarkSetting != nullptr) {
        layout.watermark = m_selectedWatermarkSetting->watermarkTiles(*this);
    }
    return layout;
}

QImage JoinImagesSettings::composeImage(const QStringList& items, bool thumbnail) const {
    // The preview is recomposed on every edit: its pages are decoded once, not each time.
    return compose(snapshot(), items, thumbnail,
                   [this](const QString& path) { return cachedImage(path); });
}

QImage JoinImagesSettings::composeImage(const JoinLayout& layout, const QStringList& items,
                                        bool thumbnail) {
    return compose(layout, items, thumbnail, [](const QString& path) { return QImage(path); });
}

QImage JoinImagesSettings::cachedImage(const QString& path) const {
    const QFileInfo info(path);
    if (!info.exists()) {
        m_imageCache.remove(path);
        return {};
    }
    const QDateTime modified = info.lastModified();
    const auto found = m_imageCache.constFind(path);
    if (found != m_imageCache.constEnd() && found->modified == modified &&
        found->size == info.size()) {
        return found->image;
    }
    QImage image(path);
    m_imageCache.insert(path, CachedImage{modified, info.size(), image});
    return image;
}

QImage JoinImagesSettings::compose(const JoinLayout& layout, const QStringList& items,
                                   bool thumbnail,
                                   const std::function<QImage(const QString&)>& read) {
    if (layout.targetWidth <= 0 || layout.targetHeight <= 0) {
        return {};
    }
    const double scale = thumbnail ? previewImageWidth / layout.targetWidth : 1.0;
    // Multiplying before dividing keeps a thumbnail exactly 308 wide.
    const double canvasWidth = thumbnail ? previewImageWidth : layout.targetWidth;
    const double canvasHeight = thumbnail
                                    ? layout.targetHeight * previewImageWidth / layout.targetWidth
                                    : layout.targetHeight;
    QImage canvas = makeCanvas(layout.background, canvasWidth + 1e-7, canvasHeight + 1e-7);
    if (canvas.isNull()) {
        return {};
    }
    const double pageWidth = layout.imageWidth * scale;
    const double pageHeight = layout.imageHeight * scale;
    const double cellWidth = layout.itemWidth * scale;
    const double cellHeight = layout.itemHeight * scale;
    const double outer = layout.outerMarginValue * scale;
    const double inner = layout.innerMarginValue * scale;

    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // Positions are worked out from the bottom edge upwards; the bitmap counts rows from the top.
    const auto rect = [canvasHeight](double left, double bottom, double width, double height) {
        return QRectF(left, canvasHeight - bottom - height, width, height);
    };
    // A page that cannot be read, or is missing from a short list, leaves the background showing.
    // A rectangle without area (a layout that isSizeValid() refuses) is not drawn at all: a
    // negative one would be drawn mirrored over its neighbours.
    const auto hasArea = [](const QRectF& target) {
        return target.width() > 0 && target.height() > 0;
    };
    const auto drawPage = [&painter, &items, &read, &hasArea](int index, const QRectF& target) {
        if (index < 0 || index >= items.size() || !hasArea(target)) {
            return;
        }
        const QImage page = read(items.at(index));
        if (!page.isNull()) {
            painter.drawImage(target, page);
        }
    };

    if (!items.isEmpty()) {
        double y = canvasHeight - outer;
        int next = 0;
        if (layout.hasHeader) {
            drawPage(0, rect(outer + inner, y - pageHeight - inner, pageWidth, pageHeight));
            y -= pageHeight + 2 * inner;
            next = 1;
        }
        const QColor white = explicitColor(QColor(Qt::white));
        for (int row = 0; row < layout.verticalCount; ++row) {
            y -= cellHeight;
            for (int column = 0; column < layout.validHorizontalCount; ++column) {
                const QRectF cell = rect(outer + column * (cellWidth + 2 * inner) + inner,
                                         y - inner, cellWidth, cellHeight);
                if (row * layout.validHorizontalCount + column < layout.itemsCount) {
                    drawPage(next, cell);
                    ++next;
                } else if (layout.fillWithBlank && hasArea(cell)) {
                    painter.fillRect(cell, white);
                }
            }
            y -= 2 * inner;
        }
        if (layout.hasFooter) {
            drawPage(next, rect(outer + inner, y - pageHeight - inner, pageWidth, pageHeight));
        }
    }
    if (layout.watermark) {
        drawWatermarkTiles(painter, *layout.watermark, layout.targetWidth * scale,
                           layout.targetHeight * scale, scale);
    }
    painter.end();
    return canvas;
}

void JoinImagesSettings::setPreviewImage(const QImage& image) {
    m_previewImage = image;
    emit previewImageChanged(image);
}

void JoinImagesSettings::setThumbImageHeight(double value) {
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

void JoinImagesSettings::setTargetHeight(int value) {
    if (m_targetHeight == value) {
        return;
    }
    m_targetHeight = value;
    emit targetHeightChanged(value);
}

void JoinImagesSettings::setTargetWidth(int value) {
    if (m_targetWidth == value) {
        return;
    }
    m_targetWidth = value;
    emit targetWidthChanged(value);
}

}  // namespace orvane
