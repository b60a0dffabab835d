#include <algorithm>
#include <utility>

#include <gtest/gtest.h>
#include <QTcpServer>

#include "client/FakeClientShell.h"
#include "client/StartupWatchdog.h"
#include "platform/Localization.h"
#include "support/LogCapture.h"

namespace orvane {
namespace {

using test::ClientOnStandIn;
using test::Reply;
using test::StandIn;

nlohmann::ordered_json pageAction(const std::string& url) {
    const nlohmann::ordered_json page{{"id", "libraries"}, {"url", url}};
    return {{"type", "gotoEmbedUrl"}, {"data", page.dump()}};
}

using ClientStart = ClientOnStandIn;

// With an id already stored, the expected request sequence has no POST /v7/session, and the stored
// id travels in the X-App-SessionId header of the ribbon request.
TEST_F(ClientStart, StoredSessionId_IsReusedWithoutAskingForANewOne) {
    platform.settings.setString("sessionId", "stored-7");
    client->start();
    // Waiting for the first page load is enough to see every earlier request, because the expected
    // sequence puts the portal and ribbon requests before the load.
    ASSERT_TRUE(waitFor([&] { return !shell.loads.empty(); }));

    EXPECT_EQ(paths(),
              (std::vector<std::string>{"GET /v7/portal", "GET /v7/ribbon/library/buttons"}));
    EXPECT_EQ(standIn.requestsTo("/v7/ribbon/library/buttons").front().header("X-App-SessionId"),
              "stored-7");
    EXPECT_EQ(session->sessionId(), "stored-7");
    EXPECT_EQ(shell.loads,
              std::vector<QUrl>{QUrl(QString::fromStdString(standIn.origin() + "/library"))});
    // The order matters: finishInitialing is expected before loadInLibrary, and nothing else may
    // be asked of the shell.
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"finishInitialing", "loadInLibrary"}));
    EXPECT_EQ(client->portal(), standIn.origin());
    EXPECT_TRUE(platform.dialogs.alerts().empty());
}

// A removed setting and one stored as an empty string both count as no session. Each round expects
// a POST /v7/session between the portal and ribbon requests, and the new id is then stored, held
// by the session and sent on the ribbon request.
TEST_F(ClientStart, MissingOrEmptySessionId_CreatesAndStoresASession) {
    for (const bool storeEmpty : {false, true}) {
        SCOPED_TRACE(storeEmpty ? "empty" : "missing");
        standIn.clearRequests();
        shell.reset();
        platform.settings.remove("sessionId");
        if (storeEmpty) {
            platform.settings.setString("sessionId", "");
        }
        client->start();
        ASSERT_TRUE(waitFor([&] { return !shell.loads.empty(); }));

        EXPECT_EQ(paths(), (std::vector<std::string>{"GET /v7/portal", "POST /v7/session",
                                                     "GET /v7/ribbon/library/buttons"}));
        const auto id = platform.settings.string("sessionId");
        ASSERT_TRUE(id);
        EXPECT_TRUE(id->starts_with("standin-session-"));
        EXPECT_EQ(session->sessionId(), *id);
        EXPECT_EQ(
            standIn.requestsTo("/v7/ribbon/library/buttons").front().header("X-App-SessionId"),
            *id);
    }
}

// Every case makes the portal answer unusable, from an HTTP 500 page to well-formed envelopes
// whose content cannot be used. Each case is expected to stop after the single portal request,
// with no page loaded, initialing cleared, exactly one new error alert and one exit with the
// failure status.
TEST_F(ClientStart, FailingPortal_ShowsTheErrorAlertAndExitsWithFailure) {
    const std::vector<std::pair<const char*, Reply>> cases{
        {"server error", Reply::html("<h1>down</h1>", 500)},
        {"empty list", Reply::envelope(nlohmann::ordered_json::array())},
        {"empty first text",
         Reply::envelope(nlohmann::ordered_json::array({"", "https://x.test"}))},
        {"no body", Reply::json(R"({"code":0})")},
        {"an action that is no kind",
         Reply::json(R"({"body":["x"],"actions":[{"type":"Logout"}]})")},
    };
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        standIn.clearRequests();
        shell.reset();
        // alerts() accumulates across rounds, so the count before this start is kept and exactly
        // one more alert is expected.
        const auto shownBefore = platform.dialogs.alerts().size();
        standIn.setReply("/v7/portal", reply);
        client->start();
        ASSERT_TRUE(waitFor([&] { return !shell.exits.empty(); }));

        EXPECT_EQ(shell.exits, std::vector<int>{Client::kStartupFailureStatus});
        // Keeps the failure status distinct from the zero a normal exit gives.
        EXPECT_NE(Client::kStartupFailureStatus, 0);
        EXPECT_FALSE(shell.initialing);
        EXPECT_TRUE(shell.loads.empty());
        EXPECT_EQ(paths(), std::vector<std::string>{"GET /v7/portal"});
        platform::AlertRequest expected;
        expected.title = platform::localized("Global.Error.Title");
        expected.message = platform::localized("Global.NetWorkError");
        expected.icon = platform::AlertIcon::warning;  // a failure
        const auto alerts = platform.dialogs.alerts();
        ASSERT_EQ(alerts.size(), shownBefore + 1);
        EXPECT_EQ(alerts.back(), expected);
    }
}

// The failure alert ends the program when it is answered, also when the same alert already
// waits (a session that could not be made asks it too) and when the queue of alerts is full.
TEST_F(ClientStart, FailingPortal_ExitsWhateverAlertsAreWaiting) {
    platform::AlertRequest failure;
    failure.title = platform::localized("Global.Error.Title");
    failure.message = platform::localized("Global.NetWorkError");
    failure.icon = platform::AlertIcon::warning;
    // Alerts made here differ from the failure alert by title, so they never equal it.
    const auto other = [](std::size_t n) {
        platform::AlertRequest request;
        request.title = "Other " + std::to_string(n);
        return request;
    };
    struct Case {
        const char* name;
        std::vector<platform::AlertRequest> before;  // asked for before start-up fails
        bool exitsAtOnce;                            // before any alert is answered
    };
    // full holds kMaxWaitingAlerts + 1 alerts, other(0) through other(kMaxWaitingAlerts). If the
    // maximum were 4 it would hold five, leaving no room for the failure alert, so that case
    // expects an exit before anything is answered.
    std::vector<platform::AlertRequest> full{other(0)};
    for (std::size_t i = 1; i <= platform::Dialogs::kMaxWaitingAlerts; ++i) {
        full.push_back(other(i));
    }
    const std::vector<Case> cases{
        {"nothing waiting", {}, false},
        {"the same alert waiting", {other(0), failure}, false},
        {"the queue full: answered as closed", full, true},
    };
    standIn.setReply("/v7/portal", Reply::html("<h1>down</h1>", 500));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Held alerts stay unanswered until answerHeldAlert, so an exit seen right after start-up
        // comes only from an alert answered without the user.
        platform.dialogs.holdAlerts(true);
        shell.reset();
        for (const auto& request : c.before) {
            platform::dialogs().runAlert(request);
        }
        client->start();
        // The wait is on initialing rather than on an exit, since in two cases the exit only
        // follows an answer.
        ASSERT_TRUE(waitFor([&] { return !shell.initialing; }));
        test::drain();
        EXPECT_EQ(shell.exits.size(), c.exitsAtOnce ? 1u : 0u);
        // Every held alert is answered with 1 until none is left. The failure alert is expected to
        // end the program exactly once, wherever it stood in the queue.
        while (platform.dialogs.answerHeldAlert(1)) {
        }
        EXPECT_EQ(shell.exits, std::vector<int>{Client::kStartupFailureStatus});
        EXPECT_FALSE(platform.dialogs.alertShown());
    }
}

// Ctrl+, in the failure alert answers it as closed to bring the settings up, which is no answer
// of the user's: the alert comes back once the settings have closed, as often as it is put aside,
// and the program ends once the user answers it. The failure is logged once.
TEST_F(ClientStart, FailingPortal_AnAlertPutAsideForTheSettingsComesBackOnceTheyClose) {
    platform::AlertRequest failure;
    failure.title = platform::localized("Global.Error.Title");
    failure.message = platform::localized("Global.NetWorkError");
    failure.icon = platform::AlertIcon::warning;
    standIn.setReply("/v7/portal", Reply::html("<h1>down</h1>", 500));
    platform.dialogs.holdAlerts(true);
    // Captures log messages for the check at the end that the failure is logged only once, however
    // often its alert comes back.
    test::LogCapture log;
    client->start();
    ASSERT_TRUE(waitFor([&] { return platform.dialogs.alertShown(); }));
    for (int putAside = 1; putAside <= 2; ++putAside) {
        SCOPED_TRACE(putAside);
        // bringingUp is true only around the nullopt answer, modelling the alert closed for the
        // settings. In that state the client is expected to queue work for after the settings
        // rather than exit.
        shell.bringingUp = true;
        ASSERT_TRUE(platform.dialogs.answerHeldAlert(std::nullopt));
        shell.bringingUp = false;
        EXPECT_TRUE(shell.exits.empty());
        EXPECT_FALSE(platform.dialogs.alertShown());
        // The settings close.
        ASSERT_EQ(shell.afterSettingsWork.size(), 1u);
        // std::exchange empties afterSettingsWork before the work runs, so anything the work
        // queues again lands in a fresh list and the next round's size check sees exactly one
        // entry.
        const auto work = std::exchange(shell.afterSettingsWork, {});
        work.front()();
        EXPECT_TRUE(platform.dialogs.alertShown());
    }
    ASSERT_TRUE(platform.dialogs.answerHeldAlert(1));
    EXPECT_EQ(shell.exits, std::vector<int>{Client::kStartupFailureStatus});
    // Three identical failure alerts are expected: the first showing, plus one after each of the
    // two put-asides.
    EXPECT_EQ(platform.dialogs.alerts(), std::vector<platform::AlertRequest>(3, failure));
    const auto messages = log.messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(),
                         "start-up failed: the content service cannot be reached"),
              1)
        << ::testing::PrintToString(messages);
}

TEST_F(ClientStart, PortalTexts_FirstIsTakenAndOnlyPermittedAddressesMoveTheBase) {
    // Every case ends on the stand-in: its own address, or the built-in address (which the
    // environment points at the stand-in) when the text cannot be used.
    const std::vector<std::pair<nlohmann::ordered_json, std::string>> cases{
        {nlohmann::ordered_json::array({"SELF", "https://elsewhere.test"}), "SELF"},
        {nlohmann::ordered_json::array({"not a url"}), "not a url"},
        {nlohmann::ordered_json::array({"http://192.0.2.1:9"}), "http://192.0.2.1:9"},
    };
    for (const auto& [texts, expectedPortal] : cases) {
        SCOPED_TRACE(texts.dump());
        auto body = texts;
        if (body[0] == "SELF") {
            body[0] = standIn.origin();
        }
        standIn.clearRequests();
        shell.reset();
        standIn.setReply("/v7/portal", Reply::envelope(body));
        client->start();
        ASSERT_TRUE(waitFor([&] { return !shell.loads.empty(); }));
        EXPECT_EQ(client->portal(), expectedPortal == "SELF" ? standIn.origin() : expectedPortal);
        EXPECT_EQ(session->baseUrl(), standIn.apiBase());
        EXPECT_EQ(count("/v7/ribbon/library/buttons"), 1U);
    }
}

// Only the first button is read. A first button with no action, or one whose action data has no
// id, yields no load even though the second button holds a good action. An action of type "none"
// still loads its page, so the action's type is not what decides. No case exits.
TEST_F(ClientStart, FirstRibbonButton_AloneDecidesTheStartPage) {
    const auto good = pageAction("https://library.test/start");
    const nlohmann::ordered_json withoutId{{"type", "gotoEmbedUrl"},
                                           {"data", R"({"url":"https://library.test/x"})"}};
    struct Case {
        const char* name;
        nlohmann::ordered_json buttons;
        std::vector<QUrl> loads;
    };
    const std::vector<Case> cases{
        {"no buttons", nlohmann::ordered_json::array(), {}},
        {"first button without action",
         nlohmann::ordered_json::array({{{"id", "a"}}, {{"action", good}}}),
         {}},
        {"first action names no page",
         nlohmann::ordered_json::array({{{"action", withoutId}}, {{"action", good}}}),
         {}},
        {"a button with only an action, of any kind",
         nlohmann::ordered_json::array({{{"action", {{"type", "none"}, {"data", good["data"]}}}}}),
         {QUrl("https://library.test/start")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shell.reset();
        standIn.setReply("/v7/ribbon/library/buttons", Reply::envelope(c.buttons));
        client->start();
        // The wait is on initialing rather than on a load, because three cases load nothing.
        // drain() then runs any posted work, so a late load would still show up.
        ASSERT_TRUE(waitFor([&] { return !shell.initialing; }));
        test::drain();
        EXPECT_EQ(shell.loads, c.loads);
        EXPECT_TRUE(shell.exits.empty());
    }
}

// With no shell set, start() is expected to make no request at all.
TEST_F(ClientStart, WithoutShell_DoesNothing) {
    client->setShell(nullptr);
    client->start();
    test::drain();
    EXPECT_TRUE(standIn.requests().empty());
}

// refresh() repeats discovery. The portal is asked twice, finishInitialing is recorded twice, the
// browser is reloaded once and a second page is loaded, all without an exit.
TEST_F(ClientStart, RestartAfterSuccess_KeepsInitialingClearedAndReloadsBrowsers) {
    client->start();
    ASSERT_TRUE(waitFor([&] { return shell.loads.size() == 1; }));
    client->refresh();
    ASSERT_TRUE(waitFor([&] { return shell.loads.size() == 2; }));
    EXPECT_EQ(count("/v7/portal"), 2U);
    EXPECT_EQ(shell.browserReloads, 1);
    EXPECT_EQ(std::count(shell.calls.begin(), shell.calls.end(), "finishInitialing"), 2);
    EXPECT_TRUE(shell.exits.empty());
}

TEST_F(ClientStart, CreateSession_AnswersOfTheService) {
    // result is both the expected return of createSession and the value expected in the settings.
    // alert says whether one error alert is expected. The length cases mark the boundary: 256
    // bytes are taken, 257 are refused.
    struct Case {
        const char* name;
        std::optional<Reply> reply;  // none: the service is not reachable
        std::optional<std::string> result;
        bool alert;
    };
    const std::vector<Case> cases{
        {"a new id", Reply::envelope({{"sessionId", "s-1"}}), "s-1", false},
        {"an empty id is stored as it is", Reply::envelope({{"sessionId", ""}}), "", false},
        {"an id of the longest length taken",
         Reply::envelope({{"sessionId", std::string(256, 'i')}}), std::string(256, 'i'), false},
        {"an id one byte longer is refused",
         Reply::envelope({{"sessionId", std::string(257, 'i')}}), std::nullopt, true},
        {"no id", Reply::envelope(nlohmann::ordered_json::object()), std::nullopt, true},
        {"no answer", std::nullopt, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shownBefore = platform.dialogs.alerts().size();
        platform.settings.remove("sessionId");
        // Setting "before" first shows that a refused or missing answer leaves the session's id
        // empty, through value_or(""), rather than keeping the old id.
        session->setSessionId("before");
        if (c.reply) {
            session->setBaseUrl(standIn.apiBase());
            standIn.setReply("/v7/session", *c.reply);
        } else {
            // With no reply configured, the session points at a base expected to answer nothing,
            // which gives the no-answer case.
            session->setBaseUrl("http://127.0.0.1:1/v7");
        }
        EXPECT_EQ(client->createSession(), c.result);
        EXPECT_EQ(session->sessionId(), c.result.value_or(""));
        EXPECT_EQ(platform.settings.string("sessionId"), c.result);
        // Alerts are counted from shownBefore, because earlier rounds leave theirs in the list.
        EXPECT_EQ(platform.dialogs.alerts().size() - shownBefore, c.alert ? 1U : 0U);
    }
    // A refused id, however long, is logged and not stored.
    {
        test::LogCapture log;
        platform.settings.remove("sessionId");
        session->setBaseUrl(standIn.apiBase());
        // 5 << 20 is 5 × 1,048,576 = 5,242,880 bytes, the figure the log message is expected to
        // carry.
        standIn.setReply("/v7/session",
                         Reply::envelope({{"sessionId", std::string(5 << 20, 'i')}}));
        EXPECT_EQ(client->createSession(), std::nullopt);
        // value() rather than string() checks that no entry at all is written, not even an empty
        // one.
        EXPECT_FALSE(platform.settings.value("sessionId"));
        const auto messages = log.messages();
        EXPECT_NE(std::find(messages.begin(), messages.end(),
                            "the service's session id of 5242880 bytes is refused: more than 256"),
                  messages.end());
    }
    // After an empty id the next call asks again.
    standIn.clearRequests();
    session->setBaseUrl(standIn.apiBase());
    // A stored empty id counts as none, so createSession posts again: exactly one POST /v7/session
    // is expected.
    platform.settings.setString("sessionId", "");
    client->createSession();
    EXPECT_EQ(count("/v7/session"), 1U);
}

// A refresh asks the built-in service for the portal again; until that answer has come, every
// request (here one from this thread) still goes to the service in effect.
TEST_F(ClientStart, Refresh_RequestsDuringDiscoveryGoToTheCurrentService) {
    StandIn current;
    standIn.setReply("/v7/portal",
                     Reply::envelope(nlohmann::ordered_json::array({current.origin()})));
    client->start();
    ASSERT_TRUE(waitFor([&] { return shell.loads.size() == 1; }));
    ASSERT_EQ(session->baseUrl(), current.apiBase());

    // Holding the portal request keeps the refresh's discovery unfinished while the logout request
    // is sent.
    standIn.holdRequests("/v7/portal");
    client->refresh();
    ASSERT_TRUE(standIn.waitForHeld("/v7/portal", 1, std::chrono::milliseconds(20000)));
    EXPECT_EQ(session->baseUrl(), current.apiBase());
    current.clearRequests();
    standIn.clearRequests();
    EXPECT_TRUE(client->getResponse<Client::Empty>(Client::HttpMethod::post, "/user/logout", 0));
    EXPECT_EQ(current.requestsTo("/v7/user/logout").size(), 1U);
    EXPECT_TRUE(standIn.requestsTo("/v7/user/logout").empty());

    // Once discovery finishes with the same portal answer, the base stays at current and a second
    // page loads.
    standIn.releaseHeld("/v7/portal");
    ASSERT_TRUE(waitFor([&] { return shell.loads.size() == 2; }));
    EXPECT_EQ(session->baseUrl(), current.apiBase());
    EXPECT_TRUE(shell.exits.empty());
}

// The session request runs on the GUI thread after a successful discovery; a reply that never
// ends holds it there only until the deadline, then start-up goes on as without an answer. (The
// deadline is short for the test, yet long enough for the other requests on any machine.)
TEST_F(ClientStart, NeverEndingSessionReply_HoldsTheGuiThreadOnlyUntilTheDeadline) {
    // A fresh session and client replace the fixture's so the deadline can be cut to 3 s and the
    // cache turned off. setShell must be called again on the new client, or start() would do
    // nothing.
    auto options = test::sessionOptions(standIn.apiBase(), folder);
    options.withCache = false;
    options.limits.deadline = std::chrono::seconds(3);
    session = std::make_unique<Client::Session>(options);
    client = std::make_unique<Client>(*session);
    client->setShell(&shell);
    // The session reply never ends. Start-up is expected to go on after the deadline with one
    // alert, a loaded page, initialing cleared and no exit.
    standIn.serveFile("/v7/session", test::trickleForEver());
    client->start();
    ASSERT_TRUE(waitFor([&] { return !shell.loads.empty(); }));
    EXPECT_FALSE(shell.initialing);
    EXPECT_EQ(platform.dialogs.alerts().size(), 1U);
    EXPECT_TRUE(shell.exits.empty());
}

// The watchdog, ticked by hand: the final check comes with the tick after the budget.
TEST(StartupWatchdog, FinalCheckRunsOnlyWhenStartUpHasNotFinished) {
    // clearBeforeTick is the tick before which initialing turns false. The first callback is read
    // on every tick: cleared at tick 5, it is read five times and the watchdog stops. The cases
    // put the budget at 20 ticks. With 21 ticks and initialing still true, the read on tick 21
    // triggers the second callback once. Cleared at tick 21, the same read finds false and nothing
    // expires. After 20 ticks the watchdog still runs.
    struct Case {
        const char* name;
        int clearBeforeTick;  // 0: never
        int ticks;
        bool running;
        bool expired;
    };
    const std::vector<Case> cases{
        {"still initialising after the budget", 0, 21, false, true},
        {"budget not yet spent", 0, 20, true, false},
        {"cleared before the 20th tick: next tick stops it", 5, 21, false, false},
        {"cleared between the 20th and 21st tick: final check does nothing", 21, 21, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool initialing = true;
        int expired = 0;
        int finalChecks = 0;
        StartupWatchdog watchdog(
            [&] {
                ++finalChecks;
                return initialing;
            },
            [&] { ++expired; });
        for (int tick = 1; tick <= c.ticks; ++tick) {
            if (tick == c.clearBeforeTick) {
                initialing = false;
            }
            watchdog.tick();
        }
        test::drain();
        EXPECT_EQ(watchdog.isRunning(), c.running);
        EXPECT_EQ(expired, c.expired ? 1 : 0);
        if (c.clearBeforeTick == 5) {
            // Stopped on tick 5; later ticks read nothing.
            EXPECT_EQ(finalChecks, 5);
        }
    }
}

// The QTcpServer listens but never replies, so the portal request hangs. The environment variable
// points the client's built-in service at it, and a 1 ms watchdog interval lets the watchdog end
// start-up quickly. An exit is expected while initialing is still true, with a single error alert.
TEST_F(ClientStart, HangingPortal_WatchdogShowsTheErrorAndExits) {
    QTcpServer silent;  // accepts connections and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const auto silentAddress = "http://127.0.0.1:" + std::to_string(silent.serverPort());
    ::setenv("ORVANE_SERVICE_URL", silentAddress.c_str(), 1);
    // The watchdog interval is set before start() so the shortened interval applies to this start.
    client->setWatchdogInterval(std::chrono::milliseconds(1));

    client->start();
    ASSERT_TRUE(waitFor([&] { return !shell.exits.empty(); }));
    EXPECT_EQ(shell.exits, std::vector<int>{Client::kStartupFailureStatus});
    EXPECT_TRUE(shell.initialing);
    ASSERT_EQ(platform.dialogs.alerts().size(), 1U);
    EXPECT_EQ(platform.dialogs.alerts().front().title, platform::localized("Global.Error.Title"));

    // Let the portal request fail so that nothing outlives the test.
    silent.close();
    test::drain();
}

}  // namespace
}  // namespace orvane
