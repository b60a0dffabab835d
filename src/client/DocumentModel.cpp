/*
 * Reads and writes the help-document lookup as JSON. fromJson gathers id, source and lang through
 * an ObjectReader whose finish decides whether a document results; toJson writes the same three
 * keys in order.
 */
#include "client/DocumentModel.h"

namespace orvane {

std::optional<DocumentModel> DocumentModel::fromJson(const json::Json& value) {
    json::ObjectReader reader(value);
    DocumentModel document;
    document.id = reader.required<std::string>("id");
    document.source = reader.optional<std::string>("source");
    document.lang = reader.required<std::string>("lang");
    return reader.finish(document);
}

json::OrderedJson DocumentModel::toJson() const {
    json::OrderedJson object = json::OrderedJson::object();
    object["id"] = id;
    json::putOptional(object, "source", source);
    object["lang"] = lang;
    return object;
}

}  // namespace orvane
