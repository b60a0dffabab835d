#pragma once

#include <array>
#include <string>
#include <utility>

#include <QMetaType>

#include "platform/EnumText.h"

namespace orvane {

// The watermark laid over a joined image: none, a text ("pattern") or a picture ("image").
enum class WatermarkSettingKind { none, pattern, image };

template <>
struct EnumText<WatermarkSettingKind> {
    static constexpr std::array cases{std::pair{WatermarkSettingKind::none, "none"},
                                      std::pair{WatermarkSettingKind::pattern, "pattern"},
                                      std::pair{WatermarkSettingKind::image, "image"}};
};

// "WatermarkSettingKind.Pattern". Its localised text is both the kind's label and the user-defaults
// key of the kind's stored record.
std::string localizationKey(WatermarkSettingKind kind);

}  // namespace orvane

Q_DECLARE_METATYPE(orvane::WatermarkSettingKind)
