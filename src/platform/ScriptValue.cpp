/*
 * Holds the coercion rules of ScriptValue. stringValue and doubleValue look at the variant's
 * alternative. Text reaches doubleValue through parseNumber, which gives 0 when the text does not
 * parse. int32Value builds on doubleValue, and asList wraps any value that is not a list.
 * description renders the value recursively as script source.
 */
#include "platform/ScriptValue.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/ScriptText.h"

namespace orvane::platform {

namespace {

// Surrounding spaces, tabs and line ends are trimmed, and one leading '+' is skipped because
// from_chars rejects it. The rest must be entirely a number: " 42 " gives 42, while "4x" and an
// all-blank text give none.
std::optional<double> parseNumber(const std::string& text) {
    std::size_t begin = text.find_first_not_of(" \t\r\n");
    std::size_t end = text.find_last_not_of(" \t\r\n");
    if (begin == std::string::npos) {
        return std::nullopt;
    }
    double number = 0;
    const char* first = text.data() + begin;
    const char* last = text.data() + end + 1;
    if (*first == '+') {
        ++first;
    }
    const auto [stop, error] = std::from_chars(first, last, number);
    if (error != std::errc() || stop != last) {
        return std::nullopt;
    }
    return number;
}

}  // namespace

std::optional<std::string> ScriptValue::stringValue() const {
    if (const auto* text = std::get_if<std::string>(&m_value)) {
        return *text;
    }
    if (const auto* number = std::get_if<std::int64_t>(&m_value)) {
        return std::to_string(*number);
    }
    if (const auto* number = std::get_if<double>(&m_value)) {
        // Reals always carry a fraction, so 3.0 reads as "3.0".
        return numberText(*number);
    }
    if (const auto* flag = std::get_if<bool>(&m_value)) {
        return *flag ? "true" : "false";
    }
    return std::nullopt;
}

double ScriptValue::doubleValue() const {
    if (const auto* number = std::get_if<double>(&m_value)) {
        return *number;
    }
    if (const auto* number = std::get_if<std::int64_t>(&m_value)) {
        return static_cast<double>(*number);
    }
    if (const auto* flag = std::get_if<bool>(&m_value)) {
        return *flag ? 1.0 : 0.0;
    }
    if (const auto* text = std::get_if<std::string>(&m_value)) {
        return parseNumber(*text).value_or(0.0);
    }
    return 0.0;
}

std::int32_t ScriptValue::int32Value() const {
    // std::round sends halves away from zero (2.5 gives 3, -2.5 gives -3). NaN or a value outside
    // int32 gives 0, so 3e9 gives 0 and does not wrap.
    const double number = std::round(doubleValue());
    if (!std::isfinite(number) || number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max()) {
        return 0;
    }
    return static_cast<std::int32_t>(number);
}

ScriptValue::List ScriptValue::asList() const {
    if (const auto* items = std::get_if<List>(&m_value)) {
        return *items;
    }
    // A missing value becomes a one-item list holding missing value.
    return List{*this};
}

std::string ScriptValue::description() const {
    struct Describe {
        std::string operator()(const Missing&) const { return "missing value"; }
        // Text is written as an escaped literal: a"b gives "a\"b".
        std::string operator()(const std::string& text) const { return appleScriptString(text); }
        std::string operator()(std::int64_t number) const { return std::to_string(number); }
        std::string operator()(double number) const { return numberText(number); }
        std::string operator()(bool flag) const { return flag ? "true" : "false"; }
        std::string operator()(const List& items) const {
            std::string text = "{";
            for (std::size_t i = 0; i < items.size(); ++i) {
                text += (i == 0 ? "" : ", ") + items[i].description();
            }
            return text + "}";
        }
        std::string operator()(const Record& fields) const {
            std::string text = "{";
            for (std::size_t i = 0; i < fields.size(); ++i) {
                // Keys are written as stored, unquoted, for example {name:"a", n:2}.
                text += (i == 0 ? "" : ", ") + fields[i].first + ":" + fields[i].second.description();
            }
            return text + "}";
        }
    };
    return std::visit(Describe{}, m_value);
}

}  // namespace orvane::platform
