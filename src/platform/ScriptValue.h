#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace orvane::platform {

// A value a script gives back: text, integer, real, boolean, list, record or missing value. The
// readers coerce as the scripting service does: numbers and booleans read as text, text that
// holds a number reads as a number, and anything read as a list that is not one is a one-item list.
class ScriptValue {
public:
    struct Missing {
        bool operator==(const Missing&) const = default;
    };
    using List = std::vector<ScriptValue>;
    using Record = std::vector<std::pair<std::string, ScriptValue>>;

    ScriptValue() : m_value(Missing{}) {}
    static ScriptValue missing() { return ScriptValue(); }
    static ScriptValue text(std::string value) { return ScriptValue(std::move(value)); }
    static ScriptValue integer(std::int64_t value) { return ScriptValue(value); }
    static ScriptValue real(double value) { return ScriptValue(value); }
    static ScriptValue boolean(bool value) { return ScriptValue(value); }
    static ScriptValue list(List items) { return ScriptValue(std::move(items)); }
    static ScriptValue record(Record fields) { return ScriptValue(std::move(fields)); }

    bool isMissing() const { return std::holds_alternative<Missing>(m_value); }
    bool isText() const { return std::holds_alternative<std::string>(m_value); }
    bool isList() const { return std::holds_alternative<List>(m_value); }
    bool isRecord() const { return std::holds_alternative<Record>(m_value); }

    // Text of texts, numbers and booleans; no value for lists, records and missing value.
    std::optional<std::string> stringValue() const;
    // The number, or 0 when the value does not coerce to one.
    double doubleValue() const;
    std::int32_t int32Value() const;
    // The items of a list, or the value itself as a one-item list.
    List asList() const;
    const Record* asRecord() const { return std::get_if<Record>(&m_value); }

    bool operator==(const ScriptValue& other) const = default;

    // Source form, as a script would write the value (for logs and test messages).
    std::string description() const;

private:
    using Storage = std::variant<Missing, std::string, std::int64_t, double, bool, List, Record>;
    template <class T>
    explicit ScriptValue(T value) : m_value(std::move(value)) {}

    Storage m_value;
};

}  // namespace orvane::platform
