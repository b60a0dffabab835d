/*
 * Checks how the client carries out the "actions" list in service answers. The standIn server
 * replays scripted replies per path, and a fake platform records settings, opened addresses and
 * dialogs, while a fake shell counts reloads, loads and window closes. Most tests queue replies
 * for /v7/document, call requestWithRetry and then drain queued work before checking side effects,
 * because dialogs, address openings and window work run later. The cases cover actions that resend
 * the request (registerDevice, syncTime, refreshSession), the dialog rules of each kind, logout
 * ordering, error logging, unknown kinds, nesting bounds, per-answer caps, the browser-opening
 * rate window and GUI-thread use.
 */
#include <algorithm>
#include <atomic>
#include <ctime>

#include <gtest/gtest.h>

#include "client/FakeClientShell.h"
#include "support/LogCapture.h"

namespace orvane {
namespace {

using test::ClientOnStandIn;
using test::Reply;
using Method = Client::HttpMethod;
using Json = nlohmann::ordered_json;

// The client sends "/document" and the standIn server records it under this prefixed path.
constexpr const char* kPath = "/v7/document";

// A service answer carrying these actions; `message` tells the answers apart.
Reply answerWith(const Json& actions, const std::string& message = "first",
                 std::optional<std::int64_t> code = 0) {
    // Passing no code leaves "code" out entirely. The "time" field holds the current seconds, so
    // syncTime sees no offset unless a test overwrites it.
    Json answer{{"body", Json::object()}};
    if (code) {
        answer["code"] = *code;
    }
    answer["message"] = message;
    answer["time"] = static_cast<std::int64_t>(std::time(nullptr));
    answer["actions"] = actions;
    return Reply::json(answer.dump());
}

Json action(const std::string& type, std::optional<std::string> data = std::nullopt,
            std::optional<Json> dialog = std::nullopt) {
    Json result = Json::object();
    // An empty type leaves out "type" altogether, which is how a test sends an action with no
    // kind.
    if (!type.empty()) {
        result["type"] = type;
    }
    if (dialog) {
        result["dialog"] = *dialog;
    }
    if (data) {
        result["data"] = *data;
    }
    return result;
}

// The okContent text becomes the first button and cancelContent the second, with cancelButton set
// to index 1.
const Json kDialog{
    {"title", "Go?"}, {"message", "Open it"}, {"okContent", "Open"}, {"cancelContent", "Later"}};

// gotoEmbedUrl needs its data as a JSON object with both an id and a url; a bare address yields no
// URL.
std::string pageData(const std::string& url) {
    return Json{{"id", "libraries"}, {"url", url}}.dump();
}

class ServerActions : public ClientOnStandIn {
protected:
    // Yields nothing when the client rejects the answer, as in AnyUnknownKind.
    std::optional<JsResponse<Client::Empty>> request() {
        return client->requestWithRetry<Client::Empty>(Method::get, "/document", 0);
    }
};

TEST_F(ServerActions, RegisterDevice_RegistersAgainAndReturnsTheRetriedAnswer) {
    platform.settings.setString("appKey", "old-key");
    session->setAppKey("old-key");
    // In the first answer, registerDevice takes over: its dialog and the gotoUrl next to it are
    // dropped, the device is registered again, and the request is sent a second time.
    standIn.setReplies(
        kPath,
        {answerWith(Json::array({action("registerDevice", std::nullopt, kDialog),
                                 action("gotoUrl", "https://example.test/never")})),
         answerWith(Json::array({action("gotoUrl", "https://example.test/next")}), "second")});
    const auto answer = request();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->message, "second");
    EXPECT_EQ(paths(), (std::vector<std::string>{"GET /v7/document", "POST /v7/device",
                                                 "GET /v7/document"}));
    EXPECT_EQ(platform.settings.string("appKey"), "standin-app-key");
    EXPECT_EQ(session->appKey(), "standin-app-key");
    // Runs queued work, so deferred address openings and alerts happen before the checks.
    test::drain();
    // The first answer's gotoUrl and its registration dialog were dropped; the retried answer's
    // action ran.
    EXPECT_EQ(platform.workspace.urls(), std::vector<std::string>{"https://example.test/next"});
    EXPECT_TRUE(platform.dialogs.alerts().empty());
}

TEST_F(ServerActions, SyncTime_SetsTheOffsetAndRetries) {
    // Starts from an ordinary answer and pushes its server time 100 seconds ahead.
    Json early = Json::parse(answerWith(Json::array({action("syncTime")})).body);
    const auto asked = static_cast<std::int64_t>(std::time(nullptr));
    early["time"] = asked + 100;
    standIn.setReplies(kPath, {Reply::json(early.dump()), answerWith(Json::array(), "second")});
    const auto answer = request();
    // The offset is taken when the answer comes, some seconds later on a busy machine.
    const auto answered = static_cast<std::int64_t>(std::time(nullptr));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->message, "second");
    EXPECT_EQ(count(kPath), 2U);
    // The offset is taken as server time minus local time on arrival. If the answer arrived 2
    // seconds after `asked`, the offset can be as low as 97, which the bound 99 - 2 allows.
    EXPECT_GE(session->timeOffset(), 99 - (answered - asked));
    EXPECT_LE(session->timeOffset(), 101);
}

// Both actions come in one answer. The restart happens before the registration, and the request is
// sent again once. The portal load comes asynchronously, hence waitFor.
TEST_F(ServerActions, RefreshThenRegister_RestartsFirstThenRetries) {
    standIn.setReplies(
        kPath, {answerWith(Json::array({action("refreshSession"), action("registerDevice")})),
                answerWith(Json::array(), "second")});
    const auto answer = request();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->message, "second");
    // The restart reloaded the browser windows before the registration was sent.
    EXPECT_EQ(shell.browserReloads, 1);
    EXPECT_EQ(count("/v7/device"), 1U);
    ASSERT_TRUE(waitFor([&] { return !shell.loads.empty(); }));
    EXPECT_EQ(count("/v7/portal"), 1U);
}

TEST_F(ServerActions, ResetSession_ForgetsTheIdCreatesANewOneAndRestarts) {
    platform.settings.setString("sessionId", "old");
    standIn.setReplies(kPath,
                       {answerWith(Json::array({action("resetSession", std::nullopt, kDialog)})),
                        answerWith(Json::array(), "second")});
    const auto answer = request();
    ASSERT_TRUE(answer);
    // "first" shows that resetSession does not resend the request. The new id from /v7/session
    // goes to both settings and session, and the dialog is never shown.
    EXPECT_EQ(answer->message, "first");
    EXPECT_EQ(count("/v7/session"), 1U);
    const auto stored = platform.settings.string("sessionId");
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->starts_with("standin-session-"));
    EXPECT_EQ(session->sessionId(), *stored);
    EXPECT_EQ(shell.browserReloads, 1);
    ASSERT_TRUE(waitFor([&] { return !shell.loads.empty(); }));
    EXPECT_TRUE(platform.dialogs.alerts().empty());
}

// Two refreshSession actions restart twice; they are not merged.
TEST_F(ServerActions, SeveralRefreshes_RestartOncePerAction) {
    standIn.setReply(kPath,
                     answerWith(Json::array({action("refreshSession"), action("refreshSession")})));
    ASSERT_TRUE(request());
    EXPECT_EQ(shell.browserReloads, 2);
    ASSERT_TRUE(waitFor([&] { return shell.loads.size() == 2; }));
    EXPECT_EQ(count("/v7/portal"), 2U);
}

// What each kind does with and without its dialog, and how the dialog's answer counts.
TEST_F(ServerActions, DialogRulesOfEachKind) {
    struct Case {
        const char* name;
        Json action;
        std::optional<int> button;  // the user's answer, when a dialog is shown
        bool dialogShown;
        std::vector<std::string> opened;
        std::vector<QUrl> loaded;
    };
    // Addresses with the file or javascript scheme, or with the application's own scheme, are
    // never opened, even when confirmed. Closing the dialog (no button) or choosing the second
    // button opens nothing.
    const std::vector<Case> cases{
        {"gotoUrl at once",
         action("gotoUrl", "https://example.test/a"),
         std::nullopt,
         false,
         {"https://example.test/a"},
         {}},
        {"gotoUrl confirmed",
         action("gotoUrl", "https://example.test/a", kDialog),
         1,
         true,
         {"https://example.test/a"},
         {}},
        {"gotoUrl second button",
         action("gotoUrl", "https://example.test/a", kDialog),
         2,
         true,
         {},
         {}},
        {"gotoUrl dialog closed",
         action("gotoUrl", "https://example.test/a", kDialog),
         std::nullopt,
         true,
         {},
         {}},
        {"gotoUrl of a file is never opened",
         action("gotoUrl", "file:///etc/passwd"),
         std::nullopt,
         false,
         {},
         {}},
        {"gotoUrl of a script is never opened",
         action("gotoUrl", "javascript:alert(1)"),
         std::nullopt,
         false,
         {},
         {}},
        {"gotoUrl of the application's scheme is never opened",
         action("gotoUrl", "orvane://message/send?message=%7B%7D", kDialog),
         1,
         true,
         {},
         {}},
        {"gotoEmbedUrl at once",
         action("gotoEmbedUrl", pageData("https://library.test/p")),
         std::nullopt,
         false,
         {},
         {QUrl("https://library.test/p")}},
        {"gotoEmbedUrl confirmed",
         action("gotoEmbedUrl", pageData("https://library.test/p"), kDialog),
         1,
         true,
         {},
         {QUrl("https://library.test/p")}},
        {"gotoEmbedUrl with a bare address loads nothing",
         action("gotoEmbedUrl", "https://library.test/p"),
         std::nullopt,
         false,
         {},
         {}},
        {"registerDevice never shows its dialog",
         action("registerDevice", std::nullopt, kDialog),
         1,
         false,
         {},
         {}},
        {"no type shows the dialog, whose button does nothing",
         action("", std::nullopt, kDialog),
         1,
         true,
         {},
         {}},
        {"update shows the dialog, whose button does nothing",
         action("update", "https://example.test/u", kDialog),
         1,
         true,
         {},
         {}},
        {"login shows the dialog", action("login", std::nullopt, kDialog), 1, true, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shownBefore = platform.dialogs.alerts().size();
        const auto openedBefore = platform.workspace.urls().size();
        // Loads are compared in full, so the shell is cleared each case. Alerts and opened
        // addresses accumulate on the platform and are compared from their counts before the case.
        shell.reset();
        shell.initialing = false;
        // The second reply is there in case the action sends the request again; clearReply removes
        // both at the end of the case.
        standIn.setReplies(
            kPath, {answerWith(Json::array({c.action})), answerWith(Json::array(), "second")});
        if (c.dialogShown) {
            // The answer is queued before the request because the dialog comes up while the answer
            // is handled.
            platform.dialogs.answerAlert(c.button);
        }
        ASSERT_TRUE(request());
        test::drain();
        const auto alerts = platform.dialogs.alerts();
        ASSERT_EQ(alerts.size() - shownBefore, c.dialogShown ? 1U : 0U);
        if (c.dialogShown) {
            platform::AlertRequest expected;
            expected.title = "Go?";
            expected.message = "Open it";
            expected.buttons = std::vector<std::string>{"Open", "Later"};
            expected.cancelButton = 1;
            EXPECT_EQ(alerts.back(), expected);
        }
        const auto opened = platform.workspace.urls();
        EXPECT_EQ(std::vector<std::string>(opened.begin() + openedBefore, opened.end()), c.opened);
        EXPECT_EQ(shell.loads, c.loaded);
        standIn.clearReply(kPath);
    }
    // Every queued answer was used, so dialogs appeared in exactly the cases marked as shown.
    EXPECT_EQ(platform.dialogs.unusedAnswers(), 0U);
}

// An empty dialog object is still shown, with empty texts and two empty buttons, cancel at index
// 1.
TEST_F(ServerActions, DialogWithoutTexts_ShowsEmptyTextsAndTwoButtons) {
    platform.dialogs.answerAlert(2);
    standIn.setReply(kPath,
                     answerWith(Json::array({action("none", std::nullopt, Json::object())})));
    ASSERT_TRUE(request());
    test::drain();
    platform::AlertRequest expected;
    expected.buttons = std::vector<std::string>{"", ""};
    expected.cancelButton = 1;
    EXPECT_EQ(platform.dialogs.alerts(), std::vector<platform::AlertRequest>{expected});
}

TEST_F(ServerActions, Logout_RunsAtOnceAndItsDialogComesAfterwards) {
    platform.dialogs.answerAlert(1);
    standIn.setReply(kPath, answerWith(Json::array({action("logout", std::nullopt, kDialog)})));
    ASSERT_TRUE(request());
    // Before the queued work runs: the service was told and the library reloaded.
    EXPECT_EQ(count("/v7/user/logout"), 1U);
    EXPECT_EQ(shell.libraryReloads, 1);
    EXPECT_EQ(shell.userWindowCloses, 0);
    EXPECT_TRUE(platform.dialogs.alerts().empty());
    test::drain();
    EXPECT_EQ(shell.userWindowCloses, 1);
    EXPECT_EQ(platform.dialogs.alerts().size(), 1U);
    EXPECT_EQ(count("/v7/user/logout"), 1U);
    EXPECT_EQ(shell.libraryReloads, 1);
}

TEST_F(ServerActions, ServerErrorLine_OnlyForAnswersWithoutActions) {
    struct Case {
        const char* name;
        Reply reply;
        bool logged;
    };
    // The line is logged only for a nonzero code with an empty action list.
    const std::vector<Case> cases{
        {"code and no actions", answerWith(Json::array(), "unauthorized", 401), true},
        {"code and an action", answerWith(Json::array({action("none")}), "unauthorized", 401),
         false},
        {"code 0", answerWith(Json::array(), "ok", 0), false},
        {"no code", answerWith(Json::array(), "ok", std::nullopt), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        standIn.setReply(kPath, c.reply);
        ASSERT_TRUE(request());
        const auto lines = log.messages();
        const bool logged =
            std::find(lines.begin(), lines.end(), "server error: 401 unauthorized") != lines.end();
        EXPECT_EQ(logged, c.logged);
    }
}

TEST_F(ServerActions, AnyUnknownKind_MakesTheAnswerNone) {
    // "RegisterDevice" differs from "registerDevice" only in case, so the match is case-sensitive.
    // One unknown kind voids the whole answer, and the known "none" beside it runs nothing either.
    standIn.setReply(
        kPath,
        Reply::json(
            R"({"body":{},"code":0,"actions":[{"type":"none"},{"type":"RegisterDevice"}]})"));
    EXPECT_FALSE(request());
    test::drain();
    EXPECT_TRUE(platform.dialogs.alerts().empty());
}

TEST_F(ServerActions, EndlessActions_StopAtTheNestingBound) {
    struct Case {
        const char* name;
        std::string path;
        std::function<void()> run;
    };
    // Each path is answered with the action that sends that same path again, making an endless
    // chain that the nesting bound must cut off with a log line.
    const std::vector<Case> cases{
        {"a logout answered with a logout", "/v7/user/logout", [this] { client->logout(); }},
        {"a request answered with a registration", kPath, [this] { request(); }},
        {"a registration answered with a registration", "/v7/device",
         [this] { client->registerDevice(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        standIn.clearRequests();
        test::LogCapture log;
        const auto kind = c.path == "/v7/user/logout" ? "logout" : "registerDevice";
        standIn.setReply(c.path, answerWith(Json::array({action(kind)})));
        c.run();
        test::drain();
        // Each nesting level sends the request at most twice (once for the action, once for
        // the retry), so the count is bounded by the levels.
        EXPECT_LE(count(c.path), 2U << Client::kMaxActionNesting);
        EXPECT_GE(count(c.path), static_cast<std::size_t>(Client::kMaxActionNesting));
        const auto lines = log.messages();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("are not run") != std::string::npos;
        }));
        standIn.clearReply(c.path);
    }
}

// A reply may carry any number of actions; only the first few are carried out, their dialogs
// come up one at a time, and one answer opens at most one address.
TEST_F(ServerActions, ManyActions_FewCarriedOutOneAlertAtATimeOneAddressOpened) {
    const std::size_t cap = Client::kMaxActionsPerAnswer;
    struct Case {
        const char* name;
        std::size_t actions;
        bool gotoUrl;
        bool withDialog;
        std::size_t alerts;  // shown in all, answered one by one with the first button
        std::size_t opened;
        bool logged;
    };
    const std::vector<Case> cases{
        {"dialogs just under the cap", cap - 1, false, true, cap - 1, 0, false},
        {"dialogs at the cap", cap, false, true, cap, 0, false},
        {"dialogs just over the cap", cap + 1, false, true, cap, 0, true},
        {"twenty thousand dialogs", 20000, false, true, cap, 0, true},
        {"addresses without dialogs", 500, true, false, 0, 1, true},
        {"two addresses", 2, true, false, 0, 1, false},
        {"addresses behind dialogs", 500, true, true, cap, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Alerts are held pending until answered, so the test can count how many were open at
        // once.
        test::ScriptedDialogs dialogs;
        platform::ScopedServices scope({.dialogs = &dialogs});
        dialogs.holdAlerts(true);
        const auto openedBefore = platform.workspace.urls().size();
        Json actions = Json::array();
        for (std::size_t i = 0; i < c.actions; ++i) {
            Json dialog = kDialog;
            dialog["title"] = "Go " + std::to_string(i) + "?";
            actions.push_back(action(
                c.gotoUrl ? "gotoUrl" : "none",
                c.gotoUrl ? std::optional<std::string>("https://example.test/" + std::to_string(i))
                          : std::nullopt,
                c.withDialog ? std::optional<Json>(dialog) : std::nullopt));
        }
        standIn.setReply(kPath, answerWith(actions));
        test::LogCapture log;
        ASSERT_TRUE(request());
        test::drain();
        std::size_t answered = 0;
        // Answering each held alert with the first button lets the next one appear; the ASSERT
        // stops the loop if more than cap come up.
        while (dialogs.answerHeldAlert(1)) {
            ++answered;
            ASSERT_LE(answered, cap);
        }
        EXPECT_EQ(answered, c.alerts);
        EXPECT_LE(dialogs.mostAlertsAtOnce(), 1);
        EXPECT_EQ(platform.workspace.urls().size() - openedBefore, c.opened);
        const auto lines = log.messages();
        const auto capLines = std::count_if(lines.begin(), lines.end(), [](const auto& line) {
            return line.find("are carried out") != std::string::npos;
        });
        // One cap line is logged only when the answer exceeds the cap; "two addresses" logs
        // nothing, since its second address is dropped silently.
        EXPECT_EQ(capLines, c.logged && c.actions > cap ? 1 : 0);
        // The addresses not opened are said from a function a reader can find by its name.
        for (const auto& line : log.lines()) {
            EXPECT_EQ(line.find("operator()"), std::string::npos) << line;
        }
        standIn.clearReply(kPath);
    }
}

// A page can have the service answer again and again, and each answer may open one address: the
// browser opens for the first few answers in a short time only, at once, and the rest are dropped
// with one log line. Once the first of those openings is the window's length ago, an answer opens
// again.
TEST_F(ServerActions, ManyAnswersInARow_OpenTheBrowserOnlyAFewTimesWithinTheWindow) {
    const std::size_t bound = Client::kMaxBrowserOpenings;
    // The injected clock starts at an arbitrary nonzero point and moves only when the test changes
    // `now`.
    auto now = std::chrono::steady_clock::time_point() + std::chrono::hours(1);
    client->setBrowserOpeningsClock([&now] { return now; });
    standIn.setReply(kPath,
                     answerWith(Json::array({action("gotoUrl", "https://example.test/help")})));
    test::LogCapture log;
    const auto opened = [&] {
        test::drain();
        return platform.workspace.urls().size();
    };

    // The first opens at once, as do the others up to the bound; the next is dropped.
    for (std::size_t i = 1; i <= bound + 1; ++i) {
        ASSERT_TRUE(request());
        EXPECT_EQ(opened(), std::min(i, bound)) << i;
    }
    for (int i = 0; i < 500; ++i) {
        ASSERT_TRUE(request());
    }
    EXPECT_EQ(opened(), bound);
    const auto lines = log.messages();
    // The 501 dropped openings produce a single log line.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("addresses within") != std::string::npos;
                            }),
              1)
        << ::testing::PrintToString(lines);

    // Just before the window has passed: still dropped; at its end: opened again.
    now += Client::kBrowserOpeningWindow - std::chrono::milliseconds(1);
    ASSERT_TRUE(request());
    EXPECT_EQ(opened(), bound);
    now += std::chrono::milliseconds(1);
    ASSERT_TRUE(request());
    // The window counts from the first opening, so exactly one window after it one slot frees up.
    EXPECT_EQ(opened(), bound + 1);
    EXPECT_EQ(platform.workspace.urls().back(), "https://example.test/help");
}

TEST_F(ServerActions, AnswersHandledInTheBackground_TouchWindowsOnTheGuiThreadOnly) {
    // The request runs off the GUI thread, and offGuiThread stays 0 only if every window operation
    // was posted to the GUI thread.
    shell.initialing = false;
    standIn.setReply(
        kPath, answerWith(Json::array({action("gotoEmbedUrl", pageData("https://library.test/p")),
                                       action("refreshSession"), action("resetSession"),
                                       action("logout")})));
    // An empty envelope makes the resetSession session creation fail, which produces the alert
    // checked below.
    standIn.setReply("/v7/session", Reply::envelope(Json::object()));
    std::atomic<bool> done{false};
    platform::runInBackground([&] {
        request();
        done = true;
    });
    ASSERT_TRUE(waitFor([&] { return done.load(); }));
    // Both restarts ran their start-up on the GUI thread and loaded the start page.
    ASSERT_TRUE(waitFor([&] { return shell.loads.size() == 3; }));
    test::drain();
    EXPECT_EQ(shell.loads.front(), QUrl("https://library.test/p"));
    EXPECT_EQ(shell.browserReloads, 2);
    EXPECT_EQ(shell.libraryReloads, 1);
    EXPECT_EQ(shell.userWindowCloses, 1);
    EXPECT_EQ(count("/v7/portal"), 2U);
    // The failed session creation's alert was shown, on the GUI thread, without blocking.
    EXPECT_FALSE(platform.dialogs.alerts().empty());
    EXPECT_EQ(shell.offGuiThread, 0);
}

TEST(ResponseActionData, DataAsUrl) {
    struct Case {
        std::optional<std::string> data;
        std::optional<QUrl> url;
    };
    // A URL comes back only from an object with a string id and a string url. A relative URL is
    // accepted, while a missing id, a numeric url or a bare address yield nothing.
    const std::vector<Case> cases{
        {std::nullopt, std::nullopt},
        {R"({"id":"libraries","url":"https://library.test/p?q=1"})",
         QUrl("https://library.test/p?q=1")},
        {R"({"id":"x","url":"/relative/page"})", QUrl("/relative/page")},
        {R"({"url":"https://library.test/p"})", std::nullopt},
        {R"({"id":"x"})", std::nullopt},
        {R"({"id":"x","url":42})", std::nullopt},
        {"https://library.test/p", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data.value_or("(none)"));
        ResponseAction action;
        action.data = c.data;
        EXPECT_EQ(action.dataAsUrl(), c.url);
    }
}

}  // namespace
}  // namespace orvane
