#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvane {

// One position in a line of a design tools row: a working button (its key names its image, its
// tooltip and its text), or one of the two blanks that fill a line up to three positions and take
// no clicks: a hidden button (a button's 32-point square) or an empty slot (a 20-point square with
// padding of its own on every side).
struct DesignToolsSlot {
    enum class Kind { button, hiddenButton, emptySlot };

    Kind kind = Kind::button;
    std::string key;
    std::function<void()> leftClick;
    std::function<void()> rightClick;  // empty: a right click does nothing
    int padding = 0;                   // empty slots only

    static DesignToolsSlot button(std::string key, std::function<void()> leftClick,
                                  std::function<void()> rightClick = {}) {
        return {Kind::button, std::move(key), std::move(leftClick), std::move(rightClick), 0};
    }
    static DesignToolsSlot hiddenButton() { return {Kind::hiddenButton, {}, {}, {}, 0}; }
    static DesignToolsSlot emptySlot(int padding) { return {Kind::emptySlot, {}, {}, {}, padding}; }
};

// What a row of the design tools page shows: an optional title (a localisation key), one to
// three lines of slots, and, for the rotation row, a filler that takes the height left over.
struct DesignToolsRow {
    std::optional<std::string> titleKey;
    std::vector<std::vector<DesignToolsSlot>> lines;
    bool endsWithFiller = false;
};

}  // namespace orvane
