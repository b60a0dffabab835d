#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>

#include <QUrl>

#include "platform/EnumText.h"
#include "platform/Json.h"

namespace orvane {

enum class ResizeMode { noResize, canMinize, canResize, canResizeWithGrip };

template <>
struct EnumText<ResizeMode> {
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

constexpr std::array<WindowStyle, 4> allWindowStyles{
    WindowStyle::none, WindowStyle::singleBorderWindow, WindowStyle::threeDBoorderWindow,
    WindowStyle::toolWindow};
std::optional<WindowStyle> windowStyleFromRawValue(long long raw);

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

    static WindowConfig withId(std::string id);
    static std::optional<WindowConfig> fromJson(const json::Json& value);
    json::OrderedJson toJson() const;
    bool operator==(const WindowConfig&) const = default;
};

}  // namespace orvane

namespace orvane::json {
template <>
struct Reader<WindowStyle> {
    static std::optional<WindowStyle> read(const Json& value);
};
}  // namespace orvane::json
