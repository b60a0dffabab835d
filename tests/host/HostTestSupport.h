#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace orvane::test {

// A golden script text from its lines.
inline std::string script(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (const auto line : lines) {
        if (!text.empty()) {
            text += '\n';
        }
        text += line;
    }
    return text;
}

// The first prefixes a TestPlatform with the default seed draws, in order.
inline constexpr const char* kFirstPrefix = "oimgte";
inline constexpr const char* kSecondPrefix = "qkilpe";

}  // namespace orvane::test
