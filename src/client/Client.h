#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/DocumentModel.h"
#include "client/JsResponse.h"
#include "client/RibbonButtonModel.h"
#include "client/SessionModel.h"
#include "client/TrackManager.h"
#include "platform/EnumText.h"
#include "platform/Json.h"

namespace orvane {

class BrowserOpenings;
class ClientShell;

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

        static constexpr auto jsonFields() {
            return std::tuple{json::field("hardwareId", &DeviceInfoModel::hardwareId),
                              json::field("oldHardwareId", &DeviceInfoModel::oldHardwareId),
                              json::field("system", &DeviceInfoModel::system),
                              json::field("systemBit", &DeviceInfoModel::systemBit),
                              json::field("systemVersion", &DeviceInfoModel::systemVersion),
                              json::field("clientVersion", &DeviceInfoModel::clientVersion),
                              json::field("officeVersion", &DeviceInfoModel::officeVersion),
                              json::field("officeBit", &DeviceInfoModel::officeBit),
                              json::field("display", &DeviceInfoModel::display)};
        }
        ORVANE_JSON_RECORD(DeviceInfoModel)
        bool operator==(const DeviceInfoModel&) const = default;
    };

    // The body of the answer to POST "/device".
    struct DeviceModel {
        std::optional<std::string> appKey;

        static constexpr auto jsonFields() {
            return std::tuple{json::field("appKey", &DeviceModel::appKey)};
        }
        ORVANE_JSON_RECORD(DeviceModel)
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

    // The way the client's own operations send a request: getResponse through
    // getResponseWithRetry, whose retry sends the same request again.
    template <class Body, class Data>
    std::optional<JsResponse<Body>> requestWithRetry(HttpMethod method, std::string_view uri,
                                                     const std::optional<Data>& data,
                                                     double expiry);
    template <class Body>
    std::optional<JsResponse<Body>> requestWithRetry(HttpMethod method, std::string_view uri,
                                                     double expiry);

    // The longest installation key or session id taken from the service. Its ids are short (a
    // UUID's 36 characters); a longer one is no id, and stored it would make the settings file
    // as large as it is.
    static constexpr std::size_t kMaxServiceIdBytes = 256;
    // Whether an id from the service is short enough to keep; logs the refusal of one that is not.
    static bool acceptsServiceId(std::string_view what, const std::string& id);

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

    // ---- Start-up, service answers and their actions, content requests, page messages ----
public:
    // A message a page sends (ClientMessage.h).
    template <class Body>
    struct Message;
    enum class MessageKind;
    struct GotoUrlBody;

    // A failed start-up ends the process with this status.
    static constexpr int kStartupFailureStatus = 1;
    // Answers nested deeper than this inside the actions of other answers (a logout answered
    // with a logout, a registration answered with a registration) are returned without running
    // their actions.
    static constexpr int kMaxActionNesting = 4;
    // Only this many actions of one answer are carried out; the rest are dropped with a log
    // line. Of those, at most one gotoUrl opens the browser.
    static constexpr std::size_t kMaxActionsPerAnswer = 8;
    // Across answers, at most this many addresses open in the browser within this time: a page
    // that has the service answer again and again cannot flood the desktop with windows. The
    // rest are dropped with one log line; the first is never held back.
    static constexpr std::size_t kMaxBrowserOpenings = 3;
    static constexpr std::chrono::seconds kBrowserOpeningWindow{10};
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // Installs the application around the client; null removes it. GUI thread, before start().
    void setShell(ClientShell* shell) { m_shell.store(shell); }
    ClientShell* shell() const { return m_shell.load(); }
    // How often the start-up watchdog ticks (a second; tests shorten it). GUI thread.
    void setWatchdogInterval(std::chrono::milliseconds interval) { m_watchdogInterval = interval; }
    // The time the bound on browser openings goes by; the steady clock unless a test sets its
    // own. Before the first request.
    void setBrowserOpeningsClock(Clock clock);

    // Starts (or restarts) the client: takes up the stored session id, discovers the portal in
    // the background and starts the watchdog. On success the shell's initialising flag is
    // cleared, the session created or reused, and the library's start page loaded; when the
    // portal fails, or start-up has not finished when the watchdog's budget has run out, the
    // error alert is shown and the process ends once it is answered (ClientShell::terminate); an
    // alert put aside for the settings comes back once they have closed. Does nothing without a
    // shell. Returns at once; called off the GUI thread it moves there first.
    void start();
    // Asks the built-in service for its portal and moves the base address there; true on
    // success. Blocks the calling thread.
    bool fetchPortal();
    std::optional<std::string> requestPortal();
    // The portal text of the last successful discovery.
    std::string portal() const;
    // The service session id in force: the stored one, else a new one from POST "/session"
    // (stored); none, after the error alert, when the service gives none. Blocks.
    std::optional<std::string> createSession();
    // Runs start() again and reloads every browser window. Does nothing without a shell.
    void refresh();

    // GET "/ribbon/library/buttons": the answer's body; none without an answer. Blocks.
    std::optional<std::vector<RibbonButtonModel>> ribbonButtons();
    // Looks a help document up in the background; without an answer the request's own address is
    // opened in the default browser. Returns at once.
    void openDocument(std::string path, std::optional<DocumentModel> document);
    // Closes the account window (queued for the GUI thread), tells the service and reloads the
    // library. Blocks during the request.
    void logout();
    // Decodes a page message (the text of a message URL's "message" item) and acts on its
    // event. Undecodable messages are dropped without a word.
    void handleMessage(const std::string& message);

    // Runs `get`; carries out the answer's actions before returning it: a registration or clock
    // synchronisation retries the request and the retried answer is returned. Blocks the calling
    // thread for every request made. Defined in ClientResponse.h.
    template <class Body>
    std::optional<JsResponse<Body>> getResponseWithRetry(
        const std::function<std::optional<JsResponse<Body>>()>& get,
        const std::function<std::optional<JsResponse<Body>>()>& retry);

private:
    enum class ActionOutcome { proceed, retry };
    class StartupWatchdogs;

    ActionOutcome runActions(const IJsResponse& answer);
    static void logServerError(const IJsResponse& answer);
    static void logNestingBound(const IJsResponse& answer);
    void startupSucceeded();
    void startupFailed();
    void showNetworkErrorAndExit();
    // The failure alert; the process ends once the user has answered it.
    void tellStartupFailure();
    void startWatchdog();

    std::atomic<ClientShell*> m_shell{nullptr};
    std::chrono::milliseconds m_watchdogInterval{1000};
    // Shared with the openings that wait for their dialogs.
    std::shared_ptr<BrowserOpenings> m_browserOpenings;
    std::shared_ptr<StartupWatchdogs> m_watchdogs;
    mutable std::mutex m_portalMutex;
    std::string m_portal;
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
#include "client/ClientResponse.h"
#include "client/ClientSession.h"
