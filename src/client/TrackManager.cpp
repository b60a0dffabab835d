/*
 * Builds the installation's tracking record: the client id comes from settings, or is a new UUID
 * stored back when the stored one is missing, empty or a single space; the campaign source depends
 * on whether the store receipt file exists, and toString encodes the record as JSON text.
 */
#include "client/TrackManager.h"

#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/Uuid.h"

namespace orvane {

TrackManager TrackManager::create(const std::optional<std::filesystem::path>& storeReceipt) {
    TrackManager track;
    auto& settings = platform::settings();
    const auto stored = settings.string("clientId");
    if (!stored || stored->empty() || *stored == " ") {
        track.clientId = platform::newUuidText();
        settings.setString("clientId", track.clientId, platform::SettingsStore::ChangedBy::program);
    } else {
        track.clientId = *stored;
    }
    // With the default path, which is none, no file is probed and the source is "orvane".
    const bool receiptExists = storeReceipt && platform::fileProbe().exists(storeReceipt->string());
    track.campaignSource = receiptExists ? "appstore" : "orvane";
    track.campaignName = "orvane.app";
    track.campaignMedium = "";
    return track;
}

std::optional<std::filesystem::path> TrackManager::storeReceiptPath() {
    return std::nullopt;
}

std::string TrackManager::toString() const {
    try {
        return toJson().dump();
    } catch (const json::Json::exception& error) {
        platform::log(platform::LogLevel::Error, {"Native+Base", "toString()", __LINE__},
                      platform::formatErrorMessage("fail to encode response", error));
        return {};
    }
}

}  // namespace orvane
