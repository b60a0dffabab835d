#include "platform/ScriptText.h"

#include <charconv>
#include <cmath>

namespace orvane::platform {

std::string appleScriptString(std::string_view text) {
    std::string literal;
    literal.reserve(text.size() + 2);
    literal += '"';
    for (const char c : text) {
        if (c == '\\' || c == '"') {
            literal += '\\';
        }
        literal += c;
    }
    literal += '"';
    return literal;
}

std::string numberText(std::int64_t value) {
    return std::to_string(value);
}

std::string numberText(double value) {
    if (!std::isfinite(value)) {
        // Scripts cannot take these; zero keeps the script well-formed.
        return "0.0";
    }
    // Shortest text that reads back as the same double, independent of the locale.
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, error == std::errc() ? end : buffer);
    if (text.find_first_of(".eEn") == std::string::npos) {
        text += ".0";
    }
    return text;
}

}  // namespace orvane::platform
