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


QImage JoinImagesWatermarkSettingsBase::watermarkImage(const JoinImagesSettings&, double) const {
    return {};
}

std::optional<WatermarkTiles> JoinImagesWatermarkSettingsBase::watermarkTiles(
    const JoinImagesSettings&) const {
    return std::nullopt;
}

}  // namespace orvane
