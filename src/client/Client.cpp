#include "client/Client.h"

#include "client/ClientShell.h"
#include "client/DeviceInfo.h"
#include "client/ScreenWatch.h"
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
    return "get";
}

std::optional<Client::DeviceInfoModel> Client::DeviceInfoModel::fromJson(const json::Json& value) {
    json::ObjectReader reader(value);
    DeviceInfoModel info;
    info.hardwareId = reader.required<std::string>("hardwareId");
    info.oldHardwareId = reader.required<std::string>("oldHardwareId");
    info.system = reader.required<std::string>("system");
    info.systemBit = reader.required<std::string>("systemBit");
    info.systemVersion = reader.required<std::string>("systemVersion");
    info.clientVersion = reader.required<std::string>("clientVersion");
    info.officeVersion = reader.required<std::string>("officeVersion");
    info.officeBit = reader.required<std::string>("officeBit");
    info.display = reader.required<std::string>("display");
    return reader.finish(info);
}

json::OrderedJson Client::DeviceInfoModel::toJson() const {
    return json::OrderedJson{
        {"hardwareId", hardwareId},
        {"oldHardwareId", oldHardwareId},
        {"system", system},
        {"systemBit", systemBit},
        {"systemVersion", systemVersion},
        {"clientVersion", clientVersion},
        {"officeVersion", officeVersion},
        {"officeBit", officeBit},
        {"display", display},
    };
}

std::optional<Client::DeviceModel> Client::DeviceModel::fromJson(const json::Json& value) {
    json::ObjectReader reader(value);
    DeviceModel device;
    device.appKey = reader.optional<std::string>("appKey");
    return reader.finish(device);
}

json::OrderedJson Client::DeviceModel::toJson() const {
    json::OrderedJson object = json::OrderedJson::object();
    json::putOptional(object, "appKey", appKey);
    return object;
}

Client::Client(Session& session) : m_session(session), m_trackManager(TrackManager::create()) {
    // The device information may first be read on another thread; the screens it names are
    // read on the GUI thread.
    if (isGuiThread()) {
        ScreenWatch::shared().start();
    }
}

Client& Client::shared() {
    static Client client(Session::shared());
    return client;
}

const Client::DeviceInfoModel& Client::deviceInfo() {
    static const DeviceInfoModel info = makeDeviceInfo(gatherDeviceFacts());
    return info;
}

void Client::ensureAppKey() {
    const auto stored = platform::settings().string("appKey").value_or(std::string());
    std::optional<std::string> key;
    if (stored.empty()) {
        if (const auto device = registerDevice()) {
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

void Client::setAppKey(const std::optional<std::string>& key) {
    const auto value = key.value_or(std::string());
    m_session.setAppKey(value);
    platform::settings().setString("appKey", value);
}

}  // namespace orvane
