/*
 * Checks how JSON text decodes into the five config records (BaseConfig, IdConfig, UrlConfig,
 * WindowConfig and BrowserWindowCommandConfig), which values the decoded fields hold, that
 * encoding writes only the fields that are set, and that the enumerations list their cases in
 * declared order with raw values that map back. Every test builds its inputs from literal text and
 * checks them with json::decode, toJson().dump() or the enum helpers. No test depends on another.
 */
#include <gtest/gtest.h>

#include "bridge/BaseConfig.h"
#include "bridge/BrowserWindowCommandConfig.h"
#include "bridge/UrlConfig.h"
#include "bridge/WindowConfig.h"

namespace orvane {
namespace {

TEST(ConfigRecords, DecodeTable) {
    // The five flags follow the order of the decode calls below: base, id, url, window, command.
    struct Case {
        const char* name;
        const char* text;
        bool base, id, url, window, command;
    };
    // Which of the five records each object decodes as.
    const std::vector<Case> cases{
        {"empty object", "{}", true, true, false, true, false},
        {"url without id", R"({"url":"https://x.test/"})", true, true, false, true, false},
        {"id and url", R"({"id":"w","url":"https://x.test/a?b=1"})", true, true, true, true, false},
        {"relative url", R"({"id":"w","url":"pages/a.html"})", true, true, true, true, false},
        {"url that does not parse", R"({"id":"w","url":"http://exa mple.test/"})", true, true,
         false, false, false},
        {"empty url", R"({"id":"w","url":""})", true, true, false, false, false},
        {"id a number", R"({"id":1,"url":"https://x.test/"})", false, false, false, false, false},
        {"windowStyle as text", R"({"windowStyle":"none"})", true, true, false, false, false},
        {"windowStyle 0", R"({"windowStyle":0})", true, true, false, true, false},
        {"windowStyle 3.0", R"({"windowStyle":3.0})", true, true, false, true, false},
        {"windowStyle 4", R"({"windowStyle":4})", true, true, false, false, false},
        {"resizeMode canMinize", R"({"resizeMode":"canMinize"})", true, true, false, true, false},
        {"resizeMode in other case", R"({"resizeMode":"CanResize"})", true, true, false, false,
         false},
        {"left as text", R"({"left":"10"})", true, true, false, false, false},
        {"topMost as number", R"({"topMost":1})", true, true, false, false, false},
        {"position left, null name", R"({"name":null,"position":"left"})", true, true, false, true,
         true},
        {"position unknown", R"({"position":"top"})", true, true, false, true, false},
        {"position in other case", R"({"position":"Right"})", true, true, false, true, false},
        {"icon a number", R"({"position":"right","icon":1})", true, true, false, true, false},
        {"type a number", R"({"type":2})", false, true, false, true, false},
        {"not an object", "[]", false, false, false, false, false},
    };
    // Every row goes through all five decoders, so one input shows where the records differ, and
    // the row name tags any failing expectation.
    for (const auto& c : cases) {
        EXPECT_EQ(json::decode<BaseConfig>(c.text).has_value(), c.base) << c.name;
        EXPECT_EQ(json::decode<IdConfig>(c.text).has_value(), c.id) << c.name;
        EXPECT_EQ(json::decode<UrlConfig>(c.text).has_value(), c.url) << c.name;
        EXPECT_EQ(json::decode<WindowConfig>(c.text).has_value(), c.window) << c.name;
        EXPECT_EQ(json::decode<BrowserWindowCommandConfig>(c.text).has_value(), c.command)
            << c.name;
    }
}

// left keeps its fraction and the integer top reads as 2.0. windowStyle 2 is the third case,
// threeDBoorderWindow. Fields missing from the text, such as width, minWidth and url, stay empty.
TEST(ConfigRecords, DecodedValues) {
    const auto window = json::decode<WindowConfig>(
        R"({"id":"w","left":1.5,"top":2,"resizeMode":"canResizeWithGrip","windowStyle":2,)"
        R"("showTitleBar":true,"topMost":false,"maxWidth":9})");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->id, "w");
    EXPECT_EQ(window->left, 1.5);
    EXPECT_EQ(window->top, 2.0);
    EXPECT_EQ(window->resizeMode, ResizeMode::canResizeWithGrip);
    EXPECT_EQ(window->windowStyle, WindowStyle::threeDBoorderWindow);
    EXPECT_EQ(window->showTitleBar, true);
    EXPECT_EQ(window->topMost, false);
    EXPECT_FALSE(window->width || window->minWidth || window->url);

    const auto command = json::decode<BrowserWindowCommandConfig>(
        R"({"id":"1","name":"help","position":"right","callback":"app.help","tooltip":"Help",)"
        R"("icon":"M0 0L1 1","browserId":"user"})");
    ASSERT_TRUE(command);
    // The aggregate lists the fields in the order id, name, position, callback, tooltip, icon,
    // browserId.
    EXPECT_EQ(*command,
              (BrowserWindowCommandConfig{"1", "help", BrowserWindowCommandPosition::right,
                                          "app.help", "Help", "M0 0L1 1", "user"}));

    const auto url = json::decode<UrlConfig>(R"({"id":"user","url":"https://x.test/a"})");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->id, "user");
    EXPECT_EQ(url->url, QUrl("https://x.test/a"));

    // BaseConfig keeps url as plain text, so an unparseable URL passes here while UrlConfig
    // refuses it.
    const auto base = json::decode<BaseConfig>(R"({"id":"1","type":"pptx","url":"not a url"})");
    ASSERT_TRUE(base);
    EXPECT_EQ(base->url, "not a url");
}

// Only fields that have a value are written, in the order id, left, resizeMode, windowStyle,
// topMost. left is a double, so 10 dumps as 10.0. resizeMode is written as its raw text and
// windowStyle as its number.
TEST(ConfigRecords, EncodingWritesPresentFields) {
    EXPECT_EQ(WindowConfig::withId("w").toJson().dump(), R"({"id":"w"})");
    WindowConfig window = WindowConfig::withId("w");
    window.left = 10;
    window.resizeMode = ResizeMode::canResize;
    window.windowStyle = WindowStyle::none;
    window.topMost = true;
    EXPECT_EQ(window.toJson().dump(),
              R"({"id":"w","left":10.0,"resizeMode":"canResize","windowStyle":0,"topMost":true})");

    // Unlike IdConfig and BaseConfig, which write "{}" when empty, UrlConfig always writes both
    // keys, as null when unset.
    EXPECT_EQ(UrlConfig{}.toJson().dump(), R"({"id":null,"url":null})");
    UrlConfig url;
    url.id = "user";
    // The space is percent-encoded on the way out: "a b" is written as "a%20b".
    url.url = QUrl("https://x.test/a b");
    EXPECT_EQ(url.toJson().dump(), R"({"id":"user","url":"https://x.test/a%20b"})");
    EXPECT_EQ(IdConfig{}.toJson().dump(), "{}");
    EXPECT_EQ(BaseConfig{}.toJson().dump(), "{}");

    // A default command record that has only position set writes only position.
    BrowserWindowCommandConfig command;
    command.position = BrowserWindowCommandPosition::right;
    EXPECT_EQ(command.toJson().dump(), R"({"position":"right"})");
}

TEST(ConfigRecords, EnumerationsListTheirCasesInOrder) {
    std::vector<std::string> modes;
    // allCases yields the cases in declaration order, and rawValue gives each one's text.
    for (auto mode : allCases<ResizeMode>()) {
        modes.emplace_back(rawValue(mode));
    }
    EXPECT_EQ(modes, (std::vector<std::string>{"noResize", "canMinize", "canResize",
                                               "canResizeWithGrip"}));
    // The index of each entry in allWindowStyles equals its numeric value, and
    // windowStyleFromRawValue maps that number back to the same entry.
    for (std::size_t i = 0; i < allWindowStyles.size(); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(allWindowStyles[i]), i);
        EXPECT_EQ(windowStyleFromRawValue(static_cast<long long>(i)), allWindowStyles[i]);
    }
    // A number below the range maps to nothing.
    EXPECT_FALSE(windowStyleFromRawValue(-1));
    EXPECT_EQ(fromRawValue<BrowserWindowCommandPosition>("left"),
              BrowserWindowCommandPosition::left);
    // fromRawValue matches case exactly, so "LEFT" is not left.
    EXPECT_FALSE(fromRawValue<BrowserWindowCommandPosition>("LEFT"));
}

}  // namespace
}  // namespace orvane
