#pragma once

#include <string_view>

#include <QString>

#include "platform/Localization.h"

namespace orvane::platform {

// The text the user sees for the key, as the widgets take it.
inline QString localizedText(std::string_view key) {
    return QString::fromStdString(localized(key));
}

}  // namespace orvane::platform
