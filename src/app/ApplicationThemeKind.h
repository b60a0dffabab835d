#pragma once

#include <array>
#include <string>
#include <utility>

#include "platform/EnumText.h"

namespace orvane {

// The appearance the user chose; system follows the desktop's own setting.
enum class ApplicationThemeKind { system, light, dark };

template <>
struct EnumText<ApplicationThemeKind> {
    static constexpr std::array cases{std::pair{ApplicationThemeKind::system, "system"},
                                      std::pair{ApplicationThemeKind::light, "light"},
                                      std::pair{ApplicationThemeKind::dark, "dark"}};
};

// The theme's localisation key itself ("ApplicationThemeKind.Dark"); the settings page localises
// it.
std::string localizedKey(ApplicationThemeKind kind);

}  // namespace orvane
