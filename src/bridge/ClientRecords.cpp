/*
 * Turns the download event records into JSON objects with fixed keys, writing both fields each
 * time.
 */
#include "bridge/ClientRecords.h"

namespace orvane {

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
