/*
 * Builds the process-wide client on the shared session, gathers the device facts once, and keeps
 * the installation key. ensureAppKey reuses the stored key or registers the device through a POST,
 * then checks the returned key's length. setAppKey writes the result to both the session and the
 * settings.
 */
#include "client/Client.h"

#include "client/ClientShell.h"
#include "client/DeviceInfo.h"
#include "client/ScreenWatch.h"
#include "platform/Log.h"
#include "platform/Services.h"

namespace orvane {

std::string_view caseName(Client::HttpMethod method) {
    switch (method) {
        case Client::HttpMethod::connect:
            return "connect";
        case Client::HttpMethod::delete_:
            return "delete";
        case Client::HttpMethod::get:
            return "get";
        case Client::HttpMethod::header:
            return "header";
        case Client::HttpMethod::options:
            return "options";
        case Client::HttpMethod::patch:
            return "patch";
        case Client::HttpMethod::post:
            return "post";
        case Client::HttpMethod::put:
            return "put";
        case Client::HttpMethod::trace:
            return "trace";
    }
    // Reached only for a value outside the listed cases, such as one cast from an integer; the log
    // then names it get.
    return "get";
}

Client::Client(Session& session)
    : m_session(session),
      m_trackManager(TrackManager::create()),
      m_browserOpenings(std::make_shared<BrowserOpenings>()) {
    // The device information may first be read on another thread; the screens it names are
    // read on the GUI thread.
    if (isGuiThread()) {
        ScreenWatch::shared().start();
    }
}

Client& Client::shared() {
    // A function-local static made on the first call; concurrent first callers wait for it, and it
    // stays bound to the shared session for the rest of the process.
    static Client client(Session::shared());
    return client;
}

const Client::DeviceInfoModel& Client::deviceInfo() {
    // gatherDeviceFacts runs only on the first call; every later call returns the same record.
    static const DeviceInfoModel info = makeDeviceInfo(gatherDeviceFacts());
    return info;
}

void Client::ensureAppKey() {
    const auto stored = platform::settings().string("appKey").value_or(std::string());
    std::optional<std::string> key;
    // An empty stored key counts as none, so after a failed registration has stored the empty
    // text, the next call registers again.
    if (stored.empty()) {
        if (const auto device = registerDevice();
            device && device->appKey && acceptsServiceId("installation key", *device->appKey)) {
            key = device->appKey;
        }
    } else {
        key = stored;
    }
    setAppKey(key);
}

std::optional<Client::DeviceModel> Client::registerDevice() {
    const auto answer =
        requestWithRetry<DeviceModel>(HttpMethod::post, "/device", std::optional(deviceInfo()), 0);
    if (!answer) {
        return std::nullopt;
    }
    return answer->body;
}

bool Client::acceptsServiceId(std::string_view what, const std::string& id) {
    // For example, a 36-byte UUID passes, while a 257-byte id is refused and logged with its size.
    if (id.size() <= kMaxServiceIdBytes) {
        return true;
    }
    ORVANE_LOG_ERROR("the service's " + std::string(what) + " of " + std::to_string(id.size()) +
                     " bytes is refused: more than " + std::to_string(kMaxServiceIdBytes));
    return false;
}

void Client::setAppKey(const std::optional<std::string>& key) {
    // Both none and the empty text are stored as the empty text, so clearing and a failed
    // registration look the same afterwards.
    const auto value = key.value_or(std::string());
    m_session.setAppKey(value);
    platform::settings().setString("appKey", value, platform::SettingsStore::ChangedBy::program);
}

}  // namespace orvane
