#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "client/Client.h"
#include "platform/EnumText.h"
#include "platform/Json.h"

namespace orvane {

// What a page message says happened.
enum class Client::MessageKind {
    unknown,
    signedIn,
    signedOut,
    profileUpdated,
    subscriptionUpdated,
    bindingChanged,
    kickedOff,
    gotoUrl,
};

template <>
struct EnumText<Client::MessageKind> {
    static constexpr std::array cases{
        std::pair{Client::MessageKind::unknown, "unknown"},
        std::pair{Client::MessageKind::signedIn, "signedIn"},
        std::pair{Client::MessageKind::signedOut, "signedOut"},
        std::pair{Client::MessageKind::profileUpdated, "profileUpdated"},
        std::pair{Client::MessageKind::subscriptionUpdated, "subscriptionUpdated"},
        std::pair{Client::MessageKind::bindingChanged, "bindingChanged"},
        std::pair{Client::MessageKind::kickedOff, "kickedOff"},
        std::pair{Client::MessageKind::gotoUrl, "gotoUrl"},
    };
};

// A page message: "event" required and one of the kinds, "body" of the body type, "closeWindow"
// a JSON boolean; anything else about it makes the whole message undecodable.
template <class Body>
struct Client::Message {
    MessageKind event = MessageKind::unknown;
    std::optional<Body> body;
    std::optional<bool> closeWindow;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("event", &Message::event),
                          json::field("body", &Message::body),
                          json::field("closeWindow", &Message::closeWindow)};
    }
    ORVANE_JSON_RECORD(Message)

    bool operator==(const Message&) const = default;
};

// The body of a "gotoUrl" message: the address to open in the default browser.
struct Client::GotoUrlBody {
    std::string url;

    static constexpr auto jsonFields() { return std::tuple{json::field("url", &GotoUrlBody::url)}; }
    ORVANE_JSON_RECORD(GotoUrlBody)

    bool operator==(const GotoUrlBody&) const = default;
};

}  // namespace orvane
