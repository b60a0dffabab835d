/*
 * Exercises Native::dispatch, which reads a message body from a page, finds a handler by the
 * method's namespace and name, and has answers evaluated in that page as a call of the request's
 * callback. Harness registers a few handlers through setMethod and trusts its fake page. send
 * clears the page's scripts, dispatches, checks that nothing was evaluated before the main queue
 * is drained, and returns the evaluated texts with times replaced by T. Later tests hold
 * BridgeCall copies and answer later, or answer from another thread, to show that answers are
 * queued in order and checked against the page's current origin.
 */
#include <cmath>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "bridge/BridgeTestSupport.h"
#include "webbridge/BrowserViewModel.h"
#include "bridge/FakeJsPage.h"
#include "bridge/LogCapture.h"
#include "webbridge/Native.h"
#include "bridge/NativeBase.h"
#include "bridge/WindowConfig.h"

namespace orvane {
namespace {

using test::FakeJsPage;
using Json = json::Json;

// The cases below expect a NaN anywhere in a body to be read as null, even as the callback, so
// console.log answers.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// An infinity anywhere in the body leaves the message unanswered, as the case with an infinite
// number expects.
const double kInfinity = std::numeric_limits<double>::infinity();

// A bridge with a trusted page and a few handlers of its own, standing in for the handlers of the
// namespaces that later work fills.
struct Harness {
    // The fake page's address is trusted first; without that, every send would return no answers
    // at all.
    Harness() {
        native.trustedOrigins().trust(page.url());
        native.setMethod(BridgeNamespace::client, "getSession", [](const BridgeCall& call) {
            call.answer(createResponse<std::string>(std::string("session"), 200, "ok"));
        });
        // Echoes its record; a record that does not decode stops it without an answer.
        native.setMethod(BridgeNamespace::browser, "echoWindow", [](const BridgeCall& call) {
            // Decodes the params text into a WindowConfig; keys it does not know are dropped, so
            // an "unknown" key is absent from the echo, and a value of the wrong type makes the
            // result empty.
            const auto config = jsonSerializeObject<WindowConfig>(call.params);
            if (!config) {
                return;
            }
            call.answer(createResponse<WindowConfig>(config, 200, "ok"));
        });
        native.setMethod(BridgeNamespace::designTools, "align", [](const BridgeCall& call) {
            call.answer(createResponse<std::string>(std::string(""), 200, "ok"));
        });
        // Answers three times to show how each answer is written: a response as its JSON, a raw
        // text passed as the callback's argument verbatim, and nothing as a bare call.
        native.setMethod(BridgeNamespace::application, "twice", [](const BridgeCall& call) {
            call.answer(createResponse<std::string>(std::string("first"), 200, "ok"));
            call.answer(std::nullopt, std::string("second"));
            call.answer(std::nullopt);
        });
        native.setMethod(BridgeNamespace::application, "notEncodable", [](const BridgeCall& call) {
            // A lone 0xFF byte is not valid UTF-8, so the response cannot be encoded; the page
            // still gets cb() with no argument.
            call.answer(createResponse<std::string>(std::string("\xff"), 200, "ok"));
        });
    }

    // The evaluated texts with the time replaced by T.
    std::vector<std::string> send(const Json& body) {
        // Taken before dispatch so every time in the answers must fall between this and the moment
        // they are read; withoutTimes reports that through inRange.
        const auto from = test::nowSeconds();
        // Only this dispatch's evaluations are returned, since one Harness serves many sends in a
        // row.
        page.scripts.clear();
        native.dispatch(&page, body, "libraries");
        // Answers are queued: none has reached the page when the handler has returned.
        EXPECT_TRUE(page.scripts.isEmpty());
        // Runs the queued answers, which are what put scripts on the page.
        test::drainMainQueue();
        bool inRange = false;
        // For example, an answer evaluated as cb({... "time":1700000000}) comes back as cb({...
        // "time":T}) when that time is in range.
        auto result = test::withoutTimes(page.scripts, from, test::nowSeconds(), &inRange);
        EXPECT_TRUE(inRange);
        return result;
    }

    Native native;
    FakeJsPage page;
};

// Expected answer for a method without a handler; per the cases, what is the whole method when the
// namespace is unknown, and only the name when it is known.
std::string unknown(const std::string& callback, const std::string& what) {
    return callback + R"(({"body":"The method )" + what +
           R"( does not exist","code":200,"message":"ok","traces":"","time":T}))";
}

// An empty expected list means the body was not taken as a request, or its handler chose not to
// answer.
TEST(NativeDispatch, MessageBodiesGiveExactAnswersOrSilence) {
    struct Case {
        const char* name;
        Json body;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"unknown namespace names the whole method",
         {{"method", "foo.bar"}, {"callback", "cb"}},
         {unknown("cb", "foo.bar")}},
        {"unknown name in a known namespace names the name",
         {{"method", "application.nope"}, {"callback", "cb"}},
         {unknown("cb", "nope")}},
        {"namespace alone is also the name",
         {{"method", "libraries"}, {"callback", "cb"}},
         {unknown("cb", "libraries")}},
        {"empty method", {{"method", ""}, {"callback", "cb"}}, {unknown("cb", "")}},
        {"three parts: first and last count",
         {{"method", "client.whatever.getSession"}, {"callback", "cb"}},
         {R"(cb({"body":"session","code":200,"message":"ok","traces":"","time":T}))"}},
        {"namespace compared with case",
         {{"method", "Libraries.addMedia"}, {"callback", "cb"}},
         {unknown("cb", "Libraries.addMedia")}},
        {"globals runs the design tools",
         {{"method", "globals.align"}, {"callback", "cb"}},
         {R"(cb({"body":"","code":200,"message":"ok","traces":"","time":T}))"}},
        {"unknown name under globals",
         {{"method", "globals.spin"}, {"callback", "cb"}},
         {unknown("cb", "spin")}},
        {"no callback answers console.log", {{"method", "x.y"}}, {unknown("console.log", "x.y")}},
        {"null callback answers console.log",
         {{"method", "x.y"}, {"callback", nullptr}},
         {unknown("console.log", "x.y")}},
        {"empty callback evaluates the bare answer",
         {{"method", "x.y"}, {"callback", ""}},
         {unknown("", "x.y")}},
        {"dotted callback is used verbatim",
         {{"method", "x.y"}, {"callback", "window.app.done"}},
         {unknown("window.app.done", "x.y")}},
        {"params as text is a request",
         {{"method", "x.y"}, {"params", "hello"}, {"callback", "cb"}},
         {unknown("cb", "x.y")}},
        {"params as object is no request", {{"method", "x.y"}, {"params", {{"a", 1}}}}, {}},
        {"params as number is no request", {{"method", "x.y"}, {"params", 1}}, {}},
        {"params as list is no request", {{"method", "x.y"}, {"params", Json::array()}}, {}},
        {"method as number is no request", {{"method", 3}}, {}},
        {"no method", {{"callback", "cb"}}, {}},
        {"body a bare text", Json("application.getZoom"), {}},
        {"body a number", Json(12), {}},
        {"body null", Json(nullptr), {}},
        {"body a list", Json::array({"x.y"}), {}},
        {"NaN deep inside becomes null",
         {{"method", "x.y"},
          {"callback", "cb"},
          {"extra", {{"a", Json::array({1, {{"b", kNaN}}})}}}},
         {unknown("cb", "x.y")}},
        {"NaN callback becomes null",
         {{"method", "x.y"}, {"callback", kNaN}},
         {unknown("console.log", "x.y")}},
        {"an infinite number anywhere",
         {{"method", "x.y"}, {"extra", Json::array({kInfinity})}},
         {}},
        {"decodable record is answered",
         {{"method", "browser.echoWindow"},
          {"params", R"({"id":"w","windowStyle":0,"unknown":1})"},
          {"callback", "cb"}},
         {R"(cb({"body":{"id":"w","windowStyle":0},"code":200,"message":"ok","traces":"","time":T}))"}},
        {"undecodable record is not answered",
         {{"method", "browser.echoWindow"}, {"params", R"({"windowStyle":"none"})"}},
         {}},
        {"record without params is not answered", {{"method", "browser.echoWindow"}}, {}},
        {"addMedia is never answered",
         {{"method", "libraries.addMedia"}, {"params", "{}"}, {"callback", "cb"}},
         {}},
        {"answers arrive in order",
         {{"method", "application.twice"}, {"callback", "cb"}},
         {R"(cb({"body":"first","code":200,"message":"ok","traces":"","time":T}))", "cb(second)",
          "cb()"}},
        {"an answer that cannot be written still calls back, without argument",
         {{"method", "application.notEncodable"}, {"callback", "cb"}},
         {"cb()"}},
    };
    // One harness for all cases; each send clears the page's scripts, so earlier cases do not leak
    // into later ones.
    Harness harness;
    for (const auto& c : cases) {
        EXPECT_EQ(harness.send(c.body), c.expected) << c.name;
    }
}

// A libraries method reaches the handler registered under the application namespace, with the
// params text passed through unchanged.
TEST(NativeDispatch, LibrariesApplyTemplateRunsWhateverApplicationRowIsInstalled) {
    Harness harness;
    std::string seenParams;
    harness.native.setMethod(
        BridgeNamespace::application, "applyTemplate", [&](const BridgeCall& call) {
            // Missing params would be recorded as empty text.
            seenParams = call.params.value_or("");
            call.answer(createResponse<std::string>(std::string(""), 200, "ok"));
        });
    const Json body{{"method", "libraries.applyTemplate"}, {"params", "{}"}, {"callback", "cb"}};
    EXPECT_EQ(harness.send(body),
              std::vector<std::string>{
                  R"(cb({"body":"","code":200,"message":"ok","traces":"","time":T}))"});
    EXPECT_EQ(seenParams, "{}");
}

// The harness registers no application handler by these names, so each is answered as unknown with
// the name alone.
TEST(NativeDispatch, ApplicationNamesWithoutARowAnswerUnknown) {
    Harness harness;
    for (const char* name : {"noSuchMethod", "GetName", "exportImages"}) {
        EXPECT_EQ(
            harness.send({{"method", std::string("application.") + name}, {"callback", "cb"}}),
            std::vector<std::string>{unknown("cb", name)})
            << name;
    }
}

// The handler runs within dispatch itself, so the fields can be checked without draining the
// queue; browserId is dispatch's third argument.
TEST(NativeDispatch, HandlersGetTheBrowserIdAndParams) {
    Harness harness;
    BridgeCall seen;
    // Copies the whole call, including the webview it will answer.
    harness.native.setMethod(BridgeNamespace::browser, "getWindow",
                             [&](const BridgeCall& call) { seen = call; });
    harness.native.dispatch(&harness.page,
                            {{"method", "browser.getWindow"}, {"params", "{}"}, {"callback", "f"}},
                            "user");
    EXPECT_EQ(seen.name, "getWindow");
    EXPECT_EQ(seen.browserId, "user");
    EXPECT_EQ(seen.params, "{}");
    EXPECT_EQ(seen.request.callback, "f");
    EXPECT_EQ(seen.webview.page(), &harness.page);
}

// Each case uses a fresh Harness, because it changes the service address and the page's URL.
TEST(NativeDispatch, UntrustedPagesGetNoAnswer) {
    struct Case {
        const char* name;
        const char* url;
        bool serviceOnLoopback;
        bool answered;
    };
    const std::vector<Case> cases{
        {"the trusted origin", "https://service.test/other/page?x=1", false, true},
        {"another origin reached by a link", "https://elsewhere.test/", false, false},
        {"a sibling host of the service's registrable domain", "https://account.service.test/",
         false, true},
        {"same host, other port: the same registrable domain", "https://service.test:8443/", false,
         true},
        {"a look-alike host", "https://service.test.evil.test/", false, false},
        {"plain http of the same host", "http://service.test/", false, false},
        {"a file", "file:///tmp/page.html", false, false},
        {"a data page", "data:text/html,<p>x</p>", false, false},
        {"loopback http while the service is remote", "http://127.0.0.1:8080/", false, false},
        {"loopback http while the service is loopback", "http://127.0.0.1:8080/", true, true},
    };
    for (const auto& c : cases) {
        Harness harness;
        if (c.serviceOnLoopback) {
            // With the service on loopback, the loopback start page is also trusted, which lets
            // the plain-http loopback page be answered.
            harness.native.trustedOrigins().setServiceAddress(QUrl("http://127.0.0.1:8080/v7"));
            harness.native.trustedOrigins().trust(QUrl("http://127.0.0.1:8080/start"));
        } else {
            harness.native.trustedOrigins().setServiceAddress(QUrl("https://service.test/v7"));
        }
        // The page's URL at dispatch time decides trust, not the URL trusted in the constructor.
        harness.page.setUrl(QUrl(c.url));
        const auto answers = harness.send({{"method", "x.y"}, {"callback", "cb"}});
        // A trusted page gets exactly one evaluation, the unknown-method answer; an untrusted one
        // gets none.
        EXPECT_EQ(answers.size(), c.answered ? 1u : 0u) << c.name;
    }
}

// Answers given after dispatch go only to the page that asked, and only while it still shows a
// trusted origin.
TEST(NativeDispatch, AnswerGoesOnlyToTheDocumentThatAsked) {
    Harness harness;
    std::vector<BridgeCall> held;
    harness.native.setMethod(BridgeNamespace::application, "later",
                             [&](const BridgeCall& call) { held.push_back(call); });
    // Two held calls from the same page, answered under different URLs below.
    harness.native.dispatch(&harness.page, {{"method", "application.later"}, {"callback", "cb"}},
                            "libraries");
    harness.native.dispatch(&harness.page, {{"method", "application.later"}, {"callback", "cb"}},
                            "libraries");
    ASSERT_EQ(held.size(), 2u);

    // Same origin, another path: still the page that asked.
    harness.page.setUrl(QUrl("https://service.test/library/next"));
    held[0].answer(std::nullopt, std::string("1"));
    test::drainMainQueue();
    EXPECT_EQ(harness.page.scripts, QStringList{"cb(1)"});

    // The page now shows another origin: the answer is dropped.
    harness.page.setUrl(QUrl("https://elsewhere.test/"));
    held[1].answer(std::nullopt, std::string("2"));
    test::drainMainQueue();
    EXPECT_EQ(harness.page.scripts, QStringList{"cb(1)"});

    // A page that is gone gets nothing, and nothing breaks.
    auto page = std::make_unique<FakeJsPage>();
    // Registered again so the handler keeps collecting into held for a second page.
    harness.native.setMethod(BridgeNamespace::application, "later",
                             [&](const BridgeCall& call) { held.push_back(call); });
    // No callback is given, so this answer would be evaluated as console.log on the page that is
    // then destroyed.
    harness.native.dispatch(page.get(), {{"method", "application.later"}}, "libraries");
    ASSERT_EQ(held.size(), 3u);
    held[2].answer(std::nullopt, std::string("3"));
    // The page goes while its answer is still queued; draining must then skip it.
    page.reset();
    test::drainMainQueue();
}

// Answers given on a worker thread are queued and evaluated on the main thread in the order they
// were given.
TEST(NativeDispatch, AnswersFromAnotherThreadArriveOnTheMainThreadInOrder) {
    Harness harness;
    BridgeCall held;
    harness.native.setMethod(BridgeNamespace::libraries, "addSlide",
                             [&](const BridgeCall& call) { held = call; });
    harness.native.dispatch(&harness.page, {{"method", "libraries.addSlide"}, {"callback", "cb"}},
                            "libraries");
    // Joined before draining so all five answers are queued when the main queue runs.
    std::jthread worker([&] {
        for (int i = 0; i < 5; ++i) {
            held.answer(std::nullopt, std::to_string(i));
        }
    });
    worker.join();
    test::drainMainQueue();
    // For example, the third answer, given with i = 2, arrives as cb(2) in third place.
    EXPECT_EQ(harness.page.scripts, (QStringList{"cb(0)", "cb(1)", "cb(2)", "cb(3)", "cb(4)"}));
}

// notify evaluates a bare call of the event name with its record, with no callback; records that
// cannot be written are dropped.
TEST(NativeDispatch, DownloadEventsAreBareRecordsAndUnwritableOnesAreDropped) {
    Harness harness;
    BridgeCall held;
    harness.native.setMethod(BridgeNamespace::client, "download",
                             [&](const BridgeCall& call) { held = call; });
    harness.native.dispatch(&harness.page, {{"method", "client.download"}}, "libraries");
    held.notify("onProgress", json::OrderedJson{{"id", "a"}, {"progress", 0.5}});
    // A NaN in a notified record drops the event rather than turning into null.
    held.notify("onProgress", json::OrderedJson{{"progress", kNaN}});
    // Invalid UTF-8 in the record also drops the event.
    held.notify("onDone", json::OrderedJson{{"path", "\xff"}});
    test::drainMainQueue();
    EXPECT_EQ(harness.page.scripts, QStringList{R"(onProgress({"id":"a","progress":0.5}))"});
}

// Six log lines come from five sends: one each for an object as params, a record that does not
// decode and a response that cannot be encoded, two for failed evaluations, and one for the
// untrusted page.
TEST(NativeDispatch, FailuresAreLoggedWithTheirFixedOrigins) {
    test::LogCapture log;
    Harness harness;
    // The fake page reports this failure for its evaluations, so each answer that reaches it adds
    // a log line.
    harness.page.failure = "ReferenceError: cb is not defined";
    harness.send({{"method", "x.y"}, {"params", {{"a", 1}}}});
    harness.send({{"method", "browser.echoWindow"}, {"params", "{\"left\":\"10\"}"}});
    // No callback here, so the bare answer to console.log is what fails in the page and gives the
    // fourth line.
    harness.send({{"method", "application.notEncodable"}});
    harness.send({{"method", "x.y"}, {"callback", "cb"}});
    harness.page.setUrl(QUrl("https://elsewhere.test/p?secret=1"));
    harness.send({{"method", "x.y"}});
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0],
              R"(ERROR Native+Base.getRequest(config:of:):449 - {"method":"x.y","params":{"a":1}})"
              R"( fail to encode request: expected a text for "params" but found object)");
    EXPECT_EQ(lines[1],
              R"(ERROR Native+Base.jsonSerializeObject(config:of:):459 - {"left":"10"} fail to )"
              R"(encode request: Value of the wrong type or out of range for key "left" )"
              R"((found string).)");
    EXPECT_EQ(lines[2].rfind("ERROR Native+Base.createResponse(body:code:message:traces:of:):375"
                             " - fail to encode response: ",
                             0),
              0u)
        << lines[2];
    // The failed answer still called back, and that evaluation failed in the page.
    EXPECT_EQ(lines[3],
              "ERROR Native.evaluateJavaScript(webview:method:message:):16 - "
              "ReferenceError: cb is not defined");
    // The answer to x.y with callback cb fails the same way and logs the same text.
    EXPECT_EQ(lines[4], lines[3]);
    EXPECT_NE(lines[5].find("refuse message of untrusted page https://elsewhere.test/p"),
              std::string::npos)
        << lines[5];
    // The query of the untrusted page's address is left out of the log.
    EXPECT_EQ(lines[5].find("secret"), std::string::npos);
}

}  // namespace
}  // namespace orvane
