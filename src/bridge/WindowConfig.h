/*
 * Declares a page window's record and the JSON forms of its two enums. ResizeMode is known by the
 * texts its EnumText cases give. WindowStyle goes through its own Reader and Writer as its integer
 * value, and reading refuses anything outside 0 to 3. WindowConfig lists, in jsonFields, each JSON
 * key paired with the member it fills. The default equality compares every optional field,
 * including whether it is present.
 */
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>

#include <QUrl>

#include "bridge/ConfigUrl.h"
#include "platform/EnumText.h"
#include "platform/Json.h"

namespace orvane {

enum class ResizeMode { noResize, canMinize, canResize, canResizeWithGrip };

template <>
struct EnumText<ResizeMode> {
    // Each case pairs a value with the text that names it; the four cases cover every enumerator.
    static constexpr std::array cases{
        std::pair{ResizeMode::noResize, "noResize"},
        std::pair{ResizeMode::canMinize, "canMinize"},
        std::pair{ResizeMode::canResize, "canResize"},
        std::pair{ResizeMode::canResizeWithGrip, "canResizeWithGrip"},
    };
};

// Integer-backed: its JSON form is a number from 0 to 3.
enum class WindowStyle {
    none = 0,
    singleBorderWindow = 1,
    threeDBoorderWindow = 2,
    toolWindow = 3
};

// Listed in numeric order, so each style's index equals its raw value. Keep this in step with the
// 0 to 3 range that windowStyleFromRawValue accepts.
constexpr std::array<WindowStyle, 4> allWindowStyles{
    WindowStyle::none, WindowStyle::singleBorderWindow, WindowStyle::threeDBoorderWindow,
    WindowStyle::toolWindow};
// Gives nullopt for any raw value below 0 or above 3. For example, 2 gives threeDBoorderWindow and
// 4 gives nothing.
std::optional<WindowStyle> windowStyleFromRawValue(long long raw);

namespace json {
template <>
struct Reader<WindowStyle> {
    static std::optional<WindowStyle> read(const Json& value);
};
template <>
struct Writer<WindowStyle> {
    // Writes the underlying integer; for example, toolWindow is written as 3.
    static OrderedJson write(WindowStyle style) { return static_cast<int>(style); }
};
}  // namespace json

// A page's window: what setWindow changes and getWindow reports. Every field is optional and
// written only when present.
struct WindowConfig {
    std::optional<std::string> id;
    std::optional<QUrl> url;
    std::optional<double> left;
    std::optional<double> top;
    std::optional<double> width;
    std::optional<double> height;
    std::optional<double> minWidth;
    std::optional<double> minHeight;
    std::optional<double> maxWidth;
    std::optional<double> maxHeight;
    std::optional<ResizeMode> resizeMode;
    std::optional<WindowStyle> windowStyle;
    std::optional<bool> showTitleBar;
    std::optional<double> titleBarHeight;
    std::optional<bool> showMinButton;
    std::optional<bool> showMaxRestoreButton;
    std::optional<bool> topMost;

    // Every field except id stays absent.
    static WindowConfig withId(std::string id);
    static constexpr auto jsonFields() {
        // Each key is the member's own name. A field added to the struct but not listed here is
        // neither read nor written through these pairs.
        return std::tuple{json::field("id", &WindowConfig::id),
                          json::field("url", &WindowConfig::url),
                          json::field("left", &WindowConfig::left),
                          json::field("top", &WindowConfig::top),
                          json::field("width", &WindowConfig::width),
                          json::field("height", &WindowConfig::height),
                          json::field("minWidth", &WindowConfig::minWidth),
                          json::field("minHeight", &WindowConfig::minHeight),
                          json::field("maxWidth", &WindowConfig::maxWidth),
                          json::field("maxHeight", &WindowConfig::maxHeight),
                          json::field("resizeMode", &WindowConfig::resizeMode),
                          json::field("windowStyle", &WindowConfig::windowStyle),
                          json::field("showTitleBar", &WindowConfig::showTitleBar),
                          json::field("titleBarHeight", &WindowConfig::titleBarHeight),
                          json::field("showMinButton", &WindowConfig::showMinButton),
                          json::field("showMaxRestoreButton", &WindowConfig::showMaxRestoreButton),
                          json::field("topMost", &WindowConfig::topMost)};
    }
    ORVANE_JSON_RECORD(WindowConfig)
    bool operator==(const WindowConfig&) const = default;
};

}  // namespace orvane
