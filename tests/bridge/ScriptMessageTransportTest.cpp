#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QCoreApplication>

#include "bridge/LogCapture.h"
#include "bridge/ScriptMessageTransport.h"

namespace orvane {
namespace {

TEST(ScriptMessageTransport, RestoresTheBodyAsThePageGaveIt) {
    const auto decoded = scriptmessage::decodeBody(
        R"({"method":"sa.b","n":[1,"nNaN","nInfinity","n-Infinity",null,true],"s":"s","o":{"k":"snNaN"}})");
    ASSERT_TRUE(decoded);
    const auto& body = decoded.value();
    EXPECT_EQ(body["method"], "a.b");
    EXPECT_EQ(body["n"][0], 1);
    EXPECT_TRUE(std::isnan(body["n"][1].get<double>()));
    EXPECT_EQ(body["n"][2].get<double>(), INFINITY);
    EXPECT_EQ(body["n"][3].get<double>(), -INFINITY);
    EXPECT_TRUE(body["n"][4].is_null());
    EXPECT_EQ(body["n"][5], true);
    EXPECT_EQ(body["s"], "");
    // A page text that reads like a marker stays a text.
    EXPECT_EQ(body["o"]["k"], "nNaN");
    EXPECT_EQ(scriptmessage::decodeBody(R"("stext")").value(), json::Json("text"));
    EXPECT_EQ(scriptmessage::decodeBody("12").value(), json::Json(12));
}

TEST(ScriptMessageTransport, RejectsTextsNotInItsForm) {
    for (const char* text : {R"("plain")", R"(["x"])", R"({"a":"nfoo"})", R"("")", "not json"}) {
        const auto body = scriptmessage::decodeBody(text);
        ASSERT_FALSE(body) << text;
        EXPECT_EQ(body.error(), "the page message is not in the transport's form");
    }
}

TEST(ScriptMessageTransport, NestingAndSizeHaveLimits) {
    const auto nested = [](std::size_t depth) {
        return QString::fromStdString(std::string(depth, '[') + "1" + std::string(depth, ']'));
    };
    // A transported text: "s, the characters, ": three bytes more than the characters take.
    const auto text = [](const QString& character, std::size_t count) {
        return QStringLiteral("\"s") + character.repeated(qsizetype(count)) + QStringLiteral("\"");
    };
    const QString euro(QChar(0x20AC));  // three bytes of UTF-8, one unit of UTF-16
    const std::string tooDeep = "the page message is nested deeper than 256 levels";
    const std::string tooLarge = "the page message is larger than 33554432 bytes";
    const std::size_t limit = scriptmessage::kMaxBodyBytes;
    struct Case {
        const char* name;
        QString text;
        std::optional<std::string> failure;
    };
    const std::vector<Case> cases{
        {"256 levels", nested(256), std::nullopt},
        {"257 levels", nested(257), tooDeep},
        {"30,000 levels", nested(30000), tooDeep},
        {"as deep in a dictionary", "{\"sa\":" + nested(255) + "}", std::nullopt},
        {"one deeper in a dictionary", "{\"sa\":" + nested(256) + "}", tooDeep},
        {"the largest text", text("a", limit - 3), std::nullopt},
        {"one byte more", text("a", limit - 2), tooLarge},
        {"three-byte characters, 2 bytes under the limit", text(euro, (limit - 3) / 3),
         std::nullopt},
        {"one more of them, 1 byte over", text(euro, (limit - 3) / 3 + 1), tooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto body = scriptmessage::decodeBody(c.text);
        EXPECT_EQ(body ? std::nullopt : std::optional(body.error()), c.failure);
    }
}

// The texts a page posts wait in the receiver, bounded in units, and are handed on in order from
// the event loop, not while they are taken in. A burst is posted whole before the loop runs, as a
// page that calls the web channel itself can send it.
TEST(ScriptMessageTransport, WhatWaitsInTheReceiverIsBoundedAndHandedOnInOrder) {
    constexpr long long bound = scriptmessage::kMaxWaitingUnits;
    constexpr long long mebi = 1 << 20;
    const auto dropLines = [](test::LogCapture& log) {
        const auto messages = log.messages();
        return std::count_if(messages.begin(), messages.end(), [](const std::string& m) {
            return m.starts_with("drop page messages: ");
        });
    };
    // The i-th text of a burst, `units` long: its number first.
    const auto text = [](long long i, long long units) {
        return QString::number(i).leftJustified(qsizetype(units), QLatin1Char('x'));
    };
    struct Case {
        const char* name;
        long long count;
        long long each;
        long long last;
        long long handled;
    };
    const std::vector<Case> cases{
        {"a batch of 300 requests of an insert's size", 300, 2048, 2048, 300},
        {"texts that fill the bound", 32, bound / 32, bound / 32, 32},
        {"the last a unit over it", 32, bound / 32, bound / 32 + 1, 31},
        {"200 texts of a mebibyte", 200, mebi + 64, mebi + 64, bound / (mebi + 64)},
        {"one text over the bound, with nothing waiting", 1, bound + 1, bound + 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QString> heard;
        scriptmessage::Receiver receiver(
            [&](const QString&, const QString& t) {
                heard.push_back(t.left(8) + QString::number(t.size()));
            });
        test::LogCapture log;
        for (long long i = 0; i < c.count; ++i) {
            EXPECT_TRUE(receiver.postMessage(text(i, i + 1 < c.count ? c.each : c.last)));
        }
        EXPECT_TRUE(heard.empty());
        EXPECT_LE(receiver.waitingUnits(), std::max<std::size_t>(bound, c.each));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        while (receiver.waitingUnits() > 0) {
            QCoreApplication::processEvents();
        }
        std::vector<QString> expected;
        for (long long i = 0; i < c.handled; ++i) {
            const QString t = text(i, i + 1 < c.count ? c.each : c.last);
            expected.push_back(t.left(8) + QString::number(t.size()));
        }
        EXPECT_EQ(heard, expected);
        EXPECT_EQ(dropLines(log), c.handled < c.count ? 1 : 0);
    }

    // One log line a burst: once what waited has been handled, a later burst over the bound says
    // so again.
    std::size_t handled = 0;
    scriptmessage::Receiver receiver([&](const QString&, const QString&) { ++handled; });
    test::LogCapture log;
    for (int burst = 0; burst < 2; ++burst) {
        for (int i = 0; i < 40; ++i) {
            receiver.postMessage(text(i, bound / 32));
        }
        while (receiver.waitingUnits() > 0) {
            QCoreApplication::processEvents();
        }
    }
    EXPECT_EQ(handled, 64u);
    EXPECT_EQ(dropLines(log), 2);

    // What waits when the document goes is never handled; what its successor sends is.
    std::vector<QString> heard;
    scriptmessage::Receiver ending([&](const QString&, const QString& t) { heard.push_back(t); });
    for (int i = 0; i < 10; ++i) {
        ending.postMessage(text(i, 100));
    }
    ending.dropWaiting();
    ending.postMessage(QStringLiteral("next"));
    while (ending.waitingUnits() > 0) {
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, std::vector<QString>{QStringLiteral("next")});

    // What waits when the receiver goes is never handled.
    handled = 0;
    auto gone = std::make_unique<scriptmessage::Receiver>(
        [&](const QString&, const QString&) { ++handled; });
    for (int i = 0; i < 10; ++i) {
        gone->postMessage(text(i, 100));
    }
    gone.reset();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, 0u);
}

}  // namespace
}  // namespace orvane
