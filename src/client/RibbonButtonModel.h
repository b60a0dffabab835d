/*
 * Describes a ribbon button as optional texts plus an optional response action, and ties each
 * member to its JSON key for the JSON record machinery.
 */
#pragma once

#include <optional>
#include <string>

#include "client/ResponseAction.h"
#include "platform/Json.h"

namespace orvane {

// One button of the library ribbon. Only the first button's action is used: its data names the
// library's start page.
struct RibbonButtonModel {
    // JSON key "id".
    std::optional<std::string> id;
    // JSON key "image".
    std::optional<std::string> image;
    std::optional<std::string> label;
    std::optional<std::string> description;
    std::optional<std::string> screenTip;
    std::optional<std::string> superTip;
    // For the first button, this action's data is read with ResponseAction::dataAsUrl to find the
    // start page.
    std::optional<ResponseAction> action;

    // The same keys are written out by hand in fromJson and toJson, so a key renamed here must be
    // renamed there too.
    static constexpr auto jsonFields() {
        return std::tuple{json::field("id", &RibbonButtonModel::id),
                          json::field("image", &RibbonButtonModel::image),
                          json::field("label", &RibbonButtonModel::label),
                          json::field("description", &RibbonButtonModel::description),
                          json::field("screenTip", &RibbonButtonModel::screenTip),
                          json::field("superTip", &RibbonButtonModel::superTip),
                          json::field("action", &RibbonButtonModel::action)};
    }
    ORVANE_JSON_RECORD(RibbonButtonModel)
    bool operator==(const RibbonButtonModel&) const = default;
};

}  // namespace orvane
