/*
 * Sends "application.*" requests through Native from a FakeJsPage on a TestPlatform. It checks the
 * host scripts that run, the single callback script the page receives and the number of alerts
 * shown. Each row gets a fresh platform with the chosen host, both hosts installed and answers
 * queued for the platform's script runner. The page's origin is trusted before dispatch. After
 * dispatch the main queue is drained so queued answers reach the page. The time in each answer is
 * replaced by T and checked to fall between the seconds read before and after. A second test
 * matches the screen rect against the primary screen's geometry.
 */
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include "bridge/BridgeTestSupport.h"
#include "bridge/FakeJsPage.h"
#include "bridge/Native.h"
#include "host/ApplicationKind.h"
#include "support/TestPlatform.h"

namespace orvane {
namespace {

using Value = platform::ScriptValue;

// hostAnswers are returned in order by the platform's script runner. scripts are the host scripts
// expected, in order. An empty answer means the page must receive no callback at all.
struct Row {
    const char* name;
    const char* method;
    std::optional<std::string> params;
    ApplicationKind host;
    std::vector<Value> hostAnswers;
    std::vector<std::string> scripts;
    std::optional<std::string> answer;  // time replaced by T; none: no answer at all
    std::size_t alerts = 0;
};

// For PowerPoint, a queued list of 10, 20, 810, 620 comes back as x 10, y 20, width 810, height
// 620. The last two values are passed on as they are, not taken as differences.
const std::string kPowerPointBounds =
    "tell application \"Microsoft PowerPoint\"\nset active_bounds to bounds of active "
    "window\nreturn active_bounds\nend tell";

// With no host, getWindowRect answers a zero rect and setWindowRect runs nothing, yet both report
// success. An extra key in params is ignored. If height or params is missing, no answer comes at
// all. getType with no host reports PowerPoint. checkChoicedApplicationKind ignores params that
// are not JSON.
TEST(HostInformation, HandlerTable) {
    const auto bounds = Value::list({Value::integer(10), Value::integer(20), Value::integer(810),
                                     Value::integer(620)});
    const std::vector<Row> rows{
        {"window rect from PowerPoint", "application.getWindowRect", std::nullopt,
         ApplicationKind::powerPoint, {bounds}, {kPowerPointBounds},
         R"({"body":{"x":10.0,"y":20.0,"width":810.0,"height":620.0},"code":200,"message":"ok","traces":"","time":T})"},
        {"window rect with no host", "application.getWindowRect", std::nullopt,
         ApplicationKind::none, {}, {},
         R"({"body":{"x":0.0,"y":0.0,"width":0.0,"height":0.0},"code":200,"message":"ok","traces":"","time":T})"},
        {"set window rect on Keynote", "application.setWindowRect",
         R"({"x":1,"y":2.5,"width":3,"height":4,"extra":true})", ApplicationKind::keynote, {},
         {"tell application \"Keynote\"\nset bounds of front window to {1.0, 2.5, 3.0, 4.0}\nend "
          "tell"},
         R"({"code":200,"message":"set window rect success!","traces":"","time":T})"},
        {"set window rect with no host touches nothing", "application.setWindowRect",
         R"({"x":1,"y":2,"width":3,"height":4})", ApplicationKind::none, {}, {},
         R"({"code":200,"message":"set window rect success!","traces":"","time":T})"},
        {"set window rect without height", "application.setWindowRect",
         R"({"x":1,"y":2,"width":3})", ApplicationKind::powerPoint, {}, {}, std::nullopt},
        {"set window rect without params", "application.setWindowRect", std::nullopt,
         ApplicationKind::powerPoint, {}, {}, std::nullopt},
        {"name with no host", "application.getName", std::nullopt, ApplicationKind::none, {}, {},
         R"({"body":{"HostName":"None"},"code":200,"message":"ok","traces":"","time":T})"},
        {"version with no host", "application.getVersion", std::nullopt, ApplicationKind::none,
         {}, {}, R"({"body":{"Version":""},"code":200,"message":"ok","traces":"","time":T})"},
        {"type with no host", "application.getType", std::nullopt, ApplicationKind::none, {}, {},
         R"({"body":{"HostType":"PowerPoint"},"code":200,"message":"ok","traces":"","time":T})"},
        {"type of Keynote", "application.getType", std::nullopt, ApplicationKind::keynote, {}, {},
         R"({"body":{"HostType":"Keynote"},"code":200,"message":"ok","traces":"","time":T})"},
        {"name of PowerPoint", "application.getName", std::nullopt, ApplicationKind::powerPoint,
         {Value::text("Microsoft PowerPoint")},
         {"tell application \"Microsoft PowerPoint\"\nreturn name\nend tell"},
         R"({"body":{"HostName":"Microsoft PowerPoint"},"code":200,"message":"ok","traces":"","time":T})"},
        {"PowerPoint chosen and installed is supported", "application.checkChoicedApplicationKind",
         "not json", ApplicationKind::powerPoint, {}, {},
         R"({"body":{"IsSupport":true},"code":200,"message":"ok","traces":"","time":T})"},
        {"Keynote chosen is not supported, after an alert",
         "application.checkChoicedApplicationKind", std::nullopt, ApplicationKind::keynote, {}, {},
         R"({"body":{"IsSupport":false},"code":200,"message":"ok","traces":"","time":T})", 1},
    };
    // Each row builds its own platform, Native and page, so executed scripts, alerts and page
    // scripts do not carry over between rows.
    for (const auto& row : rows) {
        test::TestPlatform platform;
        platform.chooseHost(std::string(rawValue(row.host)));
        // The platform's chosen host and the process-wide current kind are both set, because
        // handlers may read either one.
        setCurrentApplicationKind(row.host);
        platform.installPowerPoint();
        // With both hosts installed, the result of the support check depends only on the chosen
        // kind.
        platform.installKeynote();
        for (const auto& answer : row.hostAnswers) {
            platform.scripts.answer(answer);
        }
        Native native;
        test::FakeJsPage page;
        native.trustedOrigins().trust(page.url());

        json::Json body{{"method", row.method}, {"callback", "cb"}};
        if (row.params) {
            // params are sent as a JSON string holding the text, not as a nested object, just as a
            // page sends them.
            body["params"] = *row.params;
        }
        // The time range starts before dispatch and ends after draining, so any whole second
        // stamped in between is within it.
        const auto from = test::nowSeconds();
        native.dispatch(&page, body, "libraries");
        // Answers are queued for the main thread, so page.scripts stays empty until the queue is
        // drained.
        test::drainMainQueue();
        bool inRange = false;
        const auto answers = test::withoutTimes(page.scripts, from, test::nowSeconds(), &inRange);

        // Host scripts are compared for every row, including rows that expect no answer.
        EXPECT_EQ(platform.scripts.executed(), row.scripts) << row.name;
        if (row.answer) {
            ASSERT_EQ(answers.size(), 1u) << row.name;
            // The answer must be exactly one call of the request's callback, "cb", with the
            // response JSON as its argument.
            EXPECT_EQ(answers[0], "cb(" + *row.answer + ")") << row.name;
            EXPECT_TRUE(inRange) << row.name;
        } else {
            EXPECT_TRUE(answers.empty()) << row.name;
        }
        EXPECT_EQ(platform.dialogs.alerts().size(), row.alerts) << row.name;
    }
    // The current kind is process-wide and outlives the loop, so it is set back to PowerPoint for
    // the tests that follow.
    setCurrentApplicationKind(ApplicationKind::powerPoint);
}

// There is no callback, so the answer goes to console.log. The rect is searched for as a substring
// because the time in the answer varies; each integer coordinate is written as a double, for
// example 1920 as 1920.0.
TEST(HostInformation, ScreenRectIsThePrimaryScreenFrame) {
    test::TestPlatform platform;
    Native native;
    test::FakeJsPage page;
    native.trustedOrigins().trust(page.url());
    native.dispatch(&page, json::Json{{"method", "application.getScreenRect"}}, "libraries");
    test::drainMainQueue();
    ASSERT_EQ(page.scripts.size(), 1);
    const QRect frame = QGuiApplication::primaryScreen()->geometry();
    const std::string expected = "\"body\":{\"x\":" + std::to_string(frame.x()) +
                                 ".0,\"y\":" + std::to_string(frame.y()) +
                                 ".0,\"width\":" + std::to_string(frame.width()) +
                                 ".0,\"height\":" + std::to_string(frame.height()) + ".0}";
    EXPECT_NE(page.scripts[0].toStdString().find(expected), std::string::npos)
        << page.scripts[0].toStdString();
    EXPECT_TRUE(page.scripts[0].startsWith("console.log("));
}

}  // namespace
}  // namespace orvane
