#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QObject>
#include <QRect>
#include <QThread>

#include "platform/Dialogs.h"
#include "platform/Services.h"
#include "support/ScriptedDialogs.h"

namespace orvane::platform {
namespace {

TEST(Dialogs, RightEdgeFrameUsesTheAvailableSizeOnly) {
    struct Case {
        const char* name;
        QRect available;
        double windowWidth;
        double top;
        bool useDefaultTop;
        WindowPlacement placement;
        double expectedTop;
    };
    const std::vector<Case> cases{
        {"default top", QRect(0, 25, 1440, 875), 400, 0, true, {1440, 875, 1040}, 25},
        {"given top", QRect(0, 25, 1440, 875), 400, 100, false, {1440, 875, 1040}, 100},
        // The host windows start at x = 0, so the room they get is the area's width less ours.
        {"area not at the origin", QRect(72, 0, 1440, 900), 400, 0, true, {1440, 900, 1040}, 0},
        {"window wider than the area", QRect(0, 0, 300, 200), 400, 0, true, {300, 200, -100}, 0},
    };
    for (const auto& c : cases) {
        const auto frame = rightEdgeFrame(c.available, c.windowWidth, c.top, c.useDefaultTop);
        EXPECT_EQ(frame.placement, c.placement) << c.name;
        EXPECT_EQ(frame.top, c.expectedTop) << c.name;
    }
}

TEST(Dialogs, PlacementKeepsTheKeyWindowLevel) {
    for (const auto level : {WindowLevel::normal, WindowLevel::floating}) {
        test::ScriptedDialogs dialogs;
        dialogs.setKeyLevel(level);
        dialogs.placeWindowKeepingKeyLevel(nullptr, 5, false);
        EXPECT_EQ(dialogs.placements().size(), 1u);
        EXPECT_EQ(dialogs.levelChanges(), std::vector<WindowLevel>{level});
    }
}

TEST(Dialogs, HeadlessDialogsShowNothingAndAnswerCancelled) {
    HeadlessDialogs dialogs;
    std::optional<AlertAnswer> answer;
    dialogs.runAlert(
        {"t", "m", AlertIcon::application, std::vector<std::string>{"A", "B"}, "box", true, 1},
        [&](const AlertAnswer& a) { answer = a; });
    EXPECT_EQ(answer, AlertAnswer{});
    EXPECT_EQ(dialogs.runSavePanel({}), SavePanelAnswer{});
    EXPECT_TRUE(dialogs.runSavePanel({}).cancelled);
    EXPECT_TRUE(dialogs.runOpenPanel({}).cancelled);
    EXPECT_EQ(dialogs.placeWindowAtRightEdge(nullptr, 0, true), WindowPlacement{});
    EXPECT_EQ(dialogs.keyWindowLevel(), WindowLevel::normal);
}

TEST(Dialogs, ScopedAndInstalledDialogsReplaceTheProcessWideOnes) {
    Dialogs& before = dialogs();
    {
        test::ScriptedDialogs scripted;
        ScopedServices scope({.dialogs = &scripted});
        EXPECT_EQ(&dialogs(), &scripted);
        dialogs().showAlert("Title", "Message");
        using Shown = test::ScriptedDialogs::ShownAlert;
        EXPECT_EQ(scripted.shownAlerts(), (std::vector<Shown>{{"Title", "Message"}}));
    }
    EXPECT_EQ(&dialogs(), &before);

    HeadlessDialogs installed;
    installDialogs(installed);
    EXPECT_EQ(&dialogs(), &installed);
    installDialogs(before);
}

TEST(Dialogs, ScriptedAlertsAnswerInOrderThenCloseWithoutAButton) {
    test::ScriptedDialogs dialogs;
    dialogs.answerAlert(2, true);
    dialogs.answerAlertKeepingBox(1);
    const AlertRequest withBox{"t",  "m",         AlertIcon::application, std::nullopt, "box",
                               true, std::nullopt};
    const AlertRequest withoutBox{
        "t", "m", AlertIcon::application, std::nullopt, std::nullopt, true, std::nullopt};
    std::vector<AlertAnswer> answers;
    const auto keep = [&](const AlertAnswer& answer) { answers.push_back(answer); };
    dialogs.runAlert(withoutBox, keep);
    dialogs.runAlert(withBox, keep);
    dialogs.runAlert(withBox, keep);
    EXPECT_EQ(answers, (std::vector<AlertAnswer>{{2, false}, {1, true}, {std::nullopt, true}}));
    EXPECT_EQ(dialogs.alerts().size(), 3u);
    EXPECT_EQ(dialogs.unusedAnswers(), 0u);
}

AlertRequest numbered(std::size_t n) {
    return {"Alert " + std::to_string(n),
            "m",
            AlertIcon::application,
            std::nullopt,
            std::nullopt,
            std::nullopt,
            std::nullopt};
}

// Asks for an alert whose answer asks for the next one, `links` times over: how many answers
// came, and how deep answers ran inside one another.
struct Chain {
    int answered = 0;
    int deepest = 0;
};
Chain chainOfAlerts(Dialogs& dialogs, const std::function<AlertRequest(int left)>& request,
                    int links) {
    Chain chain;
    int depth = 0;
    std::function<void(int)> ask = [&](int left) {
        dialogs.runAlert(request(left), [&, left](const AlertAnswer&) {
            ++chain.answered;
            chain.deepest = std::max(chain.deepest, ++depth);
            if (left > 0) {
                ask(left - 1);
            }
            --depth;
        });
    };
    ask(links);
    return chain;
}

// Thousands of alerts asked for at once: one is up, the rest wait their turn, each answer reaches
// its own caller, and the stack does not grow with the number of alerts.
TEST(AlertQueue, OneAlertAtATimeEachAnswerToItsCaller) {
    test::ScriptedDialogs dialogs;
    dialogs.holdAlerts(true);
    std::vector<std::pair<std::size_t, std::optional<int>>> answered;
    for (std::size_t i = 0; i < Dialogs::kMaxWaitingAlerts + 1; ++i) {
        dialogs.runAlert(numbered(i), [&answered, i](const AlertAnswer& a) {
            answered.emplace_back(i, a.button);
        });
    }
    EXPECT_TRUE(dialogs.alertShown());
    EXPECT_EQ(dialogs.alerts().size(), 1u);
    EXPECT_EQ(dialogs.waitingAlerts(), Dialogs::kMaxWaitingAlerts);
    for (std::size_t i = 0; i <= Dialogs::kMaxWaitingAlerts; ++i) {
        ASSERT_TRUE(dialogs.answerHeldAlert(static_cast<int>(i % 3) + 1));
    }
    EXPECT_FALSE(dialogs.answerHeldAlert(1));
    EXPECT_FALSE(dialogs.alertShown());
    ASSERT_EQ(answered.size(), Dialogs::kMaxWaitingAlerts + 1);
    for (std::size_t i = 0; i < answered.size(); ++i) {
        EXPECT_EQ(answered[i], std::make_pair(i, std::optional<int>(static_cast<int>(i % 3) + 1)));
        EXPECT_EQ(dialogs.alerts()[i], numbered(i));
    }
    EXPECT_EQ(dialogs.mostAlertsAtOnce(), 1);

    // Answered at once, 20,000 alerts run one after the other, not one inside the other.
    test::ScriptedDialogs direct;
    const auto chain = chainOfAlerts(
        direct, [](int) { return numbered(0); }, 20000);
    EXPECT_EQ(chain.answered, 20001);
    EXPECT_EQ(chain.deepest, 1);
    EXPECT_EQ(direct.mostAlertsAtOnce(), 1);
}

AlertRequest withButtons(std::size_t n, std::optional<std::vector<std::string>> buttons,
                         std::optional<std::size_t> cancel) {
    AlertRequest request = numbered(n);
    request.buttons = std::move(buttons);
    request.cancelButton = cancel;
    return request;
}

// Callers of identical alerts: the alert waits once and its one answer reaches every caller, in
// the order they asked.
TEST(AlertQueue, IdenticalAlertsAnswerEveryCallerInTheOrderTheyAsked) {
    struct Case {
        const char* name;
        bool anotherUp;     // an unrelated alert is up when they ask
        std::size_t shown;  // times the identical alert comes up
    };
    const std::vector<Case> cases{
        {"behind another alert: shown once", true, 1},
        {"with nothing up: the first at once, the other two together", false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedDialogs dialogs;
        dialogs.holdAlerts(true);
        if (c.anotherUp) {
            dialogs.runAlert(numbered(9));
        }
        std::vector<std::pair<int, std::optional<int>>> answers;
        for (int caller = 1; caller <= 3; ++caller) {
            dialogs.runAlert(numbered(1), [&answers, caller](const AlertAnswer& answer) {
                answers.emplace_back(caller, answer.button);
            });
        }
        EXPECT_EQ(dialogs.waitingAlerts(), 1u);
        int button = 0;
        while (dialogs.answerHeldAlert(++button)) {
        }
        const std::size_t first = c.anotherUp ? 1 : 0;
        const int last = static_cast<int>(c.shown) + (c.anotherUp ? 1 : 0);
        EXPECT_EQ(dialogs.alerts().size(), first + c.shown);
        // Caller 1 had its own showing when nothing was up; the others share the last one.
        const std::vector<std::pair<int, std::optional<int>>> expected =
            c.anotherUp
                ? std::vector<std::pair<int, std::optional<int>>>{{1, last}, {2, last}, {3, last}}
                : std::vector<std::pair<int, std::optional<int>>>{{1, 1}, {2, last}, {3, last}};
        EXPECT_EQ(answers, expected);
    }
}

// What a choice does beyond answering runs once for the alert shown, before the answers of all
// who asked for it; an alert the full queue does not take is never acted on.
TEST(AlertQueue, AnIdenticalAlertIsActedOnOnceAndAnswersEveryCaller) {
    test::ScriptedDialogs dialogs;
    dialogs.holdAlerts(true);
    dialogs.runAlert(numbered(9));
    std::vector<std::string> events;
    for (int caller = 1; caller <= 3; ++caller) {
        dialogs.runAlert(
            numbered(1),
            [&events, caller](const AlertAnswer&) {
                events.push_back("acted " + std::to_string(caller));
            },
            [&events, caller](const AlertAnswer&) {
                events.push_back("answered " + std::to_string(caller));
            });
    }
    for (std::size_t i = 2; i <= Dialogs::kMaxWaitingAlerts; ++i) {
        dialogs.runAlert(numbered(i + 100));
    }
    dialogs.runAlert(
        numbered(2), [&events](const AlertAnswer&) { events.push_back("acted past the limit"); },
        [&events](const AlertAnswer&) { events.push_back("answered past the limit"); });
    EXPECT_EQ(events, std::vector<std::string>{"answered past the limit"});
    events.clear();
    ASSERT_TRUE(dialogs.answerHeldAlert(1));
    ASSERT_TRUE(dialogs.answerHeldAlert(1));
    EXPECT_EQ(events,
              (std::vector<std::string>{"acted 1", "answered 1", "answered 2", "answered 3"}));
}

// The queue keeps kMaxWaitingAlerts distinct alerts behind the one shown. One more is not shown:
// its caller is answered at once as if it had cancelled, while the shown alert is still up.
TEST(AlertQueue, AnAlertPastTheLimitAnswersItsCallerAsCancelled) {
    const std::size_t limit = Dialogs::kMaxWaitingAlerts;
    struct Case {
        const char* name;
        std::size_t asked;  // distinct alerts asked for behind the one shown
        AlertRequest last;  // the last of them
        std::optional<AlertAnswer> lastAnsweredAtOnce;
    };
    const auto two = std::vector<std::string>{"Open", "Cancel"};
    const auto four = std::vector<std::string>{"Save", "Settings", "Get", "Cancel"};
    const std::vector<Case> cases{
        {"just under the limit", limit - 1, withButtons(500, two, 1), std::nullopt},
        {"at the limit", limit, withButtons(500, two, 1), std::nullopt},
        {"just over: the cancel button", limit + 1, withButtons(500, two, 1),
         AlertAnswer{2, false}},
        {"just over: no cancel button", limit + 1, withButtons(500, two, std::nullopt),
         AlertAnswer{std::nullopt, false}},
        {"just over: the cancel button is the fourth", limit + 1, withButtons(500, four, 3),
         AlertAnswer{std::nullopt, false}},
        {"just over: OK alone, which cancels", limit + 1, withButtons(500, std::nullopt, 0),
         AlertAnswer{1, false}},
        {"just over: a box ticked when shown reads unticked",
         limit + 1,
         {"t", "m", AlertIcon::application, two, "box", true, 1},
         AlertAnswer{2, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedDialogs dialogs;
        dialogs.holdAlerts(true);
        std::map<std::size_t, std::vector<AlertAnswer>> answers;
        const auto keep = [&answers](std::size_t n) {
            return [&answers, n](const AlertAnswer& answer) { answers[n].push_back(answer); };
        };
        dialogs.runAlert(numbered(9999), keep(9999));
        for (std::size_t i = 0; i + 1 < c.asked; ++i) {
            dialogs.runAlert(numbered(i), keep(i));
        }
        dialogs.runAlert(c.last, keep(500));
        EXPECT_EQ(dialogs.waitingAlerts(), std::min(c.asked, limit));
        if (c.lastAnsweredAtOnce) {
            EXPECT_EQ(answers[500], std::vector<AlertAnswer>{*c.lastAnsweredAtOnce});
        } else {
            EXPECT_TRUE(answers[500].empty());
        }
        EXPECT_EQ(answers.count(9999), 0u);  // the one shown is still up
        while (dialogs.answerHeldAlert(1)) {
        }
        // Every caller has exactly one answer; the one not shown kept its cancelled answer.
        EXPECT_EQ(answers.size(), c.asked + 1);
        for (const auto& [n, got] : answers) {
            EXPECT_EQ(got.size(), 1u) << n;
        }
        EXPECT_EQ(dialogs.alerts().size(), std::min(c.asked, limit) + 1);
        EXPECT_EQ(dialogs.mostAlertsAtOnce(), 1);
    }
}

// One waiting alert takes kMaxCallersPerAlert callers, each answered with the user's answer; one
// more is answered at once as if the alert had been cancelled, while the alert is still up.
TEST(AlertQueue, AnAlertTakesABoundedNumberOfCallers) {
    const std::size_t bound = Dialogs::kMaxCallersPerAlert;
    struct Case {
        const char* name;
        std::size_t callers;  // of the waiting alert
        std::size_t turnedAway;
    };
    const std::vector<Case> cases{
        {"just under the bound", bound - 1, 0},
        {"at the bound", bound, 0},
        {"just over the bound", bound + 1, 1},
        {"three times the bound", 3 * bound, 2 * bound},
    };
    const AlertRequest asked = withButtons(1, std::vector<std::string>{"Open", "Cancel"}, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedDialogs dialogs;
        dialogs.holdAlerts(true);
        dialogs.runAlert(numbered(9999));
        std::vector<std::vector<AlertAnswer>> answers(c.callers);
        for (std::size_t i = 0; i < c.callers; ++i) {
            dialogs.runAlert(asked,
                             [&answers, i](const AlertAnswer& a) { answers[i].push_back(a); });
        }
        EXPECT_EQ(dialogs.waitingAlerts(), 1u);
        // The first callers wait; the later ones heard the cancel button at once.
        for (std::size_t i = 0; i < c.callers; ++i) {
            const auto expected = i < c.callers - c.turnedAway
                                      ? std::vector<AlertAnswer>{}
                                      : std::vector<AlertAnswer>{{2, false}};
            ASSERT_EQ(answers[i], expected) << i;
        }
        while (dialogs.answerHeldAlert(1)) {
        }
        for (std::size_t i = 0; i < c.callers; ++i) {
            const auto expected =
                i < c.callers - c.turnedAway ? AlertAnswer{1, false} : AlertAnswer{2, false};
            ASSERT_EQ(answers[i], std::vector<AlertAnswer>{expected}) << i;
        }
        EXPECT_EQ(dialogs.alerts().size(), 2u);
    }
}

// What the callers of one waiting alert keep together, as their askers named it, is bounded
// too: a caller that would take them past the bound is answered at once as if the alert had been
// cancelled, also the first of an alert, and callers that keep nothing are held to the count
// alone.
TEST(AlertQueue, AnAlertsCallersKeepABoundedNumberOfBytes) {
    const std::size_t bound = Dialogs::kMaxCallerBytesPerAlert;
    struct Case {
        const char* name;
        std::vector<std::size_t> keeps;  // of each caller of the waiting alert, in order
        std::vector<bool> turnedAway;
    };
    const std::vector<Case> cases{
        {"nothing kept", std::vector<std::size_t>(Dialogs::kMaxCallersPerAlert, 0),
         std::vector<bool>(Dialogs::kMaxCallersPerAlert, false)},
        {"at the bound", {bound / 2, bound / 2, 0}, {false, false, false}},
        {"a byte over the bound", {bound / 2, bound / 2, 1, 0}, {false, false, true, false}},
        {"a later one still fits", {bound - 10, 11, 10}, {false, true, false}},
        {"the first alone over it", {bound + 1, 5}, {true, false}},
    };
    const AlertRequest asked = withButtons(1, std::vector<std::string>{"Open", "Cancel"}, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedDialogs dialogs;
        dialogs.holdAlerts(true);
        dialogs.runAlert(numbered(9999));
        std::vector<std::vector<AlertAnswer>> answers(c.keeps.size());
        for (std::size_t i = 0; i < c.keeps.size(); ++i) {
            const Dialogs::AskedFrom asking(dialogs, nullptr, c.keeps[i]);
            dialogs.runAlert(asked,
                             [&answers, i](const AlertAnswer& a) { answers[i].push_back(a); });
        }
        EXPECT_EQ(dialogs.waitingAlerts(), 1u);
        for (std::size_t i = 0; i < c.keeps.size(); ++i) {
            const auto expected =
                c.turnedAway[i] ? std::vector<AlertAnswer>{{2, false}} : std::vector<AlertAnswer>{};
            ASSERT_EQ(answers[i], expected) << i;
        }
        while (dialogs.answerHeldAlert(1)) {
        }
        for (std::size_t i = 0; i < c.keeps.size(); ++i) {
            const AlertAnswer expected =
                c.turnedAway[i] ? AlertAnswer{2, false} : AlertAnswer{1, false};
            ASSERT_EQ(answers[i], std::vector<AlertAnswer>{expected}) << i;
        }
        EXPECT_EQ(dialogs.alerts().size(), 2u);
    }
}

// Floods stay as cheap as before: copies of one alert wait once, distinct ones past the limit
// are answered at once, and neither deepens the stack, even when each answer asks again.
TEST(AlertQueue, FloodsStayBoundedAndEveryCallerIsAnswered) {
    const std::size_t limit = Dialogs::kMaxWaitingAlerts;
    struct Case {
        const char* name;
        std::size_t distinct;
        std::size_t repeats;
        std::size_t waiting;
    };
    const std::vector<Case> cases{
        {"6,000 copies of one alert", 1, 6000, 1},
        {"duplicates do not use up the limit", limit, 3, limit},
        {"6,000 distinct alerts", 6000, 1, limit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedDialogs dialogs;
        dialogs.holdAlerts(true);
        int calls = 0;
        dialogs.runAlert(numbered(99999), [&](const AlertAnswer&) { ++calls; });
        for (std::size_t r = 0; r < c.repeats; ++r) {
            for (std::size_t i = 0; i < c.distinct; ++i) {
                dialogs.runAlert(numbered(i), [&](const AlertAnswer&) { ++calls; });
            }
        }
        EXPECT_EQ(dialogs.waitingAlerts(), c.waiting);
        while (dialogs.answerHeldAlert(1)) {
        }
        EXPECT_EQ(calls, static_cast<int>(c.distinct * c.repeats) + 1);
        EXPECT_EQ(dialogs.alerts().size(), c.waiting + 1);
        EXPECT_EQ(dialogs.mostAlertsAtOnce(), 1);
    }

    // Each answer of an alert that is not shown asks for another one, which is not shown either:
    // 20,000 of them run one after the other, not one inside the other.
    test::ScriptedDialogs dialogs;
    dialogs.holdAlerts(true);
    for (std::size_t i = 0; i <= limit; ++i) {
        dialogs.runAlert(numbered(i));
    }
    const auto chain = chainOfAlerts(
        dialogs, [](int left) { return numbered(100000 + static_cast<std::size_t>(left)); }, 20000);
    EXPECT_EQ(chain.answered, 20001);
    EXPECT_EQ(chain.deepest, 1);
    EXPECT_EQ(dialogs.alerts().size(), 1u);
}

// An answer that asks for the same alert again gets a new showing: the callers already answered
// are not asked twice, and the new caller is not answered with the old answer.
TEST(AlertQueue, AnAnswerThatAsksAgainIsShownAgain) {
    test::ScriptedDialogs dialogs;
    dialogs.holdAlerts(true);
    dialogs.runAlert(numbered(9));
    std::vector<std::string> order;
    dialogs.runAlert(numbered(1), [&](const AlertAnswer& answer) {
        order.push_back("first " + std::to_string(*answer.button));
        dialogs.runAlert(numbered(1), [&](const AlertAnswer& again) {
            order.push_back("again " + std::to_string(*again.button));
        });
    });
    dialogs.runAlert(numbered(1), [&](const AlertAnswer& answer) {
        order.push_back("second " + std::to_string(*answer.button));
    });
    int button = 0;
    while (dialogs.answerHeldAlert(++button)) {
    }
    EXPECT_EQ(order, (std::vector<std::string>{"first 2", "second 2", "again 3"}));
    EXPECT_EQ(dialogs.alerts().size(), 3u);
}

// Asked for on other threads, identical alerts and one past the limit still answer each caller
// once, on the GUI thread, in the order each thread asked.
TEST(AlertQueue, AlertsAskedOnOtherThreadsAnswerOnTheGuiThread) {
    test::ScriptedDialogs dialogs;
    dialogs.holdAlerts(true);
    const auto twoButtons = [](std::size_t n) {
        return withButtons(n, std::vector<std::string>{"A", "B"}, 1);
    };
    for (std::size_t i = 0; i <= Dialogs::kMaxWaitingAlerts; ++i) {
        dialogs.runAlert(twoButtons(i));
    }
    std::vector<std::pair<std::string, std::optional<int>>> answers;
    std::vector<bool> onGui;
    const auto keep = [&](std::string who) {
        return [&, who](const AlertAnswer& answer) {
            onGui.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
            answers.emplace_back(who, answer.button);
        };
    };
    std::jthread asker([&] {
        dialogs.runAlert(twoButtons(1), keep("same 1"));
        dialogs.runAlert(twoButtons(1), keep("same 2"));
        dialogs.runAlert(twoButtons(777), keep("past"));
    });
    asker.join();
    EXPECT_TRUE(answers.empty());
    QCoreApplication::sendPostedEvents();
    // The one past the limit is answered at once; the two identical ones joined alert 1.
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, std::optional<int>>>{{"past", 2}}));
    while (dialogs.answerHeldAlert(1)) {
    }
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, std::optional<int>>>{
                           {"past", 2}, {"same 1", 1}, {"same 2", 1}}));
    EXPECT_EQ(onGui, std::vector<bool>(3, true));
}

// A panel opened from an alert's answer, or work queued in turn, holds the next alert back until
// it has returned.
TEST(AlertQueue, WorkInTurnRunsBetweenAlerts) {
    test::ScriptedDialogs dialogs;
    dialogs.holdAlerts(true);
    std::vector<std::string> order;
    dialogs.runAlert(numbered(1), [&](const AlertAnswer&) {
        order.push_back("answer 1");
        dialogs.runInTurn([&] {
            order.push_back("panel");
            EXPECT_TRUE(dialogs.alertShown());
            dialogs.runAlert(numbered(3), [&](const AlertAnswer&) { order.push_back("answer 3"); });
            EXPECT_EQ(dialogs.alerts().size(), 2u);  // 3 waits for the panel to close
        });
    });
    dialogs.runAlert(numbered(2), [&](const AlertAnswer&) { order.push_back("answer 2"); });
    while (dialogs.answerHeldAlert(1)) {
    }
    EXPECT_EQ(order, (std::vector<std::string>{"answer 1", "answer 2", "panel", "answer 3"}));
    EXPECT_EQ(dialogs.mostAlertsAtOnce(), 1);
}

// Dialogs that note the asking window each alert and panel came up with; alerts stay up until
// answered.
class WindowNotingDialogs final : public Dialogs {
public:
    bool answer(std::optional<int> button) {
        if (m_up.empty()) {
            return false;
        }
        auto done = std::move(m_up.front());
        m_up.erase(m_up.begin());
        done(AlertAnswer{button, false});
        return true;
    }
    std::vector<QObject*> alertWindows;
    std::vector<QObject*> panelWindows;

    SavePanelAnswer runSavePanel(const SavePanelRequest&) override {
        panelWindows.push_back(askingWindow());
        return {};
    }
    OpenPanelAnswer runOpenPanel(const OpenPanelRequest&) override {
        panelWindows.push_back(askingWindow());
        return {};
    }
    WindowPlacement placeWindowAtRightEdge(QWindow*, double, bool) override { return {}; }
    WindowLevel keyWindowLevel() override { return WindowLevel::normal; }
    void setKeyWindowLevel(WindowLevel) override {}

protected:
    void presentAlert(const AlertRequest&, AlertAnswered done) override {
        alertWindows.push_back(askingWindow());
        m_up.push_back(std::move(done));
    }

private:
    std::vector<AlertAnswered> m_up;
};

// The window of the page that asked goes with what it asked: its alert comes up with it, and each
// caller's answer, with what that answer opens next, is handled with that caller's window, also
// when an identical alert of another window was shown for both (with the first asker's window).
// What no page asked for comes up with none.
TEST(AlertQueue, TheAskingWindowGoesWithTheAlertItsAnswerAndWhatThatOpens) {
    WindowNotingDialogs dialogs;
    QObject library;
    QObject browser;
    std::vector<std::pair<std::string, QObject*>> heard;
    const auto answeredIn = [&](std::string who) {
        return [&, who](const AlertAnswer&) {
            heard.emplace_back(who, dialogs.askingWindow());
            dialogs.runInTurn([&dialogs] { dialogs.runSavePanel({}); });
        };
    };
    dialogs.runAlert(numbered(1));  // up first, asked by no page
    {
        const Dialogs::AskedFrom asking(dialogs, &library);
        EXPECT_EQ(dialogs.askingWindow(), &library);
        dialogs.runAlert(numbered(2), answeredIn("library"));
        {
            const Dialogs::AskedFrom inner(dialogs, &browser);
            dialogs.runAlert(numbered(2), answeredIn("browser"));
        }
        EXPECT_EQ(dialogs.askingWindow(), &library);
    }
    EXPECT_EQ(dialogs.askingWindow(), nullptr);
    while (dialogs.answer(1)) {
    }
    EXPECT_EQ(dialogs.alertWindows, (std::vector<QObject*>{nullptr, &library}));
    EXPECT_EQ(heard, (std::vector<std::pair<std::string, QObject*>>{{"library", &library},
                                                                    {"browser", &browser}}));
    EXPECT_EQ(dialogs.panelWindows, (std::vector<QObject*>{&library, &browser}));
    EXPECT_EQ(dialogs.askingWindow(), nullptr);
}

// While held (as a window is built and brought up), nothing comes up: the alerts and the work in
// turn asked for meanwhile wait, each with the window that asked, and come up in the order they
// were asked once the last hold has ended.
TEST(AlertQueue, WhatIsAskedWhileHeldComesUpOnceTheLastHoldEnds) {
    WindowNotingDialogs dialogs;
    QObject tool;
    std::vector<std::string> order;
    {
        const Dialogs::Hold outer(dialogs);
        {
            const Dialogs::Hold inner(dialogs);
            const Dialogs::AskedFrom asking(dialogs, &tool);
            dialogs.runAlert(numbered(1), [&](const AlertAnswer&) { order.push_back("answer 1"); });
            dialogs.runInTurn([&] {
                order.push_back("panel");
                dialogs.runOpenPanel({});
            });
            dialogs.runAlert(numbered(2), [&](const AlertAnswer&) { order.push_back("answer 2"); });
        }
        EXPECT_TRUE(dialogs.alertWindows.empty());
        EXPECT_FALSE(dialogs.alertShown());
        EXPECT_EQ(dialogs.waitingAlerts(), 2u);
    }
    EXPECT_EQ(dialogs.alertWindows, std::vector<QObject*>{&tool});
    while (dialogs.answer(1)) {
    }
    EXPECT_EQ(order, (std::vector<std::string>{"answer 1", "panel", "answer 2"}));
    EXPECT_EQ(dialogs.alertWindows, (std::vector<QObject*>{&tool, &tool}));
    EXPECT_EQ(dialogs.panelWindows, std::vector<QObject*>{&tool});
}

TEST(AlertQueue, ErrorAlertCarriesTheWarningSignAndTheToolkitButton) {
    test::ScriptedDialogs dialogs;
    dialogs.Dialogs::showAlert("Title", "Message");
    ASSERT_EQ(dialogs.alerts().size(), 1u);
    EXPECT_EQ(dialogs.alerts()[0],
              (AlertRequest{"Title", "Message", AlertIcon::warning, std::vector<std::string>{},
                            std::nullopt, std::nullopt, std::nullopt}));
}

}  // namespace
}  // namespace orvane::platform
