#include "client/ResponseAction.h"

#include "platform/Log.h"

namespace orvane {

namespace {

// The page address record that the data of the actions loading a page holds: both keys required.
struct PageAddress {
    std::string id;
    QUrl url;

    static std::optional<PageAddress> fromJson(const json::Json& value) {
        json::ObjectReader reader(value);
        PageAddress address;
        address.id = reader.required<std::string>("id");
        const auto text = reader.required<std::string>("url");
        if (!reader.ok()) {
            return std::nullopt;
        }
        address.url = QUrl(QString::fromStdString(text), QUrl::StrictMode);
        if (!address.url.isValid() || address.url.isEmpty()) {
            json::failDecoding("The \"url\" text is not a URL.");
            return std::nullopt;
        }
        return address;
    }
};

}  // namespace

std::optional<ResponseDialog> ResponseDialog::fromJson(const json::Json& value) {
    json::ObjectReader reader(value);
    ResponseDialog dialog;
    dialog.title = reader.optional<std::string>("title");
    dialog.message = reader.optional<std::string>("message");
    dialog.okContent = reader.optional<std::string>("okContent");
    dialog.cancelContent = reader.optional<std::string>("cancelContent");
    return reader.finish(dialog);
}

json::OrderedJson ResponseDialog::toJson() const {
    json::OrderedJson object = json::OrderedJson::object();
    json::putOptional(object, "title", title);
    json::putOptional(object, "message", message);
    json::putOptional(object, "okContent", okContent);
    json::putOptional(object, "cancelContent", cancelContent);
    return object;
}

std::optional<ResponseAction> ResponseAction::fromJson(const json::Json& value) {
    json::ObjectReader reader(value);
    ResponseAction action;
    action.type = reader.optional<ResponseActionKind>("type");
    action.dialog = reader.optional<ResponseDialog>("dialog");
    action.data = reader.optional<std::string>("data");
    return reader.finish(action);
}

json::OrderedJson ResponseAction::toJson() const {
    json::OrderedJson object = json::OrderedJson::object();
    json::putOptional(object, "type", type);
    json::putOptional(object, "dialog", dialog);
    json::putOptional(object, "data", data);
    return object;
}

std::optional<QUrl> ResponseAction::dataAsUrl() const {
    if (!data) {
        return std::nullopt;
    }
    const auto address = json::decode<PageAddress>(*data);
    if (!address) {
        ORVANE_LOG_ERROR(platform::formatErrorMessage("fail to decode the action's data",
                                                      json::lastDecodeError()));
        return std::nullopt;
    }
    return address->url;
}

}  // namespace orvane
