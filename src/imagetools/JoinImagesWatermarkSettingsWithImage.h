#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "imagetools/JoinImagesWatermarkSettingsBase.h"
#include "imagetools/JoinSettingsRecords.h"
#include "imagetools/WatermarkImageItem.h"

namespace orvane {

// The picture watermark: the pictures copied into the watermark folder, the chosen one, and the
// four tiling values (opacity and margin in percent, rotation in degrees, size as the width limit
// of one tile at full size) with the bounds of their controls. The text watermark derives from it
// and uses only the tiling values.
//
// `images` is absent until load() lists the folder, a list from then on. Opacity, rotation,
// margin, size and the selected picture announce every write; `images` and `imageRowCount` only
// a change.
class JoinImagesWatermarkSettingsWithImage : public JoinImagesWatermarkSettingsBase {
    Q_OBJECT
    Q_PROPERTY(QString watermarksFolder READ watermarksFolder CONSTANT)
    Q_PROPERTY(double opacityInterval READ opacityInterval CONSTANT)
    Q_PROPERTY(double opacityMaximum READ opacityMaximum CONSTANT)
    Q_PROPERTY(double opacityMinimum READ opacityMinimum CONSTANT)
    Q_PROPERTY(QString opacityStringFormat READ opacityStringFormat CONSTANT)
    Q_PROPERTY(double marginInterval READ marginInterval CONSTANT)
    Q_PROPERTY(double marginMaximum READ marginMaximum CONSTANT)
    Q_PROPERTY(double marginMinimum READ marginMinimum CONSTANT)
    Q_PROPERTY(QString marginStringFormat READ marginStringFormat CONSTANT)
    Q_PROPERTY(double rotationInterval READ rotationInterval CONSTANT)
    Q_PROPERTY(double maximumRotation READ maximumRotation CONSTANT)
    Q_PROPERTY(double minimumRotation READ minimumRotation CONSTANT)
    Q_PROPERTY(QString rotationStringFormat READ rotationStringFormat CONSTANT)
    Q_PROPERTY(int sizeInterval READ sizeInterval CONSTANT)
    Q_PROPERTY(int sizeMaximum READ sizeMaximum CONSTANT)
    Q_PROPERTY(int sizeMinimum READ sizeMinimum CONSTANT)
    Q_PROPERTY(QString sizStringFormat READ sizStringFormat CONSTANT)
    Q_PROPERTY(
        int imageRowCount READ imageRowCount WRITE setImageRowCount NOTIFY imageRowCountChanged)
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity NOTIFY opacityChanged)
    Q_PROPERTY(double rotation READ rotation WRITE setRotation NOTIFY rotationChanged)
    Q_PROPERTY(double margin READ margin WRITE setMargin NOTIFY marginChanged)
    Q_PROPERTY(int size READ size WRITE setSize NOTIFY sizeChanged)

public:
    // The most pictures the list may hold before a new selection is dropped.
    static constexpr int kImageCountLimit = 21;
    // The largest picture file accepted, in bytes ("512KB" in the message).
    static constexpr qint64 kImageFileSizeLimit = 524288;

    explicit JoinImagesWatermarkSettingsWithImage(
        WatermarkSettingKind kind = WatermarkSettingKind::image, QObject* parent = nullptr);

    const std::optional<std::vector<WatermarkImageItem>>& images() const { return m_images; }
    const QString& watermarksFolder() const { return m_watermarksFolder; }
    double opacityInterval() const { return 0.1; }
    double opacityMaximum() const { return 100.0; }
    double opacityMinimum() const { return 0.0; }
    QString opacityStringFormat() const { return QStringLiteral("{0:0:0}%"); }
    double marginInterval() const { return 0.1; }
    double marginMaximum() const { return 100.0; }
    double marginMinimum() const { return -50.0; }
    QString marginStringFormat() const { return QStringLiteral("{0:0:0}%"); }
    double rotationInterval() const { return 0.1; }
    double maximumRotation() const { return 360.0; }
    double minimumRotation() const { return 0.0; }
    QString rotationStringFormat() const { return QStringLiteral("{0:0:0}°"); }
    int sizeInterval() const { return 1; }
    int sizeMaximum() const { return 1000; }
    int sizeMinimum() const { return 1; }
    QString sizStringFormat() const { return QStringLiteral("{0:0}"); }
    int imageRowCount() const { return m_imageRowCount; }
    const std::optional<WatermarkImageItem>& selectedImage() const { return m_selectedImage; }
    double opacity() const { return m_opacity; }
    double rotation() const { return m_rotation; }
    double margin() const { return m_margin; }
    int size() const { return m_size; }

    void setImages(std::optional<std::vector<WatermarkImageItem>> value);
    void setImageRowCount(int value);
    void setSelectedImage(std::optional<WatermarkImageItem> value);
    void setOpacity(double value);
    void setRotation(double value);
    void setMargin(double value);
    void setSize(int value);

    // Takes the record's tiling values, lists the folder (making it first) and selects the
    // record's picture, or the first one when it is gone.
    void apply(const ImagesWatermarkSettings& record);
    // The record of the live values, with a fresh id.
    ImagesWatermarkSettings currentRecord() const;

    // The picker's add tile: asks for pictures, copies each acceptable one into the folder under
    // a new name and adds the copy, selects the list's first picture and saves; one alert counts
    // the files left out, another the pictures that could not be copied (and were not added):
    // all of them while the folder cannot be used.
    void addImages();
    // The picker's delete: removes the picture's file (only a file inside the folder, and only
    // while the folder can be used), drops every equal item from the list, saves and recounts the
    // rows. The selection is left as it is.
    void deleteImage(const WatermarkImageItem& item);
    // Rows of the picker's three-column grid: pictures / 3 + 1; 1 without a list.
    void updateImageRowCount();

    // Whether the file may become a watermark picture: at most kImageFileSizeLimit bytes, loads as
    // an image of at least 1 by 1, and has a plain extension.
    static bool isAcceptableImageFile(const QString& path);

    void load() override;
    void save() const override;
    // The selected picture's file, when it can be read.
    std::optional<WatermarkPicture> watermarkPicture(
        const JoinImagesSettings& settings) const override;
    std::optional<WatermarkTiles> watermarkTiles(const JoinImagesSettings& settings) const override;

signals:
    void imagesChanged();
    void imageRowCountChanged(int value);
    void selectedImageChanged();
    void opacityChanged(double value);
    void rotationChanged(double value);
    void marginChanged(double value);
    void sizeChanged(int value);

protected:
    // Lists the folder into `images` (nothing while it cannot be used) and picks the selection,
    // leaving its announcement to the caller.
    void reloadImages(const std::optional<QString>& wantedSelection);

private:
    // Makes the folder when missing; false, with the reason logged, when it cannot be had under
    // the rule every folder of the program's follows (nor while the settings are kept for this
    // run only: its pictures are kept between runs as settings are).
    bool prepareFolder() const;

    std::optional<std::vector<WatermarkImageItem>> m_images;
    QString m_watermarksFolder;
    // Whether the folder was had at the last apply: nothing is listed, copied into or removed from
    // it otherwise.
    bool m_folderReady = false;
    int m_imageRowCount = 1;
    std::optional<WatermarkImageItem> m_selectedImage;
    double m_opacity = 50.0;
    double m_rotation = 0.0;
    double m_margin = 0.0;
    int m_size = 0;
};

}  // namespace orvane
