/*
 * Gives each watermark kind its localisation key through displayKey.
 */
#include "imagetools/WatermarkSettingKind.h"

namespace orvane {

std::string localizationKey(WatermarkSettingKind kind) {
    return displayKey("WatermarkSettingKind", kind);
}

}  // namespace orvane
