#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace orvane {

// Text-backed enumerations: each enum specialises EnumText with its cases in declaration order,
//   template <> struct EnumText<ApplicationKind> {
//       static constexpr std::array cases{std::pair{ApplicationKind::none, "none"}, ...};
//   };
// Raw values compare exactly (case-sensitive); any other text gives no value.
template <class E>
struct EnumText;

template <class E>
constexpr std::string_view rawValue(E value) {
    for (const auto& [item, text] : EnumText<E>::cases) {
        if (item == value) {
            return text;
        }
    }
    return {};
}

template <class E>
constexpr std::optional<E> fromRawValue(std::string_view text) {
    for (const auto& [item, raw] : EnumText<E>::cases) {
        if (raw == text) {
            return item;
        }
    }
    return std::nullopt;
}

template <class E>
constexpr auto allCases() {
    std::array<E, EnumText<E>::cases.size()> result{};
    for (std::size_t i = 0; i < result.size(); ++i) {
        result[i] = EnumText<E>::cases[i].first;
    }
    return result;
}

template <class E>
constexpr std::size_t caseIndex(E value) {
    for (std::size_t i = 0; i < EnumText<E>::cases.size(); ++i) {
        if (EnumText<E>::cases[i].first == value) {
            return i;
        }
    }
    return 0;
}

// The display key of a case: the type name, a point and the raw value with its first letter in
// upper case ("ApplicationKind.PowerPoint").
std::string displayKey(std::string_view typeName, std::string_view raw);

template <class E>
std::string displayKey(std::string_view typeName, E value) {
    return displayKey(typeName, rawValue(value));
}

}  // namespace orvane
