/*
 * Reads the page address held in a response action's data: the data text is decoded as a JSON
 * record with required "id" and "url" texts, and only the parsed URL is returned.
 */
#include "client/ResponseAction.h"

#include "platform/Log.h"

namespace orvane {

namespace {

// The page address record that the data of the actions loading a page holds: both keys required.
struct PageAddress {
    std::string id;
    QUrl url;

    // Both keys are read before the single ok() check, so a record missing either one gives none.
    static std::optional<PageAddress> fromJson(const json::Json& value) {
        json::ObjectReader reader(value);
        PageAddress address;
        address.id = reader.required<std::string>("id");
        const auto text = reader.required<std::string>("url");
        if (!reader.ok()) {
            return std::nullopt;
        }
        // Strict parsing makes text with characters a URL may not hold invalid; an empty text is
        // refused as well.
        address.url = QUrl(QString::fromStdString(text), QUrl::StrictMode);
        if (!address.url.isValid() || address.url.isEmpty()) {
            json::failDecoding("The \"url\" text is not a URL.");
            return std::nullopt;
        }
        return address;
    }
};

}  // namespace

std::optional<QUrl> ResponseAction::dataAsUrl() const {
    if (!data) {
        return std::nullopt;
    }
    // The id is decoded only to require it; the caller gets the URL alone.
    const auto address = json::decode<PageAddress>(*data);
    if (!address) {
        ORVANE_LOG_ERROR(platform::formatErrorMessage("fail to decode the action's data",
                                                      json::lastDecodeError()));
        return std::nullopt;
    }
    return address->url;
}

}  // namespace orvane
