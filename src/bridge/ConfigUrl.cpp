#include "bridge/ConfigUrl.h"

namespace orvane {

// Anything but a JSON text, a text QUrl rejects in strict mode, or an empty text gives nothing.
std::optional<QUrl> readConfigUrl(const json::Json& value) {
    if (!value.is_string()) {
        return std::nullopt;
    }
    const QUrl url(QString::fromStdString(value.get<std::string>()), QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty()) {
        return std::nullopt;
    }
    return url;
}

json::OrderedJson writeConfigUrl(const QUrl& url) {
    // Written fully encoded.
    return url.toString(QUrl::FullyEncoded).toStdString();
}

}  // namespace orvane
