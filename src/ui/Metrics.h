#pragma once

// The recurring lengths of the interface, in device-independent pixels.
namespace orvane::metrics {

inline constexpr double smallPadding = 4;
inline constexpr double mediumPadding = 8;
inline constexpr double largePadding = 12;
inline constexpr double extraLargePadding = 20;
inline constexpr double smallCornerRadius = 2;
inline constexpr double mediumCornerRadius = 4;
inline constexpr double largeCornerRadius = 6;
inline constexpr double dialogButtonHeight = 26;
inline constexpr double dialogButtonWidth = 80;
inline constexpr double titleBarHeight = 40;
inline constexpr double cornerOverlayInset = 60;
// How far buttons over a web page keep from the window's trailing edge: clear of the page's scroll
// bar (the web engine draws it 15 wide there) with a small gap.
inline constexpr double pageScrollBarClearance = 15 + smallPadding;

}  // namespace orvane::metrics
