#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/Json.h"

namespace orvane {

// The installation's tracking record, sent with every request ("X-App-Source",
// "X-App-Parameters") and given to pages. Made once by the client on its own thread and only read
// afterwards, so any thread may read it.
class TrackManager {
public:
    std::string clientId;
    std::string campaignSource;
    std::string campaignName;
    std::string campaignMedium;

    // Reads the installation's id from the user default "clientId", storing a new upper-case UUID
    // there when none usable is stored; the source is "appstore" when the store receipt exists.
    static TrackManager create(
        const std::optional<std::filesystem::path>& storeReceipt = storeReceiptPath());
    // Where the store puts its receipt; none on this platform, which has no store receipt.
    static std::optional<std::filesystem::path> storeReceiptPath();

    // The JSON text of the record; the empty text when it cannot be encoded (logged).
    std::string toString() const;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("clientId", &TrackManager::clientId),
                          json::field("campaignSource", &TrackManager::campaignSource),
                          json::field("campaignName", &TrackManager::campaignName),
                          json::field("campaignMedium", &TrackManager::campaignMedium)};
    }
    ORVANE_JSON_RECORD(TrackManager)
    bool operator==(const TrackManager&) const = default;
};

}  // namespace orvane
