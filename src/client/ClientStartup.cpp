/*
 * Drives the client's start-up on the GUI thread. The stored session id is loaded, portal
 * discovery runs on a background thread, and its outcome comes back to the GUI thread as success
 * or failure. A watchdog started at the same time also reports failure if the shell is still
 * initialising when it fires. Success clears the initialising flag, makes or reuses the service
 * session and loads the first ribbon button's address into the library. Failure clears the flag
 * too, then shows the network-error alert and ends the process.
 */
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "client/Client.h"
#include "client/ClientShell.h"
#include "client/StartupWatchdog.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Services.h"

namespace orvane {

// Every watchdog the client started. Kept for the client's life: a stopped one may still have
// its final check queued.
class Client::StartupWatchdogs {
public:
    std::vector<std::unique_ptr<StartupWatchdog>> list;
};

namespace {

platform::AlertRequest networkErrorAlert() {
    platform::AlertRequest request;
    request.title = platform::localized("Global.Error.Title");
    request.message = platform::localized("Global.NetWorkError");
    request.icon = platform::AlertIcon::warning;
    return request;
}

}  // namespace

void Client::start() {
    if (!shell()) {
        return;
    }
    // Each hop to another thread carries the caller's ActionNesting depth, so the rerun and the
    // later steps run at the same depth.
    if (!isGuiThread()) {
        // The watchdog's timer needs the GUI thread's event loop, and the paths it starts touch
        // windows.
        platform::runOnMain([this, depth = ActionNesting::depth()] {
            const ActionNesting::Carry carry(depth);
            start();
        });
        return;
    }
    // A missing stored id is sent as the empty text, so requests made before createSession carry
    // an empty session header.
    m_session.setSessionId(platform::settings().string("sessionId").value_or(std::string()));
    platform::runInBackground([this, depth = ActionNesting::depth()] {
        const ActionNesting::Carry carry(depth);
        const bool found = fetchPortal();
        platform::runOnMain([this, found, depth] {
            const ActionNesting::Carry carry(depth);
            if (found) {
                startupSucceeded();
            } else {
                startupFailed();
            }
        });
    });
    // Starts before the background fetch can answer; it only acts while the shell still reports
    // initialising.
    startWatchdog();
}

std::optional<std::string> Client::requestPortal() {
    // Always the built-in service, wherever an earlier discovery moved the base address; the
    // requests of other threads keep going to the address in effect until the answer has come.
    const Session::BaseOverride builtIn(Session::makeBaseUrl(std::nullopt));
    // Expiry 0: the answer is not kept in the cache for later requests.
    const auto answer = requestWithRetry<std::vector<std::string>>(HttpMethod::get, "/portal", 0);
    // A missing answer, a missing body or an empty list gives none; only the first entry is used.
    if (!answer || !answer->body || answer->body->empty()) {
        return std::nullopt;
    }
    const std::string& portal = answer->body->front();
    m_session.setBaseUrl(Session::makeBaseUrl(portal));
    return portal;
}

bool Client::fetchPortal() {
    const auto portal = requestPortal();
    // An empty portal text counts as failure even though requestPortal returned it.
    if (!portal || portal->empty()) {
        return false;
    }
    {
        std::lock_guard lock(m_portalMutex);
        m_portal = *portal;
    }
    m_session.setBaseUrl(Session::makeBaseUrl(*portal));
    return true;
}

std::string Client::portal() const {
    std::lock_guard lock(m_portalMutex);
    return m_portal;
}

std::optional<std::string> Client::createSession() {
    std::optional<std::string> result;
    const auto stored = platform::settings().string("sessionId");
    // A stored non-empty id is reused without asking the service.
    if (stored && !stored->empty()) {
        result = stored;
    } else {
        auto answer = requestWithRetry<SessionModel>(HttpMethod::post, "/session",
                                                     std::optional(deviceInfo()), 0);
        // An id that acceptsServiceId refuses is dropped, so it is neither stored nor used, and
        // the network-error alert follows.
        if (answer && answer->body && answer->body->sessionId &&
            !acceptsServiceId("session id", *answer->body->sessionId)) {
            answer->body->sessionId.reset();
        }
        if (answer && answer->body && answer->body->sessionId) {
            platform::settings().setString("sessionId", *answer->body->sessionId,
                                           platform::SettingsStore::ChangedBy::program);
            result = answer->body->sessionId;
        } else {
            platform::dialogs().runAlert(networkErrorAlert());
        }
    }
    // On failure the result is none, which stores the empty id.
    m_session.setSessionId(result);
    return result;
}

void Client::startupSucceeded() {
    auto* current = shell();
    if (!current) {
        return;
    }
    current->finishInitialing();
    createSession();
    const auto buttons = ribbonButtons();
    // Without a first button that has an action, start-up ends here and the library loads nothing.
    if (!buttons || buttons->empty() || !buttons->front().action) {
        return;
    }
    if (const auto url = buttons->front().action->dataAsUrl()) {
        // The shell may have gone while the requests ran.
        if (auto* now = shell()) {
            now->loadInLibrary(*url);
        }
    }
}

void Client::startupFailed() {
    auto* current = shell();
    if (!current) {
        return;
    }
    current->finishInitialing();
    showNetworkErrorAndExit();
}

void Client::showNetworkErrorAndExit() {
    ORVANE_LOG_ERROR("start-up failed: the content service cannot be reached");
    tellStartupFailure();
}

void Client::tellStartupFailure() {
    platform::dialogs().runAlert(networkErrorAlert(), [this](const platform::AlertAnswer&) {
        auto* current = shell();
        if (!current) {
            return;
        }
        // Put aside for the settings (Ctrl+, in the alert): it comes back once they have closed.
        if (current->bringingUpSettings()) {
            // The alert is shown again each time the settings close, until an answer that did not
            // bring up the settings ends the process.
            current->afterSettings([this] { tellStartupFailure(); });
            return;
        }
        current->terminate(kStartupFailureStatus);
    });
}

void Client::startWatchdog() {
    // Made on the first call; every call adds one more watchdog, and none is ever removed.
    if (!m_watchdogs) {
        m_watchdogs = std::make_shared<StartupWatchdogs>();
    }
    auto watchdog = std::make_unique<StartupWatchdog>(
        [this] {
            const auto* current = shell();
            return current != nullptr && current->isInitialing();
        },
        [this] { showNetworkErrorAndExit(); });
    watchdog->start(m_watchdogInterval);
    m_watchdogs->list.push_back(std::move(watchdog));
}

}  // namespace orvane
