#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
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

using scriptmessage::Sender;

int dropLines(test::LogCapture& log) {
    const auto messages = log.messages();
    return int(std::count_if(messages.begin(), messages.end(), [](const std::string& m) {
        return m.starts_with("drop page messages: ");
    }));
}

// Hears every text as the document named "d", the page's first.
scriptmessage::Receiver::Page hearingAll(std::function<void(const QString&)> handle) {
    return {[](const QString&) {
                return Sender{Sender::Kind::heard, 0, 0};
            },
            [handle = std::move(handle)](std::uint64_t, const QString& text) { handle(text); }};
}

void handleWaiting(scriptmessage::Receiver& receiver) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    while (receiver.waitingUnits() > 0) {
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
}

// The texts a page posts wait in the receiver, bounded in units and in texts, and are handed on in
// order from the event loop, not while they are taken in. A burst is posted whole before the loop
// runs, as a page that calls the web channel itself can send it.
TEST(ScriptMessageTransport, WhatWaitsInTheReceiverIsBoundedAndHandedOnInOrder) {
    constexpr long long bound = scriptmessage::kMaxWaitingUnits;
    constexpr long long texts = scriptmessage::kMaxWaitingTexts;
    constexpr long long mebi = 1 << 20;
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
        {"as many texts as may wait, each of a few units", texts, 1, 1, texts},
        {"one text more", texts + 1, 1, 1, texts},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QString> heard;
        scriptmessage::Receiver receiver(hearingAll(
            [&](const QString& t) { heard.push_back(t.left(8) + QString::number(t.size())); }));
        test::LogCapture log;
        for (long long i = 0; i < c.count; ++i) {
            EXPECT_TRUE(receiver.postDocumentMessage(QStringLiteral("d"),
                                                     text(i, i + 1 < c.count ? c.each : c.last)));
        }
        EXPECT_TRUE(heard.empty());
        EXPECT_LE(receiver.waitingUnits(), std::max<std::size_t>(bound, c.each));
        handleWaiting(receiver);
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
    scriptmessage::Receiver receiver(hearingAll([&](const QString&) { ++handled; }));
    test::LogCapture log;
    for (int burst = 0; burst < 2; ++burst) {
        for (int i = 0; i < 40; ++i) {
            receiver.postDocumentMessage(QStringLiteral("d"), text(i, bound / 32));
        }
        handleWaiting(receiver);
    }
    EXPECT_EQ(handled, 64u);
    EXPECT_EQ(dropLines(log), 2);

    // What waits when the receiver goes is never handled.
    handled = 0;
    auto gone =
        std::make_unique<scriptmessage::Receiver>(hearingAll([&](const QString&) { ++handled; }));
    for (int i = 0; i < 10; ++i) {
        gone->postDocumentMessage(QStringLiteral("d"), text(i, 100));
    }
    gone.reset();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, 0u);
}

// A page as the receiver sees it: documents known by name, each heard or not, and the question
// the page would ask for a name it does not know.
struct JudgingPage {
    std::map<QString, std::optional<std::uint64_t>> known;
    std::uint64_t nextQuestion = 1;
    std::vector<QString> judged;
    std::vector<std::pair<std::uint64_t, QString>> handled;

    scriptmessage::Receiver::Page page() {
        return {
            [this](const QString& name) {
                judged.push_back(name);
                if (name.isEmpty()) {
                    return Sender{};
                }
                const auto found = known.find(name);
                if (found == known.end()) {
                    return Sender{Sender::Kind::unconfirmed, 0, nextQuestion};
                }
                return found->second ? Sender{Sender::Kind::heard, *found->second, 0} : Sender{};
            },
            [this](std::uint64_t document, const QString& text) {
                handled.emplace_back(document, text);
            }};
    }
};

// Each text is judged once, as it comes, by the name it carries: one without a name or of a
// document not heard is dropped then and costs nothing; one of a document not known yet waits
// for the page's answer, and holds back what came after it; texts of a document that has ended
// are dropped wherever they wait.
TEST(ScriptMessageTransport, TextsAreJudgedByTheirSenderWhenTheyCome) {
    using Handled = std::vector<std::pair<std::uint64_t, QString>>;
    JudgingPage page;
    page.known[QStringLiteral("shown")] = 1;
    page.known[QStringLiteral("untrusted")] = std::nullopt;
    scriptmessage::Receiver receiver(page.page());

    EXPECT_TRUE(receiver.postMessage(QStringLiteral("raw")));
    EXPECT_TRUE(receiver.postDocumentMessage(QStringLiteral("untrusted"), QStringLiteral("u")));
    EXPECT_EQ(page.judged, (std::vector<QString>{QString(), QStringLiteral("untrusted")}));
    EXPECT_EQ(receiver.waitingUnits(), 0u);

    // A new document's first texts, behind one of the shown document and ahead of another.
    receiver.postDocumentMessage(QStringLiteral("shown"), QStringLiteral("s1"));
    receiver.postDocumentMessage(QStringLiteral("new"), QStringLiteral("n1"));
    receiver.postDocumentMessage(QStringLiteral("made-up"), QStringLiteral("m1"));
    receiver.postDocumentMessage(QStringLiteral("shown"), QStringLiteral("s2"));
    page.nextQuestion = 2;
    receiver.postDocumentMessage(QStringLiteral("new"), QStringLiteral("n2"));
    EXPECT_EQ(receiver.waitingUnits(), 10u);
    // Held back at the first text whose sender is not known yet, however long the loop runs.
    for (int turn = 0; turn < 10; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(page.handled, (Handled{{1, QStringLiteral("s1")}}));

    // The answer to the first question: "new" is shown, and heard as the page's document 2. The
    // made-up name's text goes; "n2" came after the question and waits for the next answer.
    EXPECT_EQ(receiver.confirm(1, QStringLiteral("new"), 2), 0u);
    for (int turn = 0; turn < 10; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(
        page.handled,
        (Handled{{1, QStringLiteral("s1")}, {2, QStringLiteral("n1")}, {1, QStringLiteral("s2")}}));
    EXPECT_EQ(receiver.waitingUnits(), 2u);
    EXPECT_EQ(receiver.confirm(2, QStringLiteral("new"), 2), 0u);
    handleWaiting(receiver);
    EXPECT_EQ(page.handled.back(), std::make_pair(std::uint64_t(2), QStringLiteral("n2")));

    // A document shown but not heard: what it sent while unknown is dropped, and counted.
    receiver.postDocumentMessage(QStringLiteral("other"), QStringLiteral("o1"));
    receiver.postDocumentMessage(QStringLiteral("other"), QStringLiteral("o2"));
    receiver.postDocumentMessage(QStringLiteral("else"), QStringLiteral("e1"));
    EXPECT_EQ(receiver.confirm(2, QStringLiteral("other"), std::nullopt), 2u);
    EXPECT_EQ(receiver.waitingUnits(), 0u);

    // The heard texts of documents that have ended are dropped; later ones are not.
    page.handled.clear();
    page.known[QStringLiteral("new")] = 2;
    page.known[QStringLiteral("third")] = 3;
    receiver.postDocumentMessage(QStringLiteral("new"), QStringLiteral("n3"));
    receiver.postDocumentMessage(QStringLiteral("third"), QStringLiteral("t1"));
    receiver.endDocumentsBefore(3);
    EXPECT_EQ(receiver.waitingUnits(), 2u);
    handleWaiting(receiver);
    EXPECT_EQ(page.handled, (Handled{{3, QStringLiteral("t1")}}));
}

// Texts waiting for their sender count against the same bound: a page that never answers which
// document it shows gains nothing by sending more, and the drop is logged once.
TEST(ScriptMessageTransport, TextsWaitingForTheirSenderCountAgainstTheBound) {
    constexpr std::size_t bound = scriptmessage::kMaxWaitingUnits;
    JudgingPage page;
    scriptmessage::Receiver receiver(page.page());
    test::LogCapture log;
    const QString mebibyte(1 << 20, QLatin1Char('x'));
    for (int i = 0; i < 100; ++i) {
        receiver.postDocumentMessage(QStringLiteral("made-up"), mebibyte);
        EXPECT_LE(receiver.waitingUnits(), bound);
    }
    EXPECT_EQ(receiver.waitingUnits(), bound / mebibyte.size() * mebibyte.size());
    EXPECT_EQ(dropLines(log), 1);
    // Answered at last: all of it goes, and the next burst is taken again.
    receiver.confirm(1, QStringLiteral("shown"), 1);
    EXPECT_EQ(receiver.waitingUnits(), 0u);
    handleWaiting(receiver);
    page.known[QStringLiteral("shown")] = 1;
    for (int i = 0; i < 32; ++i) {
        receiver.postDocumentMessage(QStringLiteral("shown"), mebibyte);
    }
    EXPECT_EQ(receiver.waitingUnits(), 32u * mebibyte.size());
    handleWaiting(receiver);
    EXPECT_EQ(page.handled.size(), 32u);
}

// The count a page gives when it drops messages of its own is its word, not used: whatever it
// says, one line says what waits here.
TEST(ScriptMessageTransport, ThePagesCountOfItsDroppedMessagesIsNotTrusted) {
    for (const double count : {1e300, std::nan(""), -1.0, -HUGE_VAL, 1e19}) {
        SCOPED_TRACE(count);
        scriptmessage::Receiver receiver(hearingAll([](const QString&) {}));
        receiver.postDocumentMessage(QStringLiteral("d"), QStringLiteral("12345"));
        test::LogCapture log;
        receiver.dropMessages(count);
        receiver.dropMessages(count);
        EXPECT_EQ(log.messages(), std::vector<std::string>{
                                      "drop page messages: 1 texts of 5 units in all wait to "
                                      "be handled, at most 65536 texts of 33554432 units may"});
    }
}

}  // namespace
}  // namespace orvane
