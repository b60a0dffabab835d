#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Json.h"

// The query form of request data: a record's JSON members, sorted by name, flattened into
// name=value items ("tags[]=x", "a[k]=v") and percent-encoded.
namespace orvane {

using QueryPair = std::pair<std::string, std::string>;

// The pairs of one JSON value under a name, not yet percent-encoded. Arrays repeat the name with
// "[]", objects add "[member]"; empty arrays and objects give no pair; null gives an empty value.
std::vector<QueryPair> queryComponents(const std::string& key, const json::Json& value);

// The query items of a JSON object's members in ascending order of their names (by code point),
// percent-encoded and joined with "&"; none when the value is not an object.
std::optional<std::string> queryText(const json::Json& data);

// Percent-encoding (upper-case hex, UTF-8 bytes) of everything outside what the part allows:
// a path keeps unreserved characters, sub-delimiters, ":", "@" and "/"; a query name also keeps
// "?" but encodes "&" and "="; a query value encodes "&" only.
std::string percentEncodePath(std::string_view text);
std::string percentEncodeQueryName(std::string_view text);
std::string percentEncodeQueryValue(std::string_view text);

}  // namespace orvane
