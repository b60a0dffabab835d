#include "bridge/ClientRecords.h"

namespace orvane {

std::optional<Session> Session::fromJson(const json::Json& value) {
    json::ObjectReader reader(value);
    Session session;
    session.sessionId = reader.required<std::string>("sessionId");
    session.language = reader.required<std::string>("language");
    session.version = reader.required<std::string>("version");
    session.platform = reader.required<std::string>("platform");
    return reader.finish(session);
}

json::OrderedJson Session::toJson() const {
    return json::OrderedJson{
        {"sessionId", sessionId},
        {"language", language},
        {"version", version},
        {"platform", platform},
    };
}

std::optional<DownloadConfig> DownloadConfig::fromJson(const json::Json& value) {
    json::ObjectReader reader(value);
    DownloadConfig config;
    config.url = reader.optional<std::string>("url");
    config.progress = reader.optional<std::string>("progress");
    config.completed = reader.optional<std::string>("completed");
    return reader.finish(config);
}

json::OrderedJson DownloadConfig::toJson() const {
    json::OrderedJson object = json::OrderedJson::object();
    json::putOptional(object, "url", url);
    json::putOptional(object, "progress", progress);
    json::putOptional(object, "completed", completed);
    return object;
}

json::OrderedJson Progress::toJson() const {
    return json::OrderedJson{
        {"bytesReceived", bytesReceived},
        {"totalBytesToReceive", totalBytesToReceive},
    };
}

json::OrderedJson DownloadComplete::toJson() const {
    return json::OrderedJson{{"file", file}, {"md5", md5}};
}

}  // namespace orvane
