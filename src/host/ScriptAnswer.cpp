/*
 * Runs host scripts and reads their answers as text or as a two-number size, and logs JSON answers
 * that do not decode.
 */
#include "host/ScriptAnswer.h"

#include "host/AppleScript.h"
#include "platform/Log.h"

namespace orvane {

std::optional<std::string> runForText(const std::string& source) {
    const auto result = AppleScript::executeToNSAppleEventDescriptor(source);
    // No result means the script failed; a result holding no descriptor means it gave back
    // nothing.
    if (!result || !result.value()) {
        return std::nullopt;
    }
    return result.value()->stringValue();
}

std::optional<QSizeF> runForSize(const std::string& source) {
    const auto size = AppleScript::executeToDoubleArray(source);
    // An answer of {960, 540} becomes a size of 960 by 540, while a list of one or three numbers
    // gives none.
    if (!size || size->size() != 2) {
        return std::nullopt;
    }
    return QSizeF((*size)[0], (*size)[1]);
}

void logUndecodedAnswer(std::string_view text) {
    // The same line the bridge writes for a request it cannot decode.
    platform::log(platform::LogLevel::Error,
                  {"Native+Base", "jsonSerializeObject(config:of:)", 459},
                  platform::formatErrorMessage(
                      "Optional(\"" + platform::payloadExcerpt(text) + "\") fail to encode request",
                      json::lastDecodeError()));
}

}  // namespace orvane
