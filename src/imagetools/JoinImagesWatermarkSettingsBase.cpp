/*
 * Supplies the part every watermark kind's live settings share: the property-change callback, the
 * key made from the localised kind name, and default hooks that load and save nothing and draw no
 * watermark. watermarkImage is built only on the virtual watermarkPicture, so a kind that
 * overrides watermarkPicture gets its image with no further code, and an absent picture gives a
 * null QImage.
 */
#include "imagetools/JoinImagesWatermarkSettingsBase.h"

#include "platform/Localization.h"

namespace orvane {

JoinImagesWatermarkSettingsBase::JoinImagesWatermarkSettingsBase(WatermarkSettingKind kind,
                                                                 QObject* parent)
    : QObject(parent),
      m_kind(kind),
      m_settingKey(QString::fromStdString(platform::localized(localizationKey(kind)))) {}

void JoinImagesWatermarkSettingsBase::report(const QString& name) const {
    if (m_propertyChanged) {
        m_propertyChanged(name);
    }
}

void JoinImagesWatermarkSettingsBase::load() {}

void JoinImagesWatermarkSettingsBase::save() const {}

std::optional<WatermarkPicture> JoinImagesWatermarkSettingsBase::watermarkPicture(
    const JoinImagesSettings&) const {
    return std::nullopt;
}

QImage JoinImagesWatermarkSettingsBase::watermarkImage(const JoinImagesSettings& settings,
                                                       double) const {
    const std::optional<WatermarkPicture> picture = watermarkPicture(settings);
    return picture ? picture->toImage() : QImage();
}

std::optional<WatermarkTiles> JoinImagesWatermarkSettingsBase::watermarkTiles(
    const JoinImagesSettings&) const {
    return std::nullopt;
}

}  // namespace orvane
