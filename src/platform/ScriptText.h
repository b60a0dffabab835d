#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

// The two helpers every script builder uses for values spliced into AppleScript text.
namespace orvane::platform {

// An AppleScript string literal, double quotes included, with backslash and double quote escaped,
// so that no outside text can end the literal or add statements: `a"b` gives `"a\"b"`.
std::string appleScriptString(std::string_view text);

// The text that `source` spells when it is exactly one AppleScript string literal: a double quote
// at each end and nothing else outside, every inner double quote and backslash escaped (the
// escapes \n, \r and \t read as AppleScript reads them). Anything else gives none.
std::optional<std::string> appleScriptStringContent(std::string_view source);

// Number text in the C locale: integers in decimal, floating-point values always with a fraction
// (120.0 gives "120.0", 7.2 gives "7.2", 0.1 gives "0.1").
std::string numberText(std::int64_t value);
std::string numberText(double value);

template <class T>
    requires std::is_integral_v<T> && (!std::is_same_v<T, bool>)
std::string numberText(T value) {
    return numberText(static_cast<std::int64_t>(value));
}

inline std::string numberText(float value) {
    return numberText(static_cast<double>(value));
}

}  // namespace orvane::platform
