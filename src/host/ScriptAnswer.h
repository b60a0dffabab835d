#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QSizeF>

#include "host/AppleScript.h"
#include "platform/Json.h"

// Reading the answers of host scripts: as text, or as the JSON text that a script built.
namespace orvane {

// The answer's text; none when the script failed, gave back nothing or an answer without text.
// The empty text when the runner declined to run the script.
std::optional<std::string> runForText(const std::string& source);

// The width and height a script answers as a list of two numbers; none when the script failed or
// answered anything else.
std::optional<QSizeF> runForSize(const std::string& source);

// One log line for a script's JSON answer that does not decode, with the decoder's reason.
void logUndecodedAnswer(std::string_view text);

// The record (or list of records) a script's JSON answer holds; none without text, or when the
// text does not decode, which is logged.
template <class T>
std::optional<T> decodeAnswer(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    auto value = json::decode<T>(*text);
    if (!value) {
        logUndecodedAnswer(*text);
    }
    return value;
}

// Runs the source and reads its JSON answer as a list of records: none when the script failed or
// was not run, or when its text does not decode (logged); empty when it ran and gave back nothing.
template <class T>
std::optional<std::vector<T>> runForList(const std::string& source) {
    const auto result = AppleScript::executeToNSAppleEventDescriptor(source);
    if (!result) {
        return std::nullopt;
    }
    const auto text = result.value() ? result.value()->stringValue() : std::nullopt;
    if (!text) {
        return std::vector<T>{};
    }
    return decodeAnswer<std::vector<T>>(text);
}

}  // namespace orvane
