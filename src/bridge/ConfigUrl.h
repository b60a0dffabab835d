#pragma once

#include <optional>

#include <QUrl>

#include "platform/Json.h"

namespace orvane {

// URL fields of the page records: a JSON text that must parse as a URL (relative references
// included), held parsed and written back as its full text.
std::optional<QUrl> readConfigUrl(const json::Json& value);
json::OrderedJson writeConfigUrl(const QUrl& url);

}  // namespace orvane

namespace orvane::json {
template <>
struct Reader<QUrl> {
    static std::optional<QUrl> read(const Json& value) { return readConfigUrl(value); }
};
template <>
struct Writer<QUrl> {
    static OrderedJson write(const QUrl& url) { return writeConfigUrl(url); }
};
}  // namespace orvane::json
