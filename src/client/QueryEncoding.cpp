/*
 * Flattens JSON into name/value pairs recursively, then percent-encodes each name and value. One
 * encoder template serves every part; each caller passes a predicate for the characters that stay
 * literal. queryText walks the top-level object in its stored member order and joins the encoded
 * items.
 */
#include "client/QueryEncoding.h"

#include <cmath>
#include <limits>

namespace orvane {

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

bool isSubDelimiter(unsigned char c) {
    switch (c) {
        case '!':
        case '$':
        case '&':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '+':
        case ',':
        case ';':
        case '=':
            return true;
        default:
            return false;
    }
}

template <class Allowed>
std::string percentEncode(std::string_view text, Allowed allowed) {
    // Each byte outside the allowed set becomes "%" and the hex digits of its high and low nibble,
    // e.g. a space (0x20) gives %20. A multibyte UTF-8 character is encoded byte by byte, e.g.
    // 0xC3 gives %C3.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(text.size());
    for (const char raw : text) {
        const auto c = static_cast<unsigned char>(raw);
        if (allowed(c)) {
            result += raw;
        } else {
            result += '%';
            result += kHex[c >> 4];
            result += kHex[c & 0x0F];
        }
    }
    return result;
}

// Shared base of the two query predicates; unlike a path, a query keeps "?" literal.
bool isQueryCharacter(unsigned char c) {
    return isUnreserved(c) || isSubDelimiter(c) || c == ':' || c == '@' || c == '/' || c == '?';
}

std::string numberText(const json::Json& value) {
    if (value.is_number_unsigned()) {
        return std::to_string(value.get<std::uint64_t>());
    }
    if (value.is_number_integer()) {
        return std::to_string(value.get<std::int64_t>());
    }
    // A whole float such as 3.0 gives "3". The 9e15 bound stays below 2^53, where whole doubles
    // are exact and fit int64. Fractions such as 2.5, larger values, NaN and infinity fall back to
    // the JSON library's own number text.
    const double number = value.get<double>();
    // Whole numbers read back as integers, so they are written without a decimal point.
    if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.0e15) {
        return std::to_string(static_cast<std::int64_t>(number));
    }
    return value.dump();
}

// Nested keys accumulate: under "q", {"a":{"b":[1,2]}} gives q[a][b][]=1 and q[a][b][]=2. An empty
// array or object loops zero times and adds nothing.
void appendComponents(std::vector<QueryPair>& pairs, const std::string& key,
                      const json::Json& value) {
    if (value.is_object()) {
        for (const auto& [name, member] : value.items()) {
            appendComponents(pairs, key + "[" + name + "]", member);
        }
    } else if (value.is_array()) {
        for (const auto& element : value) {
            appendComponents(pairs, key + "[]", element);
        }
    } else if (value.is_number()) {
        pairs.emplace_back(key, numberText(value));
    } else if (value.is_boolean()) {
        pairs.emplace_back(key, value.get<bool>() ? "true" : "false");
    } else if (value.is_string()) {
        pairs.emplace_back(key, value.get<std::string>());
    } else {
        // Null lands here and gives the name with an empty value, such as "k=".
        pairs.emplace_back(key, std::string());
    }
}

}  // namespace

std::vector<QueryPair> queryComponents(const std::string& key, const json::Json& value) {
    std::vector<QueryPair> pairs;
    appendComponents(pairs, key, value);
    return pairs;
}

std::optional<std::string> queryText(const json::Json& data) {
    if (!data.is_object()) {
        return std::nullopt;
    }
    // The object keeps its members sorted by their UTF-8 bytes, which is code-point order.
    std::string text;
    for (const auto& [name, member] : data.items()) {
        for (const auto& [itemName, itemValue] : queryComponents(name, member)) {
            // The separator goes before every item but the first, so a member that yields no pairs
            // leaves no stray "&".
            if (!text.empty()) {
                text += '&';
            }
            text += percentEncodeQueryName(itemName);
            text += '=';
            text += percentEncodeQueryValue(itemValue);
        }
    }
    return text;
}

std::string percentEncodePath(std::string_view text) {
    return percentEncode(text, [](unsigned char c) {
        return isUnreserved(c) || isSubDelimiter(c) || c == ':' || c == '@' || c == '/';
    });
}

// Names encode "=" and "&" because either would split the item; values keep "=" because the first
// "=" already ended the name.
std::string percentEncodeQueryName(std::string_view text) {
    return percentEncode(
        text, [](unsigned char c) { return isQueryCharacter(c) && c != '&' && c != '='; });
}

std::string percentEncodeQueryValue(std::string_view text) {
    return percentEncode(text, [](unsigned char c) { return isQueryCharacter(c) && c != '&'; });
}

}  // namespace orvane
