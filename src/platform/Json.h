#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/EnumText.h"
#include "platform/Expected.h"

// Strict JSON records. A missing key and null are the same; a value of the wrong JSON type fails
// the whole record, also in an optional field; integer fields take whole numbers in range only
// (10.0 yes, 10.5 and "10" no); unknown keys are ignored; enumeration raw values compare exactly.
// Records written back use ordered_json so that keys come out in field order.
namespace orvane::json {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Parses text without throwing; no value for text that is not JSON.
std::optional<Json> parse(std::string_view text);

// `numberOutOfRange`: the text is JSON but holds a number beyond the range of doubles (1e999),
// which is how text from outside writes an infinite number.
enum class ParseFailure { notJson, tooDeep, numberOutOfRange };
// Parses text whose arrays and objects nest at most `maxDepth` deep (an array inside an array is
// two deep). The parser keeps nothing of a level too deep, so text from outside cannot make any
// later recursive walk of the value run out of stack.
// `J` is Json or OrderedJson (which keeps the members of objects in the order of the text).
template <class J = Json>
Expected<J, ParseFailure> parse(std::string_view text, std::size_t maxDepth);

// Why the last decoding on this thread failed, for log lines: the first failure is kept until the
// next decode() starts. Readers of custom forms report theirs with failDecoding().
const std::string& lastDecodeError();
void failDecoding(std::string why);
void clearDecodeError();

template <class T, class = void>
struct Reader;

template <class T>
std::optional<T> read(const Json& value) {
    return Reader<T>::read(value);
}

template <>
struct Reader<Json> {
    static std::optional<Json> read(const Json& value) { return value; }
};

template <>
struct Reader<std::string> {
    static std::optional<std::string> read(const Json& value) {
        if (!value.is_string()) {
            return std::nullopt;
        }
        return value.get<std::string>();
    }
};

template <>
struct Reader<bool> {
    static std::optional<bool> read(const Json& value) {
        if (!value.is_boolean()) {
            return std::nullopt;
        }
        return value.get<bool>();
    }
};

template <class T>
struct Reader<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static std::optional<T> read(const Json& value) {
        if (!value.is_number()) {
            return std::nullopt;
        }
        return static_cast<T>(value.get<double>());
    }
};

template <class T>
struct Reader<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static std::optional<T> read(const Json& value) {
        if (value.is_number_integer()) {
            if (value.is_number_unsigned()) {
                const auto number = value.get<std::uint64_t>();
                if (number > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
                    return std::nullopt;
                }
                return static_cast<T>(number);
            }
            const auto number = value.get<std::int64_t>();
            if constexpr (std::is_unsigned_v<T>) {
                if (number < 0 || static_cast<std::uint64_t>(number) >
                                      static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
                    return std::nullopt;
                }
            } else {
                if (number < std::numeric_limits<T>::min() ||
                    number > std::numeric_limits<T>::max()) {
                    return std::nullopt;
                }
            }
            return static_cast<T>(number);
        }
        if (value.is_number_float()) {
            const double number = value.get<double>();
            if (!std::isfinite(number) || std::trunc(number) != number) {
                return std::nullopt;
            }
            // Compare in double: the bounds of 64-bit types are not exact doubles, so stay strictly
            // inside them.
            if (number < static_cast<double>(std::numeric_limits<T>::min()) ||
                number >= static_cast<double>(std::numeric_limits<T>::max()) + 1.0) {
                return std::nullopt;
            }
            return static_cast<T>(number);
        }
        return std::nullopt;
    }
};

template <class E>
struct Reader<E, std::enable_if_t<std::is_enum_v<E> && (EnumText<E>::cases.size() > 0)>> {
    static std::optional<E> read(const Json& value) {
        if (!value.is_string()) {
            return std::nullopt;
        }
        return fromRawValue<E>(value.get_ref<const std::string&>());
    }
};

template <class T>
struct Reader<std::vector<T>> {
    static std::optional<std::vector<T>> read(const Json& value) {
        if (!value.is_array()) {
            return std::nullopt;
        }
        std::vector<T> result;
        result.reserve(value.size());
        for (const auto& item : value) {
            auto element = json::read<T>(item);
            if (!element) {
                return std::nullopt;
            }
            result.push_back(std::move(*element));
        }
        return result;
    }
};

// Records read themselves: `static std::optional<T> fromJson(const Json&)`.
template <class T>
struct Reader<T, std::void_t<decltype(T::fromJson(std::declval<const Json&>()))>> {
    static std::optional<T> read(const Json& value) { return T::fromJson(value); }
};

// Reads the fields of one record; the first failure fails the whole record.
class ObjectReader {
public:
    explicit ObjectReader(const Json& value) : m_object(value), m_ok(value.is_object()) {
        if (!m_ok) {
            failDecoding(std::string("Expected an object but found ") + value.type_name() + ".");
        }
    }

    template <class T>
    T required(std::string_view key) {
        const bool wasOk = m_ok;
        auto value = optional<T>(key);
        if (!value) {
            if (wasOk && m_ok) {
                failDecoding("No value associated with key \"" + std::string(key) + "\".");
            }
            m_ok = false;
            return T{};
        }
        return std::move(*value);
    }

    template <class T>
    std::optional<T> optional(std::string_view key) {
        if (!m_ok) {
            return std::nullopt;
        }
        const auto found = m_object.find(key);
        if (found == m_object.end() || found->is_null()) {
            return std::nullopt;
        }
        auto value = json::read<T>(*found);
        if (!value) {
            failDecoding("Value of the wrong type or out of range for key \"" + std::string(key) +
                         "\" (found " + found->type_name() + ").");
            m_ok = false;
        }
        return value;
    }

    bool ok() const { return m_ok; }

    template <class T>
    std::optional<T> finish(T record) const {
        if (!m_ok) {
            return std::nullopt;
        }
        return record;
    }

private:
    const Json& m_object;
    bool m_ok;
};

// Reads a record from JSON text; no value when the text is not JSON or the record does not decode.
template <class T>
std::optional<T> decode(std::string_view text) {
    clearDecodeError();
    const auto parsed = parse(text);
    if (!parsed) {
        failDecoding("The given data was not valid JSON.");
        return std::nullopt;
    }
    auto value = read<T>(*parsed);
    if (!value) {
        failDecoding("The data does not have the expected form.");
    }
    return value;
}

// Values of a custom JSON form write themselves through a specialization with
// `static OrderedJson write(const T&)`, the counterpart of their Reader.
template <class T, class = void>
struct Writer {};

// Writing: builtins as themselves, enumerations as raw values, records through toJson().
template <class T>
OrderedJson write(const T& value) {
    if constexpr (requires { Writer<T>::write(value); }) {
        return Writer<T>::write(value);
    } else if constexpr (std::is_enum_v<T>) {
        return std::string(rawValue(value));
    } else if constexpr (requires { value.toJson(); }) {
        return value.toJson();
    } else if constexpr (requires {
                             value.begin();
                             value.end();
                         } &&
                         !std::is_convertible_v<T, std::string_view>) {
        OrderedJson array = OrderedJson::array();
        for (const auto& item : value) {
            array.push_back(write(item));
        }
        return array;
    } else {
        return OrderedJson(value);
    }
}

// Puts an optional field: absent values are left out, as the records' readers expect.
template <class T>
void putOptional(OrderedJson& object, const char* key, const std::optional<T>& value) {
    if (value) {
        object[key] = write(*value);
    }
}

// Records that list their fields once. A record names each field's key and member in a static
// `jsonFields()` and gets its `fromJson` and `toJson` from ORVANE_JSON_RECORD, so that reading and
// writing cannot drift apart. A `std::optional` member is an optional key (left out on output when
// absent); any other member is a required key. Keys are read and written in the listed order.
template <class Record, class Member>
struct Field {
    const char* key;
    Member Record::*member;
};

template <class Record, class Member>
constexpr Field<Record, Member> field(const char* key, Member Record::*member) {
    return {key, member};
}

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Calls `visit` with each field of the record's list, in order.
template <class Record, class Visit>
void forEachField(Visit&& visit) {
    std::apply([&](const auto&... fields) { (visit(fields), ...); }, Record::jsonFields());
}

template <class Record>
std::optional<Record> readFields(const Json& value) {
    ObjectReader reader(value);
    Record record{};
    forEachField<Record>([&](const auto& field) {
        auto& member = record.*(field.member);
        using Member = std::remove_cvref_t<decltype(member)>;
        if constexpr (IsOptional<Member>::value) {
            member = reader.template optional<typename Member::value_type>(field.key);
        } else {
            member = reader.template required<Member>(field.key);
        }
    });
    return reader.finish(std::move(record));
}

template <class Record>
OrderedJson writeFields(const Record& record) {
    OrderedJson object = OrderedJson::object();
    forEachField<Record>([&](const auto& field) {
        const auto& member = record.*(field.member);
        if constexpr (IsOptional<std::remove_cvref_t<decltype(member)>>::value) {
            putOptional(object, field.key, member);
        } else {
            object[field.key] = write(member);
        }
    });
    return object;
}

}  // namespace orvane::json

// Inside a record that lists its fields in `jsonFields()`: the reader and writer the rest of the
// code calls, both driven by that one list.
#define ORVANE_JSON_RECORD(Record)                                             \
    static std::optional<Record> fromJson(const ::orvane::json::Json& value) { \
        return ::orvane::json::readFields<Record>(value);                      \
    }                                                                          \
    ::orvane::json::OrderedJson toJson() const {                               \
        return ::orvane::json::writeFields(*this);                             \
    }
