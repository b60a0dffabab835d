#include "webbridge/NativeClient.h"

#include <memory>
#include <utility>

#include "webbridge/BridgeAnswers.h"
#include "bridge/ClientRecords.h"
#include "webbridge/Native.h"
#include "bridge/NativeBase.h"
#include "bridge/PageDownloads.h"
#include "bridge/PageFetch.h"
#include "client/ApplicationContext.h"
#include "client/ContentFetcher.h"
#include "client/RequestHeaders.h"
#include "client/TrackManager.h"
#include "platform/Dispatch.h"
#include "platform/FileUrl.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/SettingsStore.h"

// The "client" namespace: what the service client knows of the session and the installation, and
// downloads whose progress and completion go to page functions of the page's choice.
namespace orvane {

namespace {

constexpr const char* kSessionIdKey = "sessionId";
constexpr const char* kSessionFailure = "failed to get session.";
constexpr const char* kTrackFailure = "failed to get track.";

SessionCreator& installedCreator() {
    static SessionCreator creator;
    return creator;
}

std::optional<std::string> storedSessionId() {
    auto stored = platform::settings().string(kSessionIdKey);
    if (!stored || stored->empty()) {
        return std::nullopt;
    }
    return stored;
}

std::optional<std::string> createSession() {
    const auto& creator = installedCreator();
    return creator ? creator() : storedSessionId();
}

// The session of one bridge: made by the last "getSession" or "resetSession". GUI thread only.
struct ClientState {
    std::optional<Session> session;
};

// Makes a session and keeps it; none (and nothing kept) when no session id could be had, as
// the id the bridge held before is then no longer in force.
std::optional<Session> renewSession(ClientState& state) {
    const auto id = createSession();
    if (!id || id->empty()) {
        state.session.reset();
        return std::nullopt;
    }
    state.session = Session{*id, acceptLanguage(), applicationVersion(), "macOS"};
    return state.session;
}

void answerSessionOrFailure(const BridgeCall& call, const std::optional<Session>& session) {
    if (session) {
        answerOptional(call, session);
    } else {
        answerFailure(call, kSessionFailure);
    }
}

void download(const BridgeCall& call, const DownloadConfig& config) {
    JsPage* page = call.webview.page();
    if (!config.url || !isPageUrl(*config.url) || !page) {
        return;
    }
    ContentFetcher::Progress progress;
    if (config.progress) {
        progress = [call, function = *config.progress](std::int64_t received,
                                                       std::int64_t expected) {
            call.notify(function, Progress{received, expected}.toJson());
        };
    }
    const std::string source = absoluteUrlText(*config.url);
    auto unfinished = PageDownloads::admit(*page);
    if (!unfinished) {
        ORVANE_LOG_ERROR("download refused: the page has " +
                         std::to_string(PageDownloads::kMaxUnfinished) +
                         " downloads unfinished");
        // Failed at once, and told like every failed download.
        if (config.completed) {
            call.notify(*config.completed, DownloadComplete{std::string(), source}.toJson());
        }
        return;
    }
    // Holds the page's count of unfinished downloads until the download has completed.
    ContentFetcher::Completion completion = [unfinished](const FetchOutcome&) {};
    if (config.completed) {
        // Through the GUI thread like the progress events, so that it reaches the page after
        // them.
        completion = [call, function = *config.completed, source,
                      unfinished](const FetchOutcome& outcome) {
            // A failed download names no file: what lies at the destination is not this one.
            DownloadComplete payload{
                outcome.saved ? platform::fileUrl(outcome.file) : std::string(), source};
            platform::runOnMain([call, function, payload = std::move(payload)] {
                call.notify(function, payload.toJson());
            });
        };
    }
    // The download is the page's: it ends when the page goes away.
    ContentFetcher::shared().getContent(*config.url, std::move(progress), std::move(completion),
                                        PageDownloads::of(*page));
}

}  // namespace

void setSessionCreator(SessionCreator creator) {
    installedCreator() = std::move(creator);
}

MethodTable clientMethods() {
    auto state = std::make_shared<ClientState>();
    return {
        {"getSession",
         [state](const BridgeCall& call) { answerSessionOrFailure(call, renewSession(*state)); }},
        {"getTrack",
         [](const BridgeCall& call) {
             if (const auto context = applicationContext()) {
                 answerOk(call, context->trackManager());
             } else {
                 answerFailure(call, kTrackFailure);
             }
         }},
        // Gives up the stored session and answers the new one.
        {"resetSession",
         [state](const BridgeCall& call) {
             platform::settings().setString(kSessionIdKey, "",
                                            platform::SettingsStore::ChangedBy::program);
             answerSessionOrFailure(call, renewSession(*state));
         }},
        {"refreshSession",
         [state](const BridgeCall& call) { answerOptional(call, state->session); }},
        {"download", withConfig<DownloadConfig>(download)},
    };
}

}  // namespace orvane
