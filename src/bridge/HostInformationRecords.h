#pragma once

#include <optional>
#include <string>

#include "platform/Json.h"

// The records of the host-window and host-information methods. Every field is required when read
// and written; the capitalised keys are the pages' own.
namespace orvane {

struct Bounds {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("x", &Bounds::x), json::field("y", &Bounds::y),
                          json::field("width", &Bounds::width),
                          json::field("height", &Bounds::height)};
    }
    ORVANE_JSON_RECORD(Bounds)
    bool operator==(const Bounds&) const = default;
};

struct HostName {
    std::string HostName;
    json::OrderedJson toJson() const { return {{"HostName", HostName}}; }
};

struct Version {
    std::string Version;
    json::OrderedJson toJson() const { return {{"Version", Version}}; }
};

struct HostType {
    std::string HostType;
    json::OrderedJson toJson() const { return {{"HostType", HostType}}; }
};

struct Support {
    bool IsSupport = false;
    json::OrderedJson toJson() const { return {{"IsSupport", IsSupport}}; }
};

}  // namespace orvane
