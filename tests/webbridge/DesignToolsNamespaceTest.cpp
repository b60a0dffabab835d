/*
 * Tests the designTools bridge namespace, which also answers under the name globals, by
 * dispatching requests from a trusted fake page and checking what ran and what the page heard. The
 * expected scripts come from calling the PowerPoint operations directly under a PowerPoint test
 * platform, so each row pins down which operation the handler chose and with which arguments. send
 * builds a fresh platform, bridge, page and log capture for every request, drains the main queue,
 * then collects executed scripts, answers with times replaced by T, alerts and log lines. The
 * table test runs every Row through send, and the later tests use the held-alert helpers to check
 * timing and memory while an alert is up.
 */
#include <algorithm>
#include <functional>
#include <tuple>

#include <gtest/gtest.h>

#include "bridge/BridgeTestSupport.h"
#include "bridge/FakeJsPage.h"
#include "bridge/LogCapture.h"
#include "host/ApplicationKind.h"
#include "host/PowerPoint.h"
#include "host/PowerPointGoldens.h"
#include "platform/Dialogs.h"
#include "support/TestPlatform.h"
#include "webbridge/HeldAlert.h"
#include "webbridge/Native.h"
#include "webbridge/WaitingFlood.h"

namespace orvane {
namespace {

using test::joined;

// The answer a handled request gets, with its time written as T; each test checks separately that
// the real time fell inside the span of the call.
const std::string kHandled = R"({"body":"","code":200,"message":"ok","traces":"","time":T})";

// The dispatcher's answer for a name with no handler: code and message still say 200 and "ok", and
// only the body names the method, without its namespace, so "designTools.spin" yields "The method
// spin does not exist".
std::string doesNotExist(const std::string& what) {
    return R"({"body":"The method )" + what +
           R"( does not exist","code":200,"message":"ok","traces":"","time":T})";
}

// The PowerPoint operation called directly: a row then shows which operation the handler ran and
// with what arguments. The host's own tests hold these texts.
std::string scriptOf(const std::function<void()>& operation) {
    // A platform of its own, so only the scripts this operation runs are recorded and nothing
    // leaks into the table's expectations.
    test::PowerPointPlatform platform;
    // Makes PowerPoint the current kind while the operation runs, so its script is the one
    // PowerPoint would get.
    test::ScopedCurrentKind current(ApplicationKind::powerPoint);
    operation();
    const auto scripts = platform.scripts.executed();
    // Each direct operation must run exactly one script; if it runs none, the empty string
    // returned below makes the row fail instead of reading an empty vector.
    EXPECT_EQ(scripts.size(), 1u);
    return scripts.empty() ? std::string() : scripts.front();
}

// The opening of rotate and flip with the first prefix the test platform draws.
std::vector<std::string> rotateOrFlipOpening() {
    // Rotate and flip share this opening: the tell line, then the selection head from the test
    // support, built here with the condition "> 0".
    std::vector<std::string> lines{"tell application \"Microsoft PowerPoint\""};
    test::append(lines, test::designSelectionHead("> 0"));
    return lines;
}

// The degrees go into the script as text, so rotateScript("-90") produces "+ -90)", adding to each
// selected shape's own rotation.
std::string rotateScript(const std::string& degrees) {
    auto lines = rotateOrFlipOpening();
    test::append(
        lines, {
                   "  repeat with i from 1 to selected_shapes_count",
                   "    set item_shape to shape i of selected_shapes",
                   "    set rotation of item_shape to ((rotation of item_shape) + " + degrees + ")",
                   "  end repeat",
                   "end tell",
               });
    return joined(lines);
}

// One request of the table and everything expected of it; fields after answer keep their defaults
// in most rows.
struct Row {
    const char* name;
    const char* method;
    // Sent as a string under "params" when present; without it the body has no params key at all.
    std::optional<std::string> params;
    // Scripts expected to run, in order; empty when the handler runs nothing.
    std::vector<std::string> scripts;
    std::optional<std::string> answer;  // time replaced by T; none: no answer at all
    std::size_t paramsLogLines = 0;     // lines of the params decoder
    ApplicationKind host = ApplicationKind::powerPoint;
    // Only used with the PowerPoint host; false leaves PowerPoint uninstalled on the test
    // platform.
    bool powerPointInstalled = true;
    // Alerts expected to come up on the platform's dialogs.
    std::size_t alerts = 0;
};

// What one dispatch produced, gathered by send after the main queue has drained.
struct Outcome {
    std::vector<std::string> scripts;
    std::vector<std::string> answers;
    // Set by withoutTimes: true when every time it replaced lay between the moments taken before
    // and after the dispatch.
    bool timesInRange = false;
    std::size_t alerts = 0;
    std::vector<std::string> logLines;
};

// Each call sets up its own platform, bridge, page and log capture, so no row sees another row's
// scripts, alerts or log lines.
Outcome send(ApplicationKind host, bool powerPointInstalled, const json::Json& body) {
    test::TestPlatform platform;
    // The host is chosen by its raw value, the same way the held-alert helpers choose it.
    platform.chooseHost(std::string(rawValue(host)));
    test::ScopedCurrentKind current(host);
    if (powerPointInstalled) {
        platform.installPowerPoint();
    }
    Native native;
    test::FakeJsPage page;
    // The page's origin is trusted before dispatch, as in the held-alert helpers, so the request
    // arrives from a trusted page.
    native.trustedOrigins().trust(page.url());
    test::LogCapture log;

    Outcome outcome;
    // Taken before dispatch so the answer's time can be checked to lie between this and the moment
    // after draining.
    const auto from = test::nowSeconds();
    native.dispatch(&page, body, "libraries");
    // The page is answered later, on the main queue, never from inside the handler.
    EXPECT_TRUE(page.scripts.isEmpty());
    // Delivers the deferred answer and anything else queued, such as an alert, before the results
    // are read.
    test::drainMainQueue();
    outcome.answers =
        test::withoutTimes(page.scripts, from, test::nowSeconds(), &outcome.timesInRange);
    // Read after draining, so scripts queued on the main queue count too.
    outcome.scripts = platform.scripts.executed();
    outcome.alerts = platform.dialogs.alerts().size();
    outcome.logLines = log.lines();
    return outcome;
}

TEST(DesignToolsNamespace, EachMethodRunsItsPowerPointOperationAndAnswersExactly) {
    // The shared PowerPoint object whose operations give the expected scripts.
    const auto& ppt = PowerPoint::shared();
    // Flip has no direct operation in this test, so its expected script is written out on the
    // shared rotate-and-flip opening.
    const std::string flipVertical = [] {
        auto lines = rotateOrFlipOpening();
        test::append(lines, {"  flip selected_shapes direction flip vertical", "end tell"});
        return joined(lines);
    }();
    // Computed once because two rows, under designTools and under globals, expect the same script.
    const std::string alignCenters = scriptOf([&] { ppt.align(AlignMode::center, true); });
    const std::string bringToFront = scriptOf([&] { ppt.zOrder(ZOrderMode::msoBringToFront); });

    const std::vector<Row> rows{
        {"align relative to the slide",
         "designTools.align",
         R"({"alignmentCmd":"align centers","relativeTo":true})",
         {alignCenters},
         kHandled},
        {"globals is another name of designTools",
         "globals.align",
         R"({"alignmentCmd":"align centers","relativeTo":true})",
         {alignCenters},
         kHandled},
        {"distribute relative to the shapes",
         "designTools.distribute",
         R"({"distributeCmd":"distribute vertically","relativeTo":false})",
         {scriptOf([&] { ppt.distribute(DistributeMode::vertically, false); })},
         kHandled},
        {"dock below",
         "designTools.dockShape",
         R"({"dockShapeOrientation":{"top":{}}})",
         {scriptOf([&] { ppt.dockShape(DockMode::top); })},
         kHandled},
        {"dock with one more member that is no case",
         "designTools.dockShape",
         R"({"dockShapeOrientation":{"left":{},"middle":1}})",
         {scriptOf([&] { ppt.dockShape(DockMode::left); })},
         kHandled},
        {"margins: only those given",
         "designTools.setMargins",
         R"({"left":12.5,"bottom":null})",
         {scriptOf([&] {
             // "bottom":null counts as not given, so only left is set and the other three margins
             // stay empty.
             ppt.setMargins({12.5, std::nullopt, std::nullopt, std::nullopt});
         })},
         kHandled},
        {"margins: none given",
         "designTools.setMargins",
         "{}",
         {scriptOf([&] { ppt.setMargins({}); })},
         kHandled},
        // Resizing from a page never locks the aspect ratio.
        {"resize to the same size",
         "designTools.resize",
         R"({"resizeShapeMode":"size"})",
         {scriptOf([&] { ppt.resizeSameSize(PowerPointResizeMode::size, false); })},
         kHandled},
        {"resize to the same left edge",
         "designTools.resize",
         R"({"resizeShapeMode":"left"})",
         {scriptOf([&] { ppt.resizeSameEdge(PowerPointResizeMode::left, false); })},
         kHandled},
        {"resize by exchanging swaps position and size",
         "designTools.resize",
         R"({"resizeShapeMode":"exchange"})",
         {scriptOf([&] { ppt.exchange(ExchangeMode::exchangePositionAndSize, false); })},
         kHandled},
        {"exchange sizes",
         "designTools.exchange",
         R"({"exchangeKind":"exchangeSize"})",
         {scriptOf([&] { ppt.exchange(ExchangeMode::exchangeSize, false); })},
         kHandled},
        {"flip vertically",
         "designTools.flip",
         R"({"msoFlipCmd":"flip vertical"})",
         {flipVertical},
         kHandled},
        {"rotate by any integer",
         "designTools.rotate",
         R"({"rotation":45})",
         {rotateScript("45")},
         kHandled},
        {"rotate left under globals",
         "globals.rotate",
         R"({"rotation":-90})",
         {rotateScript("-90")},
         kHandled},
        {"group", "designTools.group", std::nullopt, {scriptOf([&] { ppt.group(); })}, kHandled},
        {"ungroup",
         "designTools.ungroup",
         std::nullopt,
         {scriptOf([&] { ppt.ungroup(); })},
         kHandled},
        {"stacking order",
         "designTools.zOrder",
         R"({"zOrderMode":"bring shape to front"})",
         {bringToFront},
         kHandled},
        {"stacking order: group shapes is a raw value",
         "designTools.zOrder",
         R"({"zOrderMode":"group shapes"})",
         {scriptOf([&] { ppt.zOrder(ZOrderMode::groupShapes); })},
         kHandled},
        {"show or hide",
         "designTools.showOrHideShapes",
         std::nullopt,
         {scriptOf([&] { ppt.showOrHideShapes(); })},
         kHandled},
        {"auto size without word wrap",
         "designTools.shapeAutoSize",
         R"({"msoAutoSizeType":"auto size unset"})",
         {scriptOf([&] {
             // "auto size unset" maps to msoAutoSizeMixed, with word wrap left alone.
             ppt.shapeAutoSize({MsoAutoSize::msoAutoSizeMixed, std::nullopt});
         })},
         kHandled},
        {"auto size: word wrap only",
         "designTools.shapeAutoSize",
         R"({"wordWrap":false})",
         {scriptOf([&] {
             // Word wrap alone is given; the auto size type stays empty.
             ppt.shapeAutoSize({std::nullopt, false});
         })},
         kHandled},
        {"clear text",
         "designTools.clearText",
         std::nullopt,
         {scriptOf([&] { ppt.clearText(); })},
         kHandled},

        // Handlers without a record never read the params.
        {"clear text with params that are not JSON",
         "designTools.clearText",
         "not json",
         {scriptOf([&] { ppt.clearText(); })},
         kHandled},
        {"group with params of no record",
         "globals.group",
         R"({"anything":1})",
         {scriptOf([&] { ppt.group(); })},
         kHandled},

        // A record that does not decode: nothing runs and the page is not answered.
        {"case name in place of the raw value",
         "designTools.zOrder",
         R"({"zOrderMode":"msoBringToFront"})",
         {},
         std::nullopt,
         1},
        {"raw value in other capitals",
         "designTools.align",
         R"({"alignmentCmd":"Align Centers","relativeTo":true})",
         {},
         std::nullopt,
         1},
        {"required flag missing",
         "designTools.align",
         R"({"alignmentCmd":"align centers"})",
         {},
         std::nullopt,
         1},
        {"two dock cases",
         "designTools.dockShape",
         R"({"dockShapeOrientation":{"left":{},"right":{}}})",
         {},
         std::nullopt,
         1},
        {"dock case as text",
         "designTools.dockShape",
         R"({"dockShapeOrientation":"left"})",
         {},
         std::nullopt,
         1},
        {"fractional rotation", "globals.rotate", R"({"rotation":4.5})", {}, std::nullopt, 1},
        {"unknown resize kind",
         "designTools.resize",
         R"({"resizeShapeMode":"depth"})",
         {},
         std::nullopt,
         1},
        {"exchange kind of the wrong type",
         "designTools.exchange",
         R"({"exchangeKind":2})",
         {},
         std::nullopt,
         1},
        {"margin as text", "designTools.setMargins", R"({"left":"12"})", {}, std::nullopt, 1},
        {"params that are not JSON", "designTools.flip", "flip", {}, std::nullopt, 1},
        {"no params at all", "designTools.rotate", std::nullopt, {}, std::nullopt, 0},

        // Without PowerPoint ready: only rotate, flip and dockShape check, and show their alert
        // before the answer; the runner declines the others' scripts. Every page hears "ok".
        {"align with no host chosen",
         "designTools.align",
         R"({"alignmentCmd":"align lefts","relativeTo":false})",
         {},
         kHandled,
         0,
         ApplicationKind::none},
        {"rotate with no host chosen",
         "designTools.rotate",
         R"({"rotation":90})",
         {},
         kHandled,
         0,
         ApplicationKind::none,
         true,
         1},
        {"flip with Keynote chosen",
         "designTools.flip",
         R"({"msoFlipCmd":"flip horizontal"})",
         {},
         kHandled,
         0,
         ApplicationKind::keynote,
         true,
         1},
        {"dock with PowerPoint not installed",
         "globals.dockShape",
         R"({"dockShapeOrientation":{"bottom":{}}})",
         {},
         kHandled,
         0,
         ApplicationKind::powerPoint,
         false,
         1},
        {"exchange with PowerPoint not installed",
         "designTools.exchange",
         R"({"exchangeKind":"exchangePosition"})",
         {},
         kHandled,
         0,
         ApplicationKind::powerPoint,
         false},
        // The handlers address PowerPoint whichever host is chosen.
        {"resize with Keynote chosen still goes to PowerPoint",
         "designTools.resize",
         R"({"resizeShapeMode":"width"})",
         {scriptOf([&] { ppt.resizeSameSize(PowerPointResizeMode::width, false); })},
         kHandled,
         0,
         ApplicationKind::keynote},

        // Names without a handler are answered by the dispatcher.
        {"unknown name", "designTools.spin", std::nullopt, {}, doesNotExist("spin")},
        {"names compare exactly",
         "globals.Rotate",
         R"({"rotation":90})",
         {},
         doesNotExist("Rotate")},
        {"an operation that is no method",
         "designTools.resizeSameSize",
         R"({"resizeShapeMode":"size"})",
         {},
         doesNotExist("resizeSameSize")},
    };

    // Every row is sent with its own fresh setup; failures carry the row's name.
    for (const auto& row : rows) {
        // The callback is always "cb", so an answer appears on the page as cb(...).
        json::Json body{{"method", row.method}, {"callback", "cb"}};
        // Rows without params send a body with no params key, which is why "no params at all" logs
        // nothing.
        if (row.params) {
            body["params"] = *row.params;
        }
        const auto outcome = send(row.host, row.powerPointInstalled, body);

        EXPECT_EQ(outcome.scripts, row.scripts) << row.name;
        if (row.answer) {
            // ASSERT ends the test here, since the next line indexes the first answer.
            ASSERT_EQ(outcome.answers.size(), 1u) << row.name;
            EXPECT_EQ(outcome.answers[0], "cb(" + *row.answer + ")") << row.name;
            EXPECT_TRUE(outcome.timesInRange) << row.name;
        } else {
            // Rows whose params do not decode must leave the page unanswered.
            EXPECT_TRUE(outcome.answers.empty()) << row.name;
        }
        EXPECT_EQ(outcome.alerts, row.alerts) << row.name;
        // Counts the log lines that name this row's params with the decoder's failure text; rows
        // without params always count zero.
        const auto paramsLines =
            std::count_if(outcome.logLines.begin(), outcome.logLines.end(), [&](const auto& line) {
                return row.params && line.find(" - " + *row.params + " fail to encode request: ") !=
                                         std::string::npos;
            });
        EXPECT_EQ(static_cast<std::size_t>(paramsLines), row.paramsLogLines) << row.name;
    }
}

// The three operations that check PowerPoint first answer the page once the user has answered
// the check's alert, never while it is up; whatever the answer, nothing runs and the page hears
// that the request was handled.
TEST(DesignToolsNamespace, CheckedOperationsAnswerAfterTheUserAnsweredTheAlert) {
    using enum ApplicationKind;
    // The three operations that check PowerPoint before running, each sent once with the callback
    // cb.
    const json::Json rotate{
        {"method", "designTools.rotate"}, {"params", R"({"rotation":90})"}, {"callback", "cb"}};
    const json::Json flip{{"method", "globals.flip"},
                          {"params", R"({"msoFlipCmd":"flip horizontal"})"},
                          {"callback", "cb"}};
    const json::Json dock{{"method", "designTools.dockShape"},
                          {"params", R"({"dockShapeOrientation":{"bottom":{}}})"},
                          {"callback", "cb"}};
    // Name, request and the button to answer with; nullopt closes the alert without a button.
    const std::vector<std::tuple<const char*, test::HeldAlertRequest, std::optional<int>>> cases{
        {"rotate, no host: settings", {rotate, none}, 1},
        {"rotate, no host: cancel", {rotate, none}, 2},
        {"flip, Keynote chosen: settings", {flip, keynote}, 1},
        {"flip, Keynote chosen: closed", {flip, keynote}, std::nullopt},
        {"dock, PowerPoint missing: settings", {dock, powerPoint, false}, 1},
        {"dock, PowerPoint missing: store", {dock, powerPoint, false}, 2},
        {"dock, PowerPoint missing: cancel", {dock, powerPoint, false}, 3},
    };
    for (const auto& [name, request, button] : cases) {
        SCOPED_TRACE(name);
        // Sends the request with alerts held, records what the page heard while the alert was up,
        // answers with the button and drains the queue.
        const auto outcome = test::sendAndAnswer(request, button);
        EXPECT_EQ(outcome.alerts, 1u);
        // Nothing may reach the page until the user has answered the alert.
        EXPECT_EQ(outcome.heardWhileUp, 0u);
        EXPECT_EQ(outcome.answers, std::vector<std::string>{"cb(" + kHandled + ")"});
        // Whichever button is used, no script is even compiled.
        EXPECT_TRUE(outcome.scriptsCompiled.empty());
    }
}

// The same operations waiting for the alert keep where their answer goes, not their params: a
// flood of them with a mebibyte of params each holds a few bytes for each, and every one is
// answered once the user has answered.
TEST(DesignToolsNamespace, CheckedOperationsWaitingForTheAlertKeepNothingOfTheirParams) {
    using enum ApplicationKind;
    // Sixteen copies, each padded with one mebibyte of params.
    constexpr std::size_t kCount = 16;
    constexpr std::size_t kPadding = std::size_t{1} << 20;
    struct Case {
        const char* name;
        const char* method;
        json::Json record;
    };
    const std::vector<Case> cases{
        {"rotate", "designTools.rotate", {{"rotation", 90}}},
        {"flip", "globals.flip", {{"msoFlipCmd", "flip horizontal"}}},
        {"dock",
         "designTools.dockShape",
         {{"dockShapeOrientation", {{"bottom", json::Json::object()}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const json::Json body{
            {"method", c.method}, {"params", c.record.dump()}, {"callback", "cb"}};
        // The flood is sent with no host chosen, so each operation's check brings up its alert.
        const auto outcome = test::floodWhileAlertIsUp({body, none}, c.record, kCount, kPadding, 2);
        EXPECT_EQ(outcome.alerts, 2u);
        EXPECT_EQ(outcome.heardWhileUp, 0u);
        // 16 copies times 1 MiB divided by 16 is 1 MiB, so all the waiting copies together must
        // keep less than the params of a single one.
        EXPECT_LT(outcome.keptWhileUp, static_cast<std::ptrdiff_t>(kCount * kPadding / 16));
        // Seventeen answers, all "handled": the first request plus each of the sixteen copies.
        EXPECT_EQ(outcome.answers, std::vector<std::string>(kCount + 1, "cb(" + kHandled + ")"));
    }
}

// Waiting operations keep where their answer goes, and what they keep together is bounded too:
// copies whose callbacks would take one alert's callers past its bytes are answered at once, as
// if the alert had been cancelled, and every page function's name of ordinary length waits.
TEST(DesignToolsNamespace, OperationsWaitingForTheAlertKeepABoundedShareOfTheirCallbacks) {
    // The byte bound on the callers that one alert keeps, from the platform's dialogs.
    constexpr std::size_t kBound = platform::Dialogs::kMaxCallerBytesPerAlert;
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    const json::Json rotate{
        {"method", "designTools.rotate"}, {"params", R"({"rotation":90})"}, {"callback", "cb"}};
    struct Case {
        const char* name;
        std::size_t count;
        std::size_t callbackBytes;
        std::size_t answeredAtOnce;
    };
    // Worked bounds: four names of kBound/4 bytes take at most kBound, so all wait; one byte more
    // each goes past kBound on the fourth, so one is answered at once; with 1 MiB names, only
    // kBound/kMiB fit and the rest of the 256 are answered at once.
    const std::vector<Case> cases{
        {"4096 names of a few hundred bytes", platform::Dialogs::kMaxCallersPerAlert, 300, 0},
        {"names that fill the bound exactly", 4, kBound / 4, 0},
        {"names a byte longer", 4, kBound / 4 + 1, 1},
        {"256 names of a mebibyte", 256, kMiB, 256 - kBound / kMiB},
    };
    // The answer the flooded copies are expected to hear, as the helper reports it; the first
    // request's callback stays cb.
    const std::string handled = "CB(" + kHandled + ")";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = test::floodOfCallbacksWhileAlertIsUp({rotate, ApplicationKind::none},
                                                                  c.count, c.callbackBytes, 2);
        // Two alerts came up, as the helper is asked to expect.
        EXPECT_EQ(outcome.alerts, 2u);
        // Copies past the bound are answered while the alert is still up, as if it had been
        // cancelled.
        EXPECT_EQ(outcome.heardWhileUp, std::vector<std::string>(c.answeredAtOnce, handled));
        // After the user answers: first the original request, then every copy that waited, so for
        // "names a byte longer" 1 + 4 - 1 gives four answers.
        std::vector<std::string> later{"cb(" + kHandled + ")"};
        later.resize(1 + c.count - c.answeredAtOnce, handled);
        EXPECT_EQ(outcome.answers, later);
        // Each kept its mebibyte before: 256 MiB in the last case.
        EXPECT_LT(outcome.keptWhileUp, static_cast<std::ptrdiff_t>(2 * kBound));
    }
}

// A request without a callback still runs its operation, and its answer goes to console.log.
TEST(DesignToolsNamespace, ARequestWithoutCallbackIsAnsweredToTheConsole) {
    const auto outcome = send(ApplicationKind::powerPoint, true, {{"method", "globals.ungroup"}});
    // ungroup ran its one script even though no callback was given.
    EXPECT_EQ(outcome.scripts.size(), 1u);
    ASSERT_EQ(outcome.answers.size(), 1u);
    EXPECT_EQ(outcome.answers[0], "console.log(" + kHandled + ")");
}

// Two keys for the dock case fail to decode, so nothing runs, nothing is answered, and the
// decoder's message is logged.
TEST(DesignToolsNamespace, TheDecodingFailureOfTheDockCaseIsLogged) {
    const auto outcome = send(ApplicationKind::powerPoint, true,
                              {{"method", "designTools.dockShape"},
                               {"params", R"({"dockShapeOrientation":{"top":{},"bottom":{}}})"},
                               {"callback", "cb"}});
    EXPECT_TRUE(outcome.answers.empty());
    // The log must carry the decoder's own explanation of the failure, not only the generic params
    // line.
    EXPECT_TRUE(std::any_of(outcome.logLines.begin(), outcome.logLines.end(), [](const auto& line) {
        return line.find("Invalid number of keys found, expected one.") != std::string::npos;
    }));
}

}  // namespace
}  // namespace orvane
