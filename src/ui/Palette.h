#pragma once

#include <QPalette>

#include "ui/ThemedColor.h"

// The interface colours every view draws with, by name. Values are ours, one per appearance;
// derived colours and second names are defined from the base colours so they always agree.
// All are compile-time constants: any may be read first, from any thread.
namespace orvane::palette {

inline constexpr ThemedColor AccentColor{0xFF2F6FEB, 0xFF4C8DFF};
// The far end of the accent gradient: a shade of the accent itself, so that buttons, switches and
// sliders show one accent colour (and white marks on it keep at least 3:1).
inline constexpr ThemedColor GradientColor{0xFF4A86F2, 0xFF3B7BF0};
inline constexpr ThemedColor ForegroundColor{0xFF1F2328, 0xFFE6E8EB};
inline constexpr ThemedColor BackgroundColor{0xFFFFFFFF, 0xFF1E1F22};
inline constexpr ThemedColor IdealForegroundColor{0xFFFFFFFF, 0xFFFFFFFF};
inline constexpr ThemedColor Gray1Color{0xFFF4F5F7, 0xFF2A2C30};
inline constexpr ThemedColor Gray2Color{0xFFD5D8DD, 0xFF45484E};
inline constexpr ThemedColor Gray3Color{0xFFA3A8B0, 0xFF7C818A};
inline constexpr ThemedColor Gray4Color{0xFF8A9099, 0xFF6C717A};
inline constexpr ThemedColor Gray5Color{0xFF5C626B, 0xFFB4B9C1};
inline constexpr ThemedColor SettingBackgroundColor{0xFFF2F3F5, 0xFF26282B};

inline constexpr ThemedGradient accentGradient{AccentColor, GradientColor};

// Invisible, yet the area it fills is meant to take clicks.
inline constexpr ThemedColor HitAreaColor{ThemedColor(0xFFFFFFFF, 0xFFFFFFFF), 0.001};
inline constexpr ThemedColor HoverColor{Gray3Color, 0.25};
inline constexpr ThemedColor HighlightColor{ForegroundColor, 0.06};
inline constexpr ThemedColor DisabledColor{IdealForegroundColor, 0.9};
// The label of a disabled button, on the pale DisabledColor wash in both appearances: muted, so
// that it reads as unavailable, and still at least 3:1 against the wash.
inline constexpr ThemedColor DisabledForegroundColor{0xFF66758F, 0xFF66758F};

// Second names: the very same colours.
inline constexpr const ThemedColor& IconColor = Gray5Color;
inline constexpr const ThemedColor& StrokeColor = Gray2Color;
inline constexpr const ThemedColor& FillColor = Gray1Color;
// The outline of a control that must stand out from the window (at least 3:1 in both
// appearances, on the settings' background too, also where a thin round outline is drawn
// antialiased): off switches and colour swatches.
inline constexpr ThemedColor ControlBorderColor{0xFF737983, 0xFF7C818A};

// The palette the standard widgets draw with in the appearance, so that they match ours.
QPalette qtPalette(Appearance appearance);

}  // namespace orvane::palette
