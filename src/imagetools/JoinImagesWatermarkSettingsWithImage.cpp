/*
 * Keeps the picture watermark's settings: the pictures copied into a private folder, the selected
 * one, and the tiling values used with it. load() reads the record stored under the kind's key, or
 * the defaults, and hands it to apply(), which sets the tiling values, makes the folder, lists it
 * and picks the selection; save() writes currentRecord() back. addImages and deleteImage change
 * the folder and the list together and save after each change, so the stored selection follows the
 * files. The composition reads watermarkTiles for the selected picture and the live values.
 */
#include "imagetools/JoinImagesWatermarkSettingsWithImage.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>

#include "imagetools/JoinImagesSettings.h"
#include "imagetools/WatermarkFiles.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/StandardPaths.h"
#include "platform/Uuid.h"

namespace orvane {

namespace {

// Narrows a stored 64-bit size to int by clamping: 5000000000 becomes 2147483647, and anything
// below the int range becomes its minimum.
int toInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

// The copy's name takes the picture's extension; anything but letters and digits there could
// lead the name out of the folder, so such a file is not taken.
bool hasPlainExtension(const QString& path) {
    // One to sixteen letters or digits after the last dot: "logo.png" passes, while "logo." with
    // its empty suffix fails, as does any suffix longer than sixteen characters.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,16}$"));
    return plain.match(QFileInfo(path).suffix()).hasMatch();
}

}  // namespace

JoinImagesWatermarkSettingsWithImage::JoinImagesWatermarkSettingsWithImage(
    WatermarkSettingKind kind, QObject* parent)
    : JoinImagesWatermarkSettingsBase(kind, parent),
      m_watermarksFolder(watermarkfiles::defaultFolder()) {}

void JoinImagesWatermarkSettingsWithImage::setImages(
    std::optional<std::vector<WatermarkImageItem>> value) {
    // Compared by value, so assigning an equal list emits nothing.
    if (m_images == value) {
        return;
    }
    m_images = std::move(value);
    emit imagesChanged();
}

void JoinImagesWatermarkSettingsWithImage::setImageRowCount(int value) {
    // Only a changed count emits imageRowCountChanged.
    if (m_imageRowCount == value) {
        return;
    }
    m_imageRowCount = value;
    emit imageRowCountChanged(value);
}

// These setters emit also an unchanged value: every write recomposes the preview.

void JoinImagesWatermarkSettingsWithImage::setSelectedImage(
    std::optional<WatermarkImageItem> value) {
    m_selectedImage = std::move(value);
    emit selectedImageChanged();
}

void JoinImagesWatermarkSettingsWithImage::setOpacity(double value) {
    m_opacity = value;
    emit opacityChanged(value);
}

void JoinImagesWatermarkSettingsWithImage::setRotation(double value) {
    m_rotation = value;
    emit rotationChanged(value);
}

void JoinImagesWatermarkSettingsWithImage::setMargin(double value) {
    m_margin = value;
    emit marginChanged(value);
}

void JoinImagesWatermarkSettingsWithImage::setSize(int value) {
    m_size = value;
    emit sizeChanged(value);
}

void JoinImagesWatermarkSettingsWithImage::apply(const ImagesWatermarkSettings& record) {
    // The tiling values go through their setters, so each one emits even when unchanged; the
    // folder is made before it is listed.
    setOpacity(record.opacity);
    setRotation(record.rotation);
    setMargin(record.margin);
    setSize(toInt(record.size));
    // m_folderReady holds for every later listing, add and delete until the next apply.
    m_folderReady = prepareFolder();
    reloadImages(record.selectedImage ? std::optional(QString::fromStdString(*record.selectedImage))
                                      : std::nullopt);
    // Announced also when the stored picture is still the selected one.
    emit selectedImageChanged();
    updateImageRowCount();
}

bool JoinImagesWatermarkSettingsWithImage::prepareFolder() const {
    // The settings folder is checked first; while it is refused, no picture folder is made and the
    // reason is logged.
    if (const auto refused = platform::settingsFolderRefusal()) {
        ORVANE_LOG_ERROR("keep no watermark pictures: the settings folder cannot be used (" +
                         refused->text() + ")");
        return false;
    }
    platform::FolderRefusal refusal;
    if (!watermarkfiles::createDirectory(m_watermarksFolder, &refusal)) {
        ORVANE_LOG_ERROR("keep no watermark pictures: no private folder for them (" +
                         refusal.text() + ")");
        return false;
    }
    return true;
}

void JoinImagesWatermarkSettingsWithImage::reloadImages(const std::optional<QString>& wanted) {
    std::vector<WatermarkImageItem> items;
    // While the folder is not ready, or listing it gives nothing, the result is an empty list
    // rather than an absent one.
    const auto entries =
        m_folderReady ? watermarkfiles::listFiles(m_watermarksFolder) : std::nullopt;
    for (const QString& entry : entries.value_or(QStringList())) {
        items.push_back({m_watermarksFolder + QLatin1Char('/') + entry});
    }
    std::optional<WatermarkImageItem> selection;
    // Example: wanted ".../b.png" with items [a.png, b.png] selects b.png; wanted ".../c.png"
    // falls back to a.png; an empty folder leaves no selection.
    if (wanted) {
        const auto found = std::find(items.begin(), items.end(), WatermarkImageItem{*wanted});
        if (found != items.end()) {
            selection = *found;
        }
    }
    if (!selection && !items.empty()) {
        selection = items.front();
    }
    setImages(std::move(items));
    // Assigned without the setter, so no signal is sent here; apply emits selectedImageChanged
    // itself.
    m_selectedImage = std::move(selection);
}

ImagesWatermarkSettings JoinImagesWatermarkSettingsWithImage::currentRecord() const {
    ImagesWatermarkSettings record;
    // A new id on every call, so two records of the same values still differ in id.
    record.id = platform::newUuidText();
    if (m_selectedImage) {
        record.selectedImage = m_selectedImage->filePath.toStdString();
    }
    record.opacity = m_opacity;
    record.rotation = m_rotation;
    record.margin = m_margin;
    record.size = m_size;
    return record;
}

void JoinImagesWatermarkSettingsWithImage::load() {
    apply(readRecord<ImagesWatermarkSettings>(settingKey().toStdString())
              .value_or(ImagesWatermarkSettings::defaults()));
}

void JoinImagesWatermarkSettingsWithImage::save() const {
    writeRecord(settingKey().toStdString(), currentRecord());
}

bool JoinImagesWatermarkSettingsWithImage::isAcceptableImageFile(const QString& path) {
    // The cheap checks come first: the extension, then the size, and only then is the file
    // decoded.
    if (!hasPlainExtension(path)) {
        return false;
    }
    std::error_code error;
    const auto bytes = std::filesystem::file_size(path.toStdString(), error);
    // When the size cannot be read, the error is logged and the file still goes on to be decoded;
    // 524288 bytes passes the size check, 524289 does not.
    if (error) {
        ORVANE_LOG_ERROR("Error: " + error.message());
    } else if (bytes > static_cast<std::uintmax_t>(kImageFileSizeLimit)) {
        return false;
    }
    QImageReader reader(path);
    const QImage image = reader.read();
    return !image.isNull() && image.width() >= 1 && image.height() >= 1;
}

void JoinImagesWatermarkSettingsWithImage::addImages() {
    platform::OpenPanelRequest request;
    request.message = platform::localized("Global.ChoiceFile");
    request.fileTypes = {"png", "jpg", "jpeg"};
    request.canChooseFiles = true;
    request.canChooseDirectories = false;
    request.canCreateDirectories = false;
    request.allowsMultipleSelection = true;
    const auto answer = platform::dialogs().runOpenPanel(request);
    if (answer.cancelled) {
        return;
    }
    // The limit is checked once, before the loop: with 21 or more pictures listed, the whole
    // choice is dropped without an alert.
    if (m_images && static_cast<int>(m_images->size()) >= kImageCountLimit) {
        return;
    }
    int ignored = 0;
    int notCopied = 0;
    for (const auto& chosen : answer.paths) {
        const QString source = QString::fromStdString(chosen);
        if (!isAcceptableImageFile(source)) {
            ++ignored;
            continue;
        }
        // Each copy gets a new unique name with the source's extension, so choosing the same file
        // twice adds two pictures.
        const QString name = QString::fromStdString(platform::newUuidText()) + QLatin1Char('.') +
                             QFileInfo(source).suffix();
        const QString destination = m_watermarksFolder + QLatin1Char('/') + name;
        // A picture whose copy is missing would be listed, selected and stored, and draw nothing.
        if (!m_folderReady || !watermarkfiles::copyFile(source, destination)) {
            ++notCopied;
            continue;
        }
        // The list is rebuilt, a selection made and the record saved after each copy, so a later
        // failed copy leaves the earlier ones listed and stored.
        auto items = m_images.value_or(std::vector<WatermarkImageItem>{});
        items.push_back({destination});
        setImages(std::move(items));
        // The list's first picture is selected, which is not necessarily the one just added.
        setSelectedImage(m_images->front());
        save();
    }
    // Each count is told in its own alert; "{0}" stands for the count, "{1}" for the size limit.
    const auto tell = [](const char* key, int count) {
        std::string message = platform::localized(key);
        const auto replaceAll = [&message](std::string_view marker, const std::string& value) {
            // The search resumes after the inserted value, so a marker inside that value is not
            // replaced again.
            for (auto at = message.find(marker); at != std::string::npos;
                 at = message.find(marker, at + value.size())) {
                message.replace(at, marker.size(), value);
            }
        };
        replaceAll("{0}", std::to_string(count));
        replaceAll("{1}", "512KB");
        platform::dialogs().showAlert(platform::localized("Global.Error.Title"), message);
    };
    if (ignored > 0) {
        tell("JoinImages.IgnoreAddImage", ignored);
    }
    if (notCopied > 0) {
        tell("JoinImages.CopyImageFailed", notCopied);
    }
    updateImageRowCount();
}

void JoinImagesWatermarkSettingsWithImage::deleteImage(const WatermarkImageItem& item) {
    // A path outside the folder is only logged; the item is still dropped from the list below.
    if (m_folderReady &&
        platform::isInsideFolder(m_watermarksFolder.toStdString(), item.filePath.toStdString())) {
        watermarkfiles::removeFile(item.filePath);
    } else {
        // Only the folder's own pictures are ever deleted.
        ORVANE_LOG_ERROR("Failed to remove file.");
    }
    if (m_images) {
        auto items = *m_images;
        // std::erase removes every item equal to the one given.
        std::erase(items, item);
        setImages(std::move(items));
    }
    // The record is saved whether or not anything was removed.
    save();
    updateImageRowCount();
}

void JoinImagesWatermarkSettingsWithImage::updateImageRowCount() {
    // Examples: 0 or 2 pictures give 1 row, 3 give 2, 6 give 3.
    setImageRowCount(m_images ? static_cast<int>(m_images->size()) / 3 + 1 : 1);
}

std::optional<WatermarkPicture> JoinImagesWatermarkSettingsWithImage::watermarkPicture(
    const JoinImagesSettings& settings) const {
    if (!m_selectedImage) {
        return std::nullopt;
    }
    // The image is asked of the composer by the selected file's path; a null image yields no
    // watermark.
    QImage image = settings.composer().cachedImage(m_selectedImage->filePath);
    if (image.isNull()) {
        return std::nullopt;
    }
    return WatermarkPicture::ofImage(std::move(image));
}

std::optional<WatermarkTiles> JoinImagesWatermarkSettingsWithImage::watermarkTiles(
    const JoinImagesSettings& settings) const {
    std::optional<WatermarkPicture> picture = watermarkPicture(settings);
    if (!picture) {
        return std::nullopt;
    }
    // The tiles carry the picture together with the live opacity, rotation, margin and size.
    return WatermarkTiles{std::move(*picture), m_opacity, m_rotation, m_margin, m_size};
}

}  // namespace orvane

// The meta-object code is compiled with the class, so that a program using the class links it
// alone and not every window of the tool library.
#include "moc_JoinImagesWatermarkSettingsWithImage.cpp"
