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

    static std::optional<Message> fromJson(const json::Json& value) {
        json::ObjectReader reader(value);
        Message message;
        message.event = reader.required<MessageKind>("event");
        message.body = reader.optional<Body>("body");
        message.closeWindow = reader.optional<bool>("closeWindow");
        return reader.finish(message);
    }

    json::OrderedJson toJson() const {
        json::OrderedJson object = json::OrderedJson::object();
        object["event"] = json::write(event);
        json::putOptional(object, "body", body);
        json::putOptional(object, "closeWindow", closeWindow);
        return object;
    }

    bool operator==(const Message&) const = default;
};

// The body of a "gotoUrl" message: the address to open in the default browser.
struct Client::GotoUrlBody {
    std::string url;

    static std::optional<GotoUrlBody> fromJson(const json::Json& value) {
        json::ObjectReader reader(value);
        GotoUrlBody body;
        body.url = reader.required<std::string>("url");
        return reader.finish(body);
    }

    json::OrderedJson toJson() const { return json::OrderedJson{{"url", url}}; }

    bool operator==(const GotoUrlBody&) const = default;
};

}  // namespace orvane
