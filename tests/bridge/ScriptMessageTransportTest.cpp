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
#include <QUrl>

#include "bridge/BridgeTestSupport.h"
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

// Hears every batch as the page's document 0, a document that stays unless said to be leaving;
// counts the batches it says are handled.
struct HearingAll {
    explicit HearingAll(std::function<void(const QString&)> handleText, bool isLeaving = false)
        : handle(std::move(handleText)), leaving(isLeaving) {}

    std::function<void(const QString&)> handle;
    bool leaving;
    std::vector<QString> batchesHandled;

    scriptmessage::Receiver::Page page() {
        return {[this](const QString&) {
                    return Sender{true, 0, QUrl("https://service.test/page"), leaving};
                },
                [this](const Sender&, const QString& text) { handle(text); },
                [this](const QString& name) { batchesHandled.push_back(name); },
                [](const QString&) {},
                {}};
    }
};

void handleWaiting(scriptmessage::Receiver& receiver) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    while (receiver.waitingUnits() > 0) {
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
}

// The texts a page sends wait in the receiver, bounded in units and in texts, and are handed on in
// order from the event loop, not while they are taken in. A burst is sent whole, a text a batch,
// before the loop runs, as a sender that does not wait for its batches to be handled could.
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
        long long first;
        long long each;
        long long last;
        long long handled;
    };
    const std::vector<Case> cases{
        {"a batch of 300 requests of an insert's size", 300, 2048, 2048, 2048, 300},
        {"texts that fill the bound", 32, bound / 32, bound / 32, bound / 32, 32},
        {"the last a unit over it", 32, bound / 32, bound / 32, bound / 32 + 1, 31},
        {"200 texts of a mebibyte", 200, mebi + 64, mebi + 64, mebi + 64, bound / (mebi + 64)},
        {"one text over the bound, with nothing waiting", 1, bound + 1, bound + 1, bound + 1, 1},
        // Taken alone, it passes the bound: nothing more is taken until it has gone.
        {"one text over the bound, then texts of a mebibyte", 100, bound + 1, mebi, mebi, 1},
        {"one text of the bound, then texts of a unit", 100, bound, 1, 1, 1},
        {"as many texts as may wait, each of a few units", texts, 1, 1, 1, texts},
        {"one text more", texts + 1, 1, 1, 1, texts},
    };
    const auto unitsOf = [&](const Case& c, long long i) {
        return i == 0 ? c.first : i + 1 < c.count ? c.each : c.last;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QString> heard;
        HearingAll page{
            [&](const QString& t) { heard.push_back(t.left(8) + QString::number(t.size())); }};
        scriptmessage::Receiver receiver(page.page());
        test::LogCapture log;
        std::size_t most = 0;
        for (long long i = 0; i < c.count; ++i) {
            receiver.postDocumentMessages(QStringLiteral("d"), {text(i, unitsOf(c, i))});
            most = std::max(most, receiver.waitingUnits());
        }
        EXPECT_TRUE(heard.empty());
        EXPECT_LE(most, std::max<std::size_t>(bound, c.first));
        EXPECT_EQ(scriptmessage::Receiver::allWaitingUnits(), receiver.waitingUnits());
        handleWaiting(receiver);
        std::vector<QString> expected;
        for (long long i = 0; i < c.handled; ++i) {
            const QString t = text(i, unitsOf(c, i));
            expected.push_back(t.left(8) + QString::number(t.size()));
        }
        EXPECT_EQ(heard, expected);
        EXPECT_EQ(dropLines(log), c.handled < c.count ? 1 : 0);
        // Every batch is said to be handled, those dropped whole among them.
        EXPECT_EQ(page.batchesHandled.size(), std::size_t(std::min(c.count, texts)));
        EXPECT_EQ(scriptmessage::Receiver::allWaitingUnits(), 0u);
    }

    // One log line a burst: once what waited has been handled, a later burst over the bound says
    // so again.
    std::size_t handled = 0;
    HearingAll counting{[&](const QString&) { ++handled; }};
    scriptmessage::Receiver receiver(counting.page());
    test::LogCapture log;
    for (int burst = 0; burst < 2; ++burst) {
        for (int i = 0; i < 40; ++i) {
            receiver.postDocumentMessages(QStringLiteral("d"), {text(i, bound / 32)});
        }
        handleWaiting(receiver);
    }
    EXPECT_EQ(handled, 64u);
    EXPECT_EQ(dropLines(log), 2);

    // What waits when the receiver goes is never handled, and no longer counts.
    handled = 0;
    HearingAll going{[&](const QString&) { ++handled; }};
    auto gone = std::make_unique<scriptmessage::Receiver>(going.page());
    for (int i = 0; i < 10; ++i) {
        gone->postDocumentMessages(QStringLiteral("d"), {text(i, 100)});
    }
    EXPECT_EQ(scriptmessage::Receiver::allWaitingUnits(), 1000u);
    gone.reset();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, 0u);
    EXPECT_EQ(scriptmessage::Receiver::allWaitingUnits(), 0u);
}

// A batch is taken whole when it fits, and the page hears once, after its last text has been
// handed on, that it may send the next; a batch that finds no room at all is still said to be
// handled, in its turn, so that the page is not left waiting.
TEST(ScriptMessageTransport, ABatchIsSaidHandledOnceItsLastTextHasGone) {
    std::vector<QString> events;
    scriptmessage::Receiver receiver(
        {[](const QString&) {
             return Sender{true, 0};
         },
         [&](const Sender&, const QString& text) { events.push_back("text " + text); },
         [&](const QString& name) { events.push_back("batch of " + name); },
         [](const QString&) {},
         {}});
    const QString full(qsizetype(scriptmessage::kMaxWaitingUnits), QLatin1Char('x'));
    receiver.postDocumentMessages(QStringLiteral("a"), {"1", "2", "3"});
    receiver.postDocumentMessages(QStringLiteral("b"), {"4"});
    EXPECT_EQ(receiver.waitingUnits(), 4u);
    handleWaiting(receiver);
    EXPECT_EQ(events, (std::vector<QString>{"text 1", "text 2", "batch of a", "text 3",
                                            "batch of b", "text 4"}));
    events.clear();
    test::LogCapture log;
    receiver.postDocumentMessages(QStringLiteral("c"), {full});
    receiver.postDocumentMessages(QStringLiteral("d"), {"5", "6"});
    EXPECT_EQ(receiver.waitingUnits(), full.size());
    handleWaiting(receiver);
    EXPECT_EQ(events, (std::vector<QString>{"batch of c", "text " + full, "batch of d"}));
    EXPECT_EQ(dropLines(log), 1);
}

// What waits from all pages being left together is bounded too, in units and in texts, and a text
// a unit or a text past either is dropped there and said once; the pages' own bounds are each
// kept.
TEST(ScriptMessageTransport, WhatWaitsFromAllPagesBeingLeftTogetherIsBounded) {
    constexpr std::size_t bound = scriptmessage::kMaxWaitingUnits;
    constexpr std::size_t texts = scriptmessage::kMaxWaitingTexts;
    static_assert(scriptmessage::kMaxAllWaitingUnits == 2 * bound);
    static_assert(scriptmessage::kMaxAllWaitingTexts == 2 * texts);
    const QString half(qsizetype(bound / 2), QLatin1Char('x'));
    const QStringList ones(qsizetype(texts), QStringLiteral("1"));
    struct Case {
        const char* name;
        // What the first two pages send, and then the third.
        std::vector<QStringList> first;
        std::vector<QStringList> second;
        QStringList third;
        std::size_t thirdTakes;
    };
    const std::vector<Case> cases{
        {"units: a unit under the bound of all",
         {{half}, {half}},
         {{half}, {half.left(half.size() - 1)}},
         {"1"},
         1},
        {"units: at it", {{half}, {half}}, {{half}, {half}}, {"1"}, 0},
        {"texts: one under the bound of all", {ones}, {ones.mid(1)}, {"1"}, 1},
        {"texts: at it", {ones}, {ones}, {"1"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t thirdHeard = 0;
        HearingAll quiet{[](const QString&) {}, true};
        HearingAll third{[&](const QString&) { ++thirdHeard; }, true};
        scriptmessage::Receiver first(quiet.page());
        scriptmessage::Receiver second(quiet.page());
        scriptmessage::Receiver last(third.page());
        for (const auto& batch : c.first) {
            first.postDocumentMessages(QStringLiteral("a"), batch);
        }
        for (const auto& batch : c.second) {
            second.postDocumentMessages(QStringLiteral("b"), batch);
        }
        test::LogCapture log;
        last.postDocumentMessages(QStringLiteral("c"), c.third);
        EXPECT_EQ(last.waitingUnits(), c.thirdTakes);
        handleWaiting(first);
        handleWaiting(second);
        handleWaiting(last);
        EXPECT_EQ(thirdHeard, c.thirdTakes);
        const auto lines = log.messages();
        EXPECT_EQ(lines.size(), c.thirdTakes == 0 ? 1u : 0u);
        if (c.thirdTakes == 0) {
            EXPECT_NE(lines.front().find(" may wait from all pages being left"), std::string::npos)
                << lines.front();
        }
    }
}

// What a page that stays sends is never dropped for what pages being left hold: the bound of all
// pages holds only theirs. Pages being left that pass it lose what does not fit, and once each
// burst is over one line says how many requests of how many units were dropped, from which page,
// past which bound.
TEST(ScriptMessageTransport, APageThatStaysIsHeardWhateverThePagesBeingLeftHold) {
    constexpr std::size_t full = scriptmessage::kMaxWaitingTexts;
    const QString half(qsizetype(scriptmessage::kMaxWaitingUnits / 2), QLatin1Char('x'));
    struct Case {
        const char* name;
        // What each of three pages being left sends, in one batch each.
        QStringList left;
        std::size_t thirdDropped;
        std::string line;
    };
    const std::vector<Case> cases{
        {"full queues of requests of a unit", QStringList(qsizetype(full), "1"), full,
         "drop page messages: the application dropped 65536 requests of 65536 units from page "
         "https://service.test/page, as at most 131072 requests may wait from all pages being "
         "left"},
        {"requests of half the units of a page", {half, half}, 2,
         "drop page messages: the application dropped 2 requests of 33554432 units from page "
         "https://service.test/page, as at most 67108864 units may wait from all pages being "
         "left"},
        {"as much as fits", QStringList(qsizetype(full * 2 / 3), "1"), 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<HearingAll>> leavingPages;
        std::vector<std::unique_ptr<scriptmessage::Receiver>> leaving;
        std::size_t heardLeft = 0;
        test::LogCapture log;
        for (int page = 0; page < 3; ++page) {
            leavingPages.push_back(
                std::make_unique<HearingAll>([&](const QString&) { ++heardLeft; }, true));
            leaving.push_back(
                std::make_unique<scriptmessage::Receiver>(leavingPages.back()->page()));
            leaving.back()->postDocumentMessages(QStringLiteral("d"), c.left);
        }
        // The pages that stay send a batch each, of a request and of as many as may wait.
        std::size_t heardStaying = 0;
        HearingAll stays{[&](const QString&) { ++heardStaying; }};
        scriptmessage::Receiver library(stays.page());
        scriptmessage::Receiver window(stays.page());
        library.postDocumentMessages(QStringLiteral("d"), {"1"});
        window.postDocumentMessages(QStringLiteral("d"), QStringList(qsizetype(full), "1"));
        for (auto& receiver : leaving) {
            handleWaiting(*receiver);
        }
        handleWaiting(library);
        handleWaiting(window);
        EXPECT_EQ(heardStaying, full + 1);
        EXPECT_EQ(heardLeft, 3 * std::size_t(c.left.size()) - c.thirdDropped);
        EXPECT_EQ(log.messages(),
                  c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
    }
}

// What a document sent while it stayed counts against the bound of all pages once it is left:
// the oldest first, as far as it fits beside what other pages being left hold; the rest is
// dropped, and said in its line, and its batches are still said handled. A document left twice
// (its word that it is being left, then its end) counts once, and once all has been handled the
// bound of all pages is whole again.
TEST(ScriptMessageTransport, WhatADocumentSentWhileShownCountsAgainstTheBoundOfAllOnceLeft) {
    constexpr std::size_t full = scriptmessage::kMaxWaitingTexts;
    constexpr std::size_t all = scriptmessage::kMaxAllWaitingUnits;
    const QStringList ones(qsizetype(full), QStringLiteral("1"));
    const auto numbered = [](int count, int units) {
        QStringList texts;
        for (int i = 0; i < count; ++i) {
            texts.push_back(QString::number(i).leftJustified(units, QLatin1Char('x')));
        }
        return texts;
    };
    const std::string from = " from page https://service.test/page, as at most ";
    struct Case {
        const char* name;
        // What other pages being left send, one each; the batches the document sends while it
        // stays, and what another page being left sends once it has been left.
        std::vector<QStringList> othersLeft;
        std::vector<QStringList> sentWhileShown;
        QStringList leftAfter;
        QStringList heard;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases{
        {"a batch of 300 requests of an insert's size, nothing else left",
         {},
         {numbered(300, 2048)},
         {},
         numbered(300, 2048),
         {}},
        {"a full queue of requests of a unit, beside one left: all of it fits",
         {ones},
         {ones},
         {},
         ones,
         {}},
        {"beside one left and one a request short: one fits",
         {ones, ones.mid(1)},
         {ones},
         {},
         {QStringLiteral("1")},
         {"drop page messages: the application dropped 65535 requests of 65535 units" + from +
          "131072 requests may wait from all pages being left"}},
        {"units: what fits up to the bound, the oldest first",
         {{QString(qsizetype(all - 3), QLatin1Char('x'))}},
         {{"a", "b"}, {"c", "d"}},
         {},
         {"a", "b", "c"},
         {"drop page messages: the application dropped 1 requests of 1 units" + from +
          "67108864 units may wait from all pages being left"}},
        {"one text over the bound of all with nothing left: it goes alone, and what comes after "
         "it is dropped",
         {},
         {{QString(qsizetype(all + 1), QLatin1Char('y'))}},
         {"1", "2"},
         {QString(qsizetype(all + 1), QLatin1Char('y'))},
         {"drop page messages: the application dropped 2 requests of 2 units" + from +
          "67108864 units may wait from all pages being left"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        std::vector<std::unique_ptr<HearingAll>> pages;
        std::vector<std::unique_ptr<scriptmessage::Receiver>> others;
        const auto leave = [&](const QStringList& texts) {
            pages.push_back(std::make_unique<HearingAll>([](const QString&) {}, true));
            others.push_back(std::make_unique<scriptmessage::Receiver>(pages.back()->page()));
            others.back()->postDocumentMessages(QStringLiteral("o"), texts);
        };
        for (const auto& texts : c.othersLeft) {
            leave(texts);
        }
        QStringList heard;
        HearingAll shown{[&](const QString& text) { heard.push_back(text); }};
        scriptmessage::Receiver receiver(shown.page());
        for (const auto& batch : c.sentWhileShown) {
            receiver.postDocumentMessages(QStringLiteral("d"), batch);
        }
        receiver.documentLeft(0);
        receiver.documentLeft(0);
        std::size_t kept = 0;
        for (const QString& text : c.heard) {
            kept += std::size_t(text.size());
        }
        EXPECT_EQ(receiver.waitingUnits(), kept);
        if (!c.leftAfter.isEmpty()) {
            leave(c.leftAfter);
        }
        for (auto& other : others) {
            handleWaiting(*other);
        }
        handleWaiting(receiver);
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(shown.batchesHandled.size(), c.sentWhileShown.size());
        EXPECT_EQ(test::applicationDrops(log.messages()).lines, c.lines);
        // Nothing was counted twice, nor released from the wrong count: two pages being left
        // take in as much as may wait from all pages.
        HearingAll quiet{[](const QString&) {}, true};
        scriptmessage::Receiver one(quiet.page());
        scriptmessage::Receiver two(quiet.page());
        one.postDocumentMessages(QStringLiteral("o"), ones);
        two.postDocumentMessages(QStringLiteral("o"), ones);
        EXPECT_EQ(one.waitingUnits() + two.waitingUnits(), 2 * full);
        handleWaiting(one);
        handleWaiting(two);
    }
}

// Windows whose documents each send as many requests of a unit as may wait while shown, in one
// batch, and are left once the application has taken it in, round after round: what waits stays
// within what their shown documents may hold and what may wait from all pages being left, however
// many times they leave, and a page that stays is heard whole all the while. What was dropped is
// said in the documents' lines: with what was handed on, it is all they sent.
TEST(ScriptMessageTransport, DocumentsLeftAgainAndAgainHoldNoMoreThanTheBoundOfAllPages) {
    constexpr int windows = 4;
    constexpr int rounds = 6;
    constexpr std::size_t full = scriptmessage::kMaxWaitingTexts;
    const QStringList ones(qsizetype(full), QStringLiteral("1"));
    // A window as the receiver sees it: every batch comes from the document it shows.
    struct Window {
        std::uint64_t document = 1;
        std::size_t heard = 0;
        std::unique_ptr<scriptmessage::Receiver> receiver;
    };
    std::vector<Window> shown(windows);
    for (Window& window : shown) {
        window.receiver = std::make_unique<scriptmessage::Receiver>(scriptmessage::Receiver::Page{
            [&window](const QString&) {
                return Sender{true, window.document, QUrl("https://service.test/page")};
            },
            [&window](const Sender&, const QString&) { ++window.heard; },
            [](const QString&) {},
            [](const QString&) {},
            {}});
    }
    std::size_t libraryHeard = 0;
    HearingAll library{[&](const QString&) { ++libraryHeard; }};
    scriptmessage::Receiver libraryReceiver(library.page());
    // Each drop line is read: the log's counts of lines begin afresh, so that none is left out
    // for what earlier tests wrote.
    platform::setLogClock(nullptr);
    test::LogCapture log;
    std::size_t most = 0;
    for (int round = 0; round < rounds; ++round) {
        libraryReceiver.postDocumentMessages(QStringLiteral("l"), QStringList(20, "request"));
        for (Window& window : shown) {
            window.receiver->postDocumentMessages(QStringLiteral("d"), ones);
            most = std::max(most, scriptmessage::Receiver::allWaitingUnits());
        }
        // A few turns, then each goes to the next document.
        for (int turn = 0; turn < 20; ++turn) {
            QCoreApplication::processEvents();
        }
        for (Window& window : shown) {
            window.receiver->documentLeft(window.document++);
        }
    }
    for (Window& window : shown) {
        handleWaiting(*window.receiver);
    }
    handleWaiting(libraryReceiver);
    const std::size_t libraryUnits = 20 * rounds * std::size_t(QString("request").size());
    EXPECT_LE(most, windows * full + scriptmessage::kMaxAllWaitingTexts + libraryUnits);
    EXPECT_EQ(libraryHeard, 20u * rounds);
    std::size_t heard = 0;
    for (const Window& window : shown) {
        heard += window.heard;
    }
    const auto drops = test::applicationDrops(log.messages());
    EXPECT_GT(drops.lines.size(), 0u);
    EXPECT_EQ(std::int64_t(heard) + drops.requests, std::int64_t(windows * rounds * full))
        << heard << " heard, " << drops.requests << " dropped in " << drops.lines.size()
        << " lines";
    EXPECT_EQ(scriptmessage::Receiver::allWaitingUnits(), 0u);
}

// A page as the receiver sees it: the documents it hears by name, the others not.
struct JudgingPage {
    std::map<QString, std::uint64_t> heard;
    std::vector<QString> judged;
    std::vector<std::pair<std::uint64_t, QString>> handled;
    std::vector<QString> waiting;

    scriptmessage::Receiver::Page page() {
        return {[this](const QString& name) {
                    judged.push_back(name);
                    const auto found = heard.find(name);
                    return found == heard.end() ? Sender{} : Sender{true, found->second};
                },
                [this](const Sender& sender, const QString& text) {
                    handled.emplace_back(sender.document, text);
                },
                [](const QString&) {},
                [this](const QString& name) { waiting.push_back(name); },
                {}};
    }
};

// Each batch is judged once, as it comes, by the name it carries: one of a document not heard is
// dropped then and costs nothing, and its word that it dropped messages is not logged; texts of a
// document that has ended since they came are handed on all the same, with the sender they came
// with, before the next document's.
TEST(ScriptMessageTransport, TextsAreJudgedByTheirSenderWhenTheyCome) {
    using Handled = std::vector<std::pair<std::uint64_t, QString>>;
    JudgingPage page;
    page.heard[QStringLiteral("shown")] = 1;
    scriptmessage::Receiver receiver(page.page());
    test::LogCapture log;

    receiver.postDocumentMessages(QStringLiteral("untrusted"), {"u1", "u2"});
    receiver.postDocumentMessages(QString(), {"raw"});
    receiver.dropMessages(QStringLiteral("untrusted"), 1, 1, 1);
    EXPECT_EQ(page.judged, (std::vector<QString>{"untrusted", QString(), "untrusted"}));
    EXPECT_EQ(receiver.waitingUnits(), 0u);
    EXPECT_EQ(dropLines(log), 0);

    receiver.postDocumentMessages(QStringLiteral("shown"), {"s1", "s2"});
    receiver.postDocumentMessages(QStringLiteral("made-up"), {"m1"});
    EXPECT_EQ(receiver.waitingUnits(), 4u);
    handleWaiting(receiver);
    EXPECT_EQ(page.handled, (Handled{{1, "s1"}, {1, "s2"}}));

    // The texts of a document that has ended since they came are handed on as its own, before
    // the next document's; what it sends once it is no longer heard is dropped.
    page.handled.clear();
    page.heard[QStringLiteral("third")] = 3;
    receiver.postDocumentMessages(QStringLiteral("shown"), {"s3", "s4", "s5"});
    page.heard.erase(QStringLiteral("shown"));
    receiver.postDocumentMessages(QStringLiteral("third"), {"t1"});
    receiver.postDocumentMessages(QStringLiteral("shown"), {"late"});
    receiver.postDocumentMessages(QStringLiteral("third"), {"t2"});
    EXPECT_EQ(receiver.waitingUnits(), 10u);
    handleWaiting(receiver);
    EXPECT_EQ(page.handled, (Handled{{1, "s3"}, {1, "s4"}, {1, "s5"}, {3, "t1"}, {3, "t2"}}));

    // A document that waits to be told whether it is heard is passed to the page, whatever it is.
    receiver.hello(QStringLiteral("new"));
    EXPECT_EQ(page.waiting, std::vector<QString>{"new"});

    // What a heard page says it dropped, and past which of its bounds, is one line for each
    // time it says so (once a burst): its counts are whole numbers, and a word that is not in
    // that form says nothing.
    receiver.postDocumentMessages(QStringLiteral("third"), {"12345"});
    struct Report {
        double texts;
        double units;
        int bounds;
        const char* line;
    };
    const std::vector<Report> reports{
        {134464, 5646288, 1,
         "drop page messages: the page dropped 134464 requests of 5646288 units, as at most "
         "65536 requests may wait"},
        {3, 50331651, 2,
         "drop page messages: the page dropped 3 requests of 50331651 units, as at most "
         "33554432 units may wait"},
        {1, 33554433, 4,
         "drop page messages: the page dropped 1 requests of 33554433 units, as a request may "
         "have at most 33554432 units"},
        {7, 900, 7,
         "drop page messages: the page dropped 7 requests of 900 units, as at most 65536 "
         "requests may wait and at most 33554432 units may wait and a request may have at most "
         "33554432 units"},
        {0, 0, 1, nullptr},
        {1.5, 2, 1, nullptr},
        {1, -1, 1, nullptr},
        {1, NAN, 1, nullptr},
        {INFINITY, 1, 1, nullptr},
        {9007199254740992.0, 1, 1, nullptr},
        {1, 1, 0, nullptr},
        {1, 1, 8, nullptr},
    };
    for (const auto& report : reports) {
        SCOPED_TRACE(report.bounds);
        test::LogCapture dropLog;
        receiver.dropMessages(QStringLiteral("third"), report.texts, report.units, report.bounds);
        EXPECT_EQ(dropLog.messages(),
                  report.line ? std::vector<std::string>{report.line} : std::vector<std::string>{});
    }
}

// What a document left behind as it ended does not hold up the next document of its page, nor
// other pages: the turns go round the documents of a page and round the pages, one text each, and
// each document has its own bound, so that one that has ended with its queue full leaves the next
// its whole room. The sender a text came with goes with it, the address it was judged under too.
TEST(ScriptMessageTransport, PagesTakeTurnsAndAPagesDocumentsComeInOrder) {
    constexpr std::size_t full = scriptmessage::kMaxWaitingTexts;
    std::vector<std::string> order;
    std::vector<QUrl> addresses;
    std::map<QString, Sender> senders{
        {"left", {true, 1, QUrl("https://service.test/left")}},
        {"next", {true, 2, QUrl("https://service.test/next")}},
        {"other", {true, 1, QUrl("https://service.test/other")}},
    };
    const auto hooks = [&](const char* page) {
        return scriptmessage::Receiver::Page{
            [&](const QString& name) {
                const auto found = senders.find(name);
                return found == senders.end() ? Sender{} : found->second;
            },
            [&, page](const Sender& sender, const QString& text) {
                order.push_back(page + std::to_string(sender.document) + ":" + text.toStdString());
                addresses.push_back(sender.address);
            },
            [](const QString&) {},
            [](const QString&) {},
            {}};
    };
    scriptmessage::Receiver window(hooks("w"));
    scriptmessage::Receiver library(hooks("l"));
    test::LogCapture log;
    // The document left sends all it had at once, as many texts as may wait from one document,
    // and ends; the next document of the window asks next, and the library too.
    window.postDocumentMessages(QStringLiteral("left"), QStringList(qsizetype(full), "x"));
    senders.erase(QStringLiteral("left"));
    window.postDocumentMessages(QStringLiteral("next"), {"n1", "n2"});
    library.postDocumentMessages(QStringLiteral("other"), {"o1", "o2"});
    EXPECT_EQ(dropLines(log), 0);
    EXPECT_EQ(window.waitingUnits(), full + 4);
    // The event loop's turns, until the library is done: a few suffice.
    for (int turn = 0; turn < 100 && order.size() < 4; ++turn) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 4),
              (std::vector<std::string>{"w1:x", "l1:o1", "w1:x", "l1:o2"}));
    EXPECT_EQ(std::vector<QUrl>(addresses.begin(), addresses.begin() + 2),
              (std::vector<QUrl>{QUrl("https://service.test/left"),
                                 QUrl("https://service.test/other")}));
    // What the window's document left behind comes whole before its next document's own.
    handleWaiting(window);
    ASSERT_EQ(order.size(), full + 4);
    EXPECT_EQ(std::count(order.begin(), order.end() - 2, std::string("w1:x")), qsizetype(full));
    EXPECT_EQ(std::vector<std::string>(order.end() - 2, order.end()),
              (std::vector<std::string>{"w2:n1", "w2:n2"}));
    EXPECT_EQ(addresses.back(), QUrl("https://service.test/next"));
    EXPECT_EQ(scriptmessage::Receiver::allWaitingUnits(), 0u);
}

// Stands in for the web engine, which does its own work (what the pages send, the news that a
// page has gone) one task a turn of the event loop: it asks for the next turn with a timer event
// of no delay as it ends one, as long as it has work.
class EngineStandIn : public QObject {
public:
    EngineStandIn(std::string& order, int tasks) : m_order(order), m_tasks(tasks) {
        QCoreApplication::postEvent(this, new QTimerEvent(0));
    }

protected:
    void timerEvent(QTimerEvent*) override {
        m_order += 'e';
        if (--m_tasks > 0) {
            QCoreApplication::postEvent(this, new QTimerEvent(0));
        }
    }

private:
    std::string& m_order;
    int m_tasks;
};

// However many pages have texts waiting, the engine's work keeps a turn between any two texts:
// the receivers share one turn, and hand it round, one text each.
TEST(ScriptMessageTransport, TheEnginesOwnWorkHasATurnBetweenAnyTwoTexts) {
    constexpr int pages = 8;
    constexpr int textsEach = 20;
    std::string order;
    std::vector<int> pagesInOrder;
    std::vector<std::unique_ptr<scriptmessage::Receiver>> receivers;
    for (int page = 0; page < pages; ++page) {
        receivers.push_back(std::make_unique<scriptmessage::Receiver>(
            scriptmessage::Receiver::Page{[](const QString&) {
                                              return Sender{true, 0};
                                          },
                                          [&, page](const Sender&, const QString&) {
                                              order += 't';
                                              pagesInOrder.push_back(page);
                                          },
                                          [](const QString&) {},
                                          [](const QString&) {},
                                          {}}));
        receivers.back()->postDocumentMessages(QStringLiteral("d"),
                                               QStringList(textsEach, QStringLiteral("x")));
    }
    EngineStandIn engine(order, 10 * pages * textsEach);
    for (int turn = 0; turn < 100 * pages * textsEach && pagesInOrder.size() < pages * textsEach;
         ++turn) {
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(pagesInOrder.size(), std::size_t(pages * textsEach));
    EXPECT_EQ(order.find("tt"), std::string::npos) << order.substr(0, 80);
    // Round the pages, one text each.
    for (std::size_t i = 0; i < pagesInOrder.size(); ++i) {
        EXPECT_EQ(pagesInOrder[i], int(i % pages)) << "text " << i;
    }
    EXPECT_EQ(scriptmessage::Receiver::allWaitingUnits(), 0u);
}

}  // namespace
}  // namespace orvane
