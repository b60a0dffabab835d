#pragma once

#include <functional>
#include <optional>

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "imagetools/JoinImagesUiSettings.h"
#include "imagetools/JoinImagesWatermarkSettingsBase.h"
#include "imagetools/JoinImagesWatermarkSettingsWithImage.h"
#include "imagetools/JoinImagesWatermarkSettingsWithPattern.h"
#include "imagetools/WatermarkDrawing.h"

namespace orvane {

class AppleScriptBase;

// The width of the join tool's preview thumbnail, in points (pixels of the thumbnail).
inline constexpr double previewImageWidth = 308;

// Everything a composition reads, copied at one moment, so that a full-size composition can run
// on a background thread while the page goes on changing the live settings.
struct JoinLayout {
    int imageWidth = 0;
    int innerMarginValue = 0;
    int outerMarginValue = 0;
    QColor background;
    bool fillWithBlank = true;
    bool hasHeader = false;
    bool hasFooter = false;
    double imageHeight = 0;
    double itemWidth = 0;
    double itemHeight = 0;
    int targetWidth = 0;
    int targetHeight = 0;
    int itemsCount = 0;
    int validHorizontalCount = 0;
    int verticalCount = 0;
    // Present when a watermark is chosen and has something to draw.
    std::optional<WatermarkTiles> watermark;
};

// The live settings and layout of the join tool: it owns the appearance settings and the three
// watermark settings, splits the page images into header, grid and footer, computes the joined
// image's size and composes it (a 308-wide thumbnail for the preview, full size for export). Every
// reported change of an appearance or watermark setting leads to onPropertyChanged(), which
// recomputes what the name needs and recomposes the preview.
//
// Made by the join view model and kept for the life of the tool. GUI thread; composeImage() with a
// snapshot may run on any thread.
class JoinImagesSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(orvane::JoinImagesUiSettings* uiSettings READ uiSettings NOTIFY uiSettingsChanged)
    Q_PROPERTY(orvane::JoinImagesWatermarkSettingsWithNone* noneSettings READ noneSettings CONSTANT)
    Q_PROPERTY(orvane::JoinImagesWatermarkSettingsWithPattern* patternSettings READ patternSettings
                   CONSTANT)
    Q_PROPERTY(
        orvane::JoinImagesWatermarkSettingsWithImage* imageSettings READ imageSettings CONSTANT)
    Q_PROPERTY(orvane::JoinImagesWatermarkSettingsBase* selectedWatermarkSetting READ
                   selectedWatermarkSetting WRITE chooseWatermarkSetting NOTIFY
                       selectedWatermarkSettingUpdated)
    Q_PROPERTY(
        QImage previewImage READ previewImage WRITE setPreviewImage NOTIFY previewImageChanged)
    Q_PROPERTY(double thumbImageHeight READ thumbImageHeight WRITE setThumbImageHeight NOTIFY
                   thumbImageHeightChanged)
    Q_PROPERTY(double thumbImageWidth READ thumbImageWidth WRITE setThumbImageWidth NOTIFY
                   thumbImageWidthChanged)
    Q_PROPERTY(int targetHeight READ targetHeight NOTIFY targetHeightChanged)
    Q_PROPERTY(int targetWidth READ targetWidth NOTIFY targetWidthChanged)

public:
    // The longest side of a joined image: the longest a JPEG file can have.
    static constexpr int imageSizeMaximum = jpegSideLimit;

    // Builds the settings: loads the text and picture watermarks (before their callbacks are set,
    // so their loads report to nobody) and selects no watermark.
    explicit JoinImagesSettings(QObject* parent = nullptr);

    JoinImagesUiSettings* uiSettings() const { return m_uiSettings; }
    // Replaces the appearance settings (taking ownership; the old object is deleted later) and
    // wires its `propertyChanged` to onPropertyChanged().
    void setUiSettings(JoinImagesUiSettings* settings);

    const QList<JoinImagesWatermarkSettingsBase*>& watermarkSettings() const {
        return m_watermarkSettings;
    }
    JoinImagesWatermarkSettingsWithNone* noneSettings() const { return m_noneSettings; }
    JoinImagesWatermarkSettingsWithPattern* patternSettings() const { return m_patternSettings; }
    JoinImagesWatermarkSettingsWithImage* imageSettings() const { return m_imageSettings; }

    JoinImagesWatermarkSettingsBase* selectedWatermarkSetting() const {
        return m_selectedWatermarkSetting;
    }
    // A plain assignment; run selectedWatermarkSettingChanged() after it.
    void setSelectedWatermarkSetting(JoinImagesWatermarkSettingsBase* setting);
    // What a binding's write does: the assignment followed by selectedWatermarkSettingChanged().
    void chooseWatermarkSetting(JoinImagesWatermarkSettingsBase* setting);
    // The reaction to a new selection: stores its kind in the appearance settings, sets
    // includeWatermark and recomposes the preview.
    void selectedWatermarkSettingChanged();
    // The entry of watermarkSettings() of the kind stored in the appearance settings; null when no
    // kind is stored or none matches.
    JoinImagesWatermarkSettingsBase* watermarkSettingOfStoredKind() const;

    // The change dispatcher; names reported while it runs are dropped.
    void onPropertyChanged(const QString& name);

    // Keeps the slide aspect of the given host; unchanged without an answer.
    void readSlideAspect(const AppleScriptBase& host);

    // Takes the page image list: splits off header and footer, fixes columns and rows.
    void setItems(const std::optional<QStringList>& items);
    // Computes page, cell and target sizes from the last setItems().
    void calculateSize();
    // Whether the joined image can be made: neither too large nor with pages too small.
    bool isSizeValid() const;
    // A side is above imageSizeMaximum.
    bool isTooLarge() const;
    // A page that the layout draws (the header and footer when there are any, the grid's cells
    // when there are grid pages) is less than one pixel wide or high: the width is too small
    // for the columns and margins, or the slide too thin.
    bool hasPagesBelowOnePixel() const;

    // The joined image of the pages (the list given to the last setItems(), or one as long of the
    // same pages) with the current layout; a null image when no canvas can be made.
    QImage composeImage(const QStringList& items, bool thumbnail) const;
    // The values a composition reads, for composing elsewhere. GUI thread.
    JoinLayout snapshot() const;
    // Composes from a snapshot; any thread.
    static QImage composeImage(const JoinLayout& layout, const QStringList& items, bool thumbnail);

    // The decoded image of a file, kept between compositions while the file keeps its size and
    // modification time; a null image when it cannot be read. GUI thread.
    QImage cachedImage(const QString& path) const;
    // Forgets every decoded image, for when the page images are rendered anew.
    void dropCachedImages() { m_imageCache.clear(); }

    const std::optional<QStringList>& previewImageFiles() const { return m_previewImageFiles; }
    void setPreviewImageFiles(std::optional<QStringList> files) {
        m_previewImageFiles = std::move(files);
    }
    // A null image when there is no preview.
    const QImage& previewImage() const { return m_previewImage; }
    void setPreviewImage(const QImage& image);
    double thumbImageHeight() const { return m_thumbImageHeight; }
    void setThumbImageHeight(double value);
    double thumbImageWidth() const { return m_thumbImageWidth; }
    void setThumbImageWidth(double value);

    bool hasHeader() const { return m_hasHeader; }
    bool hasFooter() const { return m_hasFooter; }
    int targetHeight() const { return m_targetHeight; }
    int targetWidth() const { return m_targetWidth; }
    bool includeWatermark() const { return m_includeWatermark; }
    double heightDivideWidth() const { return m_heightDivideWidth; }
    void setHeightDivideWidth(double value) { m_heightDivideWidth = value; }
    double imageHeight() const { return m_imageHeight; }
    double itemHeight() const { return m_itemHeight; }
    double itemWidth() const { return m_itemWidth; }
    const std::optional<QStringList>& items() const { return m_items; }
    int itemsCount() const { return m_itemsCount; }
    int validHorizontalCount() const { return m_validHorizontalCount; }
    int verticalCount() const { return m_verticalCount; }
    bool isCalculating() const { return m_isCalculating; }

signals:
    void uiSettingsChanged(orvane::JoinImagesUiSettings* value);
    void selectedWatermarkSettingUpdated(orvane::JoinImagesWatermarkSettingsBase* value);
    void previewImageChanged(const QImage& value);
    void thumbImageHeightChanged(double value);
    void thumbImageWidthChanged(double value);
    void targetHeightChanged(int value);
    void targetWidthChanged(int value);

private:
    struct CachedImage {
        QDateTime modified;
        qint64 size = 0;
        QImage image;
    };

    static QImage compose(const JoinLayout& layout, const QStringList& items, bool thumbnail,
                          const std::function<QImage(const QString&)>& read);
    void setTargetHeight(int value);
    void setTargetWidth(int value);

    mutable QHash<QString, CachedImage> m_imageCache;

    JoinImagesUiSettings* m_uiSettings = nullptr;
    bool m_hasHeader = false;
    bool m_hasFooter = false;
    QList<JoinImagesWatermarkSettingsBase*> m_watermarkSettings;
    JoinImagesWatermarkSettingsWithNone* m_noneSettings = nullptr;
    JoinImagesWatermarkSettingsWithPattern* m_patternSettings = nullptr;
    JoinImagesWatermarkSettingsWithImage* m_imageSettings = nullptr;
    std::optional<QStringList> m_previewImageFiles;
    QImage m_previewImage;
    double m_thumbImageHeight = 0;
    double m_thumbImageWidth = 0;
    int m_targetHeight = 0;
    int m_targetWidth = 0;
    bool m_includeWatermark = false;
    double m_heightDivideWidth = 0;
    double m_imageHeight = 0;
    double m_itemHeight = 0;
    std::optional<QStringList> m_items = QStringList();
    int m_itemsCount = 0;
    double m_itemWidth = 0;
    int m_validHorizontalCount = 0;
    int m_verticalCount = 0;
    JoinImagesWatermarkSettingsBase* m_selectedWatermarkSetting = nullptr;
    bool m_isCalculating = false;
};

}  // namespace orvane
