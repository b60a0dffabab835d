#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <type_traits>

namespace orvane::platform {

// The integer that the whole text is, in decimal and independent of the locale; none for empty
// text, blanks, a plus sign, anything after the digits, or a number out of range.
template <class T>
requires std::is_integral_v<T> std::optional<T> wholeNumber(std::string_view text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace orvane::platform
