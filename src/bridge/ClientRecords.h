#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Json.h"

// The records of the "client" namespace: the session answers, the params of "download" and the
// payloads of its events.
namespace orvane {

// What a page learns of the service session and the installation. All keys are required when
// read.
struct Session {
    std::string sessionId;
    // As the service requests carry it in "Accept-Language".
    std::string language;
    // The application's short version.
    std::string version;
    std::string platform = "macOS";

    static constexpr auto jsonFields() {
        return std::tuple{json::field("sessionId", &Session::sessionId),
                          json::field("language", &Session::language),
                          json::field("version", &Session::version),
                          json::field("platform", &Session::platform)};
    }
    ORVANE_JSON_RECORD(Session)
    bool operator==(const Session&) const = default;
};

// The params of "download": the file and the page functions that receive its events (none when
// absent). All keys optional.
struct DownloadConfig {
    std::optional<std::string> url;
    std::optional<std::string> progress;
    std::optional<std::string> completed;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("url", &DownloadConfig::url),
                          json::field("progress", &DownloadConfig::progress),
                          json::field("completed", &DownloadConfig::completed)};
    }
    ORVANE_JSON_RECORD(DownloadConfig)
    bool operator==(const DownloadConfig&) const = default;
};

// A progress event: bytes received so far and the announced size, -1 when none was announced.
struct Progress {
    std::int64_t bytesReceived = 0;
    std::int64_t totalBytesToReceive = -1;

    json::OrderedJson toJson() const;
    bool operator==(const Progress&) const = default;
};

// The completion event: the saved file's URL (the empty text when the download failed) and, under
// its historical key, the URL the file came from.
struct DownloadComplete {
    std::string file;
    std::string md5;

    json::OrderedJson toJson() const;
    bool operator==(const DownloadComplete&) const = default;
};

}  // namespace orvane
