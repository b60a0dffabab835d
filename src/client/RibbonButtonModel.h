#pragma once

#include <optional>
#include <string>

#include "client/ResponseAction.h"
#include "platform/Json.h"

namespace orvane {

// One button of the library ribbon. Only the first button's action is used: its data names the
// library's start page.
struct RibbonButtonModel {
    std::optional<std::string> id;
    std::optional<std::string> image;
    std::optional<std::string> label;
    std::optional<std::string> description;
    std::optional<std::string> screenTip;
    std::optional<std::string> superTip;
    std::optional<ResponseAction> action;

    static std::optional<RibbonButtonModel> fromJson(const json::Json& value);
    json::OrderedJson toJson() const;
    bool operator==(const RibbonButtonModel&) const = default;
};

}  // namespace orvane
