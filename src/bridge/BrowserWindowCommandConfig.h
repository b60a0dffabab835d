#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "platform/EnumText.h"
#include "platform/Json.h"

namespace orvane {

enum class BrowserWindowCommandPosition { left, right };

template <>
struct EnumText<BrowserWindowCommandPosition> {
    static constexpr std::array cases{
        std::pair{BrowserWindowCommandPosition::left, "left"},
        std::pair{BrowserWindowCommandPosition::right, "right"},
    };
};

// One command button that a page puts into a window's title bar. Its name is its identity in the
// window's command list (two absent names are the same name); "position" is required.
struct BrowserWindowCommandConfig {
    std::optional<std::string> id;
    std::optional<std::string> name;
    BrowserWindowCommandPosition position = BrowserWindowCommandPosition::left;
    std::optional<std::string> callback;
    std::optional<std::string> tooltip;
    // SVG path data of the button's image.
    std::optional<std::string> icon;
    // The browser window whose title bar gets the command; the main window when it names none.
    std::optional<std::string> browserId;

    // Whether the callback names a page function, as a click calls it "callback()": a dotted
    // path of identifiers (ASCII letters, digits, "_" and "$", not starting with a digit), or
    // none ("console.log"). Anything else would be script that runs at the click.
    bool callsAFunction() const;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("id", &BrowserWindowCommandConfig::id),
                          json::field("name", &BrowserWindowCommandConfig::name),
                          json::field("position", &BrowserWindowCommandConfig::position),
                          json::field("callback", &BrowserWindowCommandConfig::callback),
                          json::field("tooltip", &BrowserWindowCommandConfig::tooltip),
                          json::field("icon", &BrowserWindowCommandConfig::icon),
                          json::field("browserId", &BrowserWindowCommandConfig::browserId)};
    }
    ORVANE_JSON_RECORD(BrowserWindowCommandConfig)
    bool operator==(const BrowserWindowCommandConfig&) const = default;
};

}  // namespace orvane
