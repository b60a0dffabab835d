#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "bridge/JsResponse.h"
#include "client/TrackManager.h"
#include "platform/EnumText.h"
#include "platform/Json.h"

namespace orvane {

// The application's one client of the content service. It holds the HTTP session (shared by every
// client, see ClientSession.h) and the installation's tracking record, sends the client's own
// requests and keeps the installation's identity. Its requests block the calling thread until the
// answer, or no answer, is known; any thread may call them.
class Client {
public:
    // The request methods; a request carries the raw value, the failure log the case name.
    enum class HttpMethod { connect, delete_, get, header, options, patch, post, put, trace };

    // The data of requests that carry none and the body of answers whose body is not read:
    // written as "{}", read from any JSON value.
    struct Empty {
        static std::optional<Empty> fromJson(const json::Json&) { return Empty{}; }
        json::OrderedJson toJson() const { return json::OrderedJson::object(); }
        bool operator==(const Empty&) const = default;
    };

    // What the service is told about this machine and installation (POST "/session", "/device").
    struct DeviceInfoModel {
        std::string hardwareId;
        std::string oldHardwareId;
        std::string system;
        std::string systemBit;
        std::string systemVersion;
        std::string clientVersion;
        std::string officeVersion;
        std::string officeBit;
        std::string display;

        static std::optional<DeviceInfoModel> fromJson(const json::Json& value);
        json::OrderedJson toJson() const;
        bool operator==(const DeviceInfoModel&) const = default;
    };

    // The body of the answer to POST "/device".
    struct DeviceModel {
        std::optional<std::string> appKey;

        static std::optional<DeviceModel> fromJson(const json::Json& value);
        json::OrderedJson toJson() const;
        bool operator==(const DeviceModel&) const = default;
    };

    class Session;

    // Creates the tracking record (which may store a new "clientId" in the user defaults).
    explicit Client(Session& session);
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // The process's client, on the shared session; made on first use.
    static Client& shared();

    Session& session() const { return m_session; }
    const TrackManager& trackManager() const { return m_trackManager; }

    // This machine's information, gathered by the first reader (other readers wait for it) and
    // kept for the life of the process. Runs "uname -m" and, with a host chosen, one host script.
    static const DeviceInfoModel& deviceInfo();

    // One request through the session's pipeline; no answer when the request failed or the reply
    // did not decode (both logged). Blocks until then. Defined in ClientSession.h.
    template <class Body, class Data>
    std::optional<JsResponse<Body>> getResponse(HttpMethod method, std::string_view uri,
                                                const std::optional<Data>& data, double expiry);
    template <class Body>
    std::optional<JsResponse<Body>> getResponse(HttpMethod method, std::string_view uri,
                                                double expiry);

    // The way the client's own operations send a request. Server-driven actions of the answer are
    // not carried out yet: the answer is passed on as it came.
    template <class Body, class Data>
    std::optional<JsResponse<Body>> requestWithRetry(HttpMethod method, std::string_view uri,
                                                     const std::optional<Data>& data,
                                                     double expiry);
    template <class Body>
    std::optional<JsResponse<Body>> requestWithRetry(HttpMethod method, std::string_view uri,
                                                     double expiry);

    // Makes sure an installation key is stored: with the user default "appKey" empty, registers
    // the device and keeps the key it gets (or the empty text); otherwise keeps the stored one.
    void ensureAppKey();
    // POST "/device" with this machine's information; the answer's body, none without an answer.
    std::optional<DeviceModel> registerDevice();
    // Puts the key (the empty text for none) into the session and the user default "appKey".
    void setAppKey(const std::optional<std::string>& key);

private:
    Session& m_session;
    TrackManager m_trackManager;
};

template <>
struct EnumText<Client::HttpMethod> {
    static constexpr std::array cases{
        std::pair{Client::HttpMethod::connect, "CONNECT"},
        std::pair{Client::HttpMethod::delete_, "DELETE"},
        std::pair{Client::HttpMethod::get, "GET"},
        std::pair{Client::HttpMethod::header, "HEADER"},
        std::pair{Client::HttpMethod::options, "OPTIONS"},
        std::pair{Client::HttpMethod::patch, "PATCH"},
        std::pair{Client::HttpMethod::post, "POST"},
        std::pair{Client::HttpMethod::put, "PUT"},
        std::pair{Client::HttpMethod::trace, "TRACE"},
    };
};

// The case name the failure log prints ("get", "delete", ...).
std::string_view caseName(Client::HttpMethod method);

}  // namespace orvane

// The session and the definitions of the request templates.
#include "client/ClientSession.h"
