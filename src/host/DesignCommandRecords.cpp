/*
 * Gives DockMode its case names and its JSON coding as an object with one member; the name lookup,
 * the reader and the writer all walk the one kDockModes table.
 */
#include "host/DesignCommandRecords.h"

namespace orvane {

namespace {
constexpr std::array kDockModes{
    std::pair{DockMode::left, "left"}, std::pair{DockMode::right, "right"},
    std::pair{DockMode::top, "top"}, std::pair{DockMode::bottom, "bottom"}};
}  // namespace

std::string_view dockModeName(DockMode mode) {
    for (const auto& [item, name] : kDockModes) {
        if (item == mode) {
            return name;
        }
    }
    // A value outside the four cases is written as "left".
    return "left";
}

// Only the four known names are counted, so other members are ignored: {"top":{},"x":1} reads as
// top, {"top":{},"left":{}} fails, and the member's content is checked for being an object and
// nothing more.
std::optional<DockMode> json::Reader<DockMode>::read(const Json& value) {
    if (!value.is_object()) {
        failDecoding("Expected an object for DockMode.");
        return std::nullopt;
    }
    std::optional<DockMode> found;
    int count = 0;
    for (const auto& [mode, name] : kDockModes) {
        if (const auto member = value.find(name); member != value.end()) {
            ++count;
            if (!member->is_object()) {
                failDecoding("Expected an object for DockMode case \"" + std::string(name) + "\".");
                return std::nullopt;
            }
            found = mode;
        }
    }
    if (count != 1) {
        failDecoding("Invalid number of keys found, expected one.");
        return std::nullopt;
    }
    return found;
}

// The single member holds an empty object, e.g. bottom becomes {"bottom":{}}, the one form read
// accepts.
json::OrderedJson json::Writer<DockMode>::write(DockMode mode) {
    json::OrderedJson object;
    object[std::string(dockModeName(mode))] = json::OrderedJson::object();
    return object;
}

}  // namespace orvane
