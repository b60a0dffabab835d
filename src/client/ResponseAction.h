#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>

#include <QUrl>

#include "platform/EnumText.h"
#include "platform/Json.h"

namespace orvane {

// What a server-driven action asks the application to do.
enum class ResponseActionKind {
    none,
    registerDevice,
    update,
    syncTime,
    gotoUrl,
    gotoEmbedUrl,
    login,
    logout,
    resetSession,
    refreshSession,
};

template <>
struct EnumText<ResponseActionKind> {
    static constexpr std::array cases{
        std::pair{ResponseActionKind::none, "none"},
        std::pair{ResponseActionKind::registerDevice, "registerDevice"},
        std::pair{ResponseActionKind::update, "update"},
        std::pair{ResponseActionKind::syncTime, "syncTime"},
        std::pair{ResponseActionKind::gotoUrl, "gotoUrl"},
        std::pair{ResponseActionKind::gotoEmbedUrl, "gotoEmbedUrl"},
        std::pair{ResponseActionKind::login, "login"},
        std::pair{ResponseActionKind::logout, "logout"},
        std::pair{ResponseActionKind::resetSession, "resetSession"},
        std::pair{ResponseActionKind::refreshSession, "refreshSession"},
    };
};

// A question to the user before an action; the first button confirms.
struct ResponseDialog {
    std::optional<std::string> title;
    std::optional<std::string> message;
    std::optional<std::string> okContent;
    std::optional<std::string> cancelContent;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("title", &ResponseDialog::title),
                          json::field("message", &ResponseDialog::message),
                          json::field("okContent", &ResponseDialog::okContent),
                          json::field("cancelContent", &ResponseDialog::cancelContent)};
    }
    ORVANE_JSON_RECORD(ResponseDialog)
    bool operator==(const ResponseDialog&) const = default;
};

// One server-driven action of a service reply (or a ribbon button's action).
struct ResponseAction {
    std::optional<ResponseActionKind> type;
    std::optional<ResponseDialog> dialog;
    std::optional<std::string> data;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("type", &ResponseAction::type),
                          json::field("dialog", &ResponseAction::dialog),
                          json::field("data", &ResponseAction::data)};
    }
    ORVANE_JSON_RECORD(ResponseAction)
    bool operator==(const ResponseAction&) const = default;

    // The address that `data` names as the JSON of a page address record ({"id":…,"url":…},
    // both texts); none when there is no data, and none with a log line when it does not decode.
    std::optional<QUrl> dataAsUrl() const;
};

}  // namespace orvane
