#pragma once

#include <optional>

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "imagetools/JoinComposer.h"
#include "imagetools/JoinImagesUiSettings.h"
#include "imagetools/JoinImagesWatermarkSettingsBase.h"
#include "imagetools/JoinImagesWatermarkSettingsWithImage.h"
#include "imagetools/JoinImagesWatermarkSettingsWithPattern.h"
#include "imagetools/WatermarkDrawing.h"

namespace orvane {

class AppleScriptBase;

// The live settings of the join tool: it owns the appearance settings and the three watermark
// settings, copies the page list and the appearance into its composer (which lays out and
// composes), and copies the column and row figures back into the appearance settings for the
// controls. Every write of an appearance or watermark setting, also of an unchanged value,
// recomputes what that setting changes and recomposes the preview.
//
// Made by the join view model and kept for the life of the tool. GUI thread; a full-size
// composition elsewhere works on a snapshot().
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
    static constexpr int imageSizeMaximum = JoinComposer::imageSizeMaximum;

    // Builds the settings: loads the text and picture watermarks (before they are connected, so
    // their loads reach nobody) and selects no watermark.
    explicit JoinImagesSettings(QObject* parent = nullptr);

    JoinImagesUiSettings* uiSettings() const { return m_uiSettings; }
    // Replaces the appearance settings (taking ownership; the old object is deleted later) and
    // connects the new one's writes.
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
    // Selects the setting (none for null), stores its kind in the appearance settings, sets
    // includeWatermark and recomposes the preview; all of it also when it was selected already.
    void chooseWatermarkSetting(JoinImagesWatermarkSettingsBase* setting);
    // The entry of watermarkSettings() of the kind stored in the appearance settings; null when no
    // kind is stored or none matches.
    JoinImagesWatermarkSettingsBase* watermarkSettingOfStoredKind() const;

    // Keeps the slide aspect of the given host; unchanged without an answer.
    void readSlideAspect(const AppleScriptBase& host);

    // Takes the page image list: splits off header and footer, fixes columns and rows.
    void setItems(const std::optional<QStringList>& items);
    // Computes page, cell and target sizes from the last setItems().
    void calculateSize();
    // Whether the joined image can be made: neither too large nor with pages too small.
    bool isSizeValid() const;
    bool isTooLarge() const { return m_composer.isTooLarge(); }
    bool hasPagesBelowOnePixel() const;

    // The layout arithmetic and the compositions.
    const JoinComposer& composer() const { return m_composer; }
    // The joined image of the pages (the list given to the last setItems(), or one as long of the
    // same pages) with the current layout, the pages decoded once; a null image when no canvas
    // can be made.
    QImage composeImage(const QStringList& items, bool thumbnail) const;
    // The values a composition reads, for composing elsewhere.
    JoinLayout snapshot() const;
    // Forgets every decoded page image, for when the page images are rendered anew.
    void dropCachedImages() { m_composer.dropCachedImages(); }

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

    int targetHeight() const { return m_composer.targetHeight(); }
    int targetWidth() const { return m_composer.targetWidth(); }
    bool includeWatermark() const { return m_includeWatermark; }
    void setHeightDivideWidth(double value) { m_composer.setHeightDivideWidth(value); }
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
    // The reactions to a written setting; each runs to its end before another can start (a
    // write made by the reaction itself is dropped), then recomposes the preview.
    enum class Reaction { recompose, split, measure, splitAndMeasure };
    void react(Reaction reaction);
    void connectWrites(JoinImagesUiSettings* settings);
    void setSelectedWatermarkSetting(JoinImagesWatermarkSettingsBase* setting);
    void selectedWatermarkSettingChanged();
    void announceTargetSize(int width, int height);

    JoinComposer m_composer;
    JoinImagesUiSettings* m_uiSettings = nullptr;
    QList<JoinImagesWatermarkSettingsBase*> m_watermarkSettings;
    JoinImagesWatermarkSettingsWithNone* m_noneSettings = nullptr;
    JoinImagesWatermarkSettingsWithPattern* m_patternSettings = nullptr;
    JoinImagesWatermarkSettingsWithImage* m_imageSettings = nullptr;
    std::optional<QStringList> m_previewImageFiles;
    QImage m_previewImage;
    double m_thumbImageHeight = 0;
    double m_thumbImageWidth = 0;
    bool m_includeWatermark = false;
    JoinImagesWatermarkSettingsBase* m_selectedWatermarkSetting = nullptr;
    bool m_isCalculating = false;
};

}  // namespace orvane
