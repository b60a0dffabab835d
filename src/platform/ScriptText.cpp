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

std::optional<std::string> appleScriptStringContent(std::string_view source) {
    if (source.size() < 2 || source.front() != '"' || source.back() != '"') {
        return std::nullopt;
    }
    const std::string_view inner = source.substr(1, source.size() - 2);
    std::string text;
    text.reserve(inner.size());
    for (std::size_t i = 0; i < inner.size(); ++i) {
        const char c = inner[i];
        if (c == '"') {
            // An unescaped quote ends the literal early: what follows would be more script.
            return std::nullopt;
        }
        if (c != '\\') {
            text += c;
            continue;
        }
        if (++i == inner.size()) {
            // The closing quote is escaped, so the literal never ends.
            return std::nullopt;
        }
        switch (inner[i]) {
            case '"':
            case '\\':
                text += inner[i];
                break;
            case 'n':
                text += '\n';
                break;
            case 'r':
                text += '\r';
                break;
            case 't':
                text += '\t';
                break;
            default:
                return std::nullopt;
        }
    }
    return text;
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
