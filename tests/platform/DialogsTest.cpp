#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <QRect>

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
    int depth = 0;
    int deepest = 0;
    int count = 0;
    std::function<void(int)> chain = [&](int left) {
        direct.runAlert(numbered(0), [&, left](const AlertAnswer&) {
            ++count;
            deepest = std::max(deepest, ++depth);
            if (left > 0) {
                chain(left - 1);
            }
            --depth;
        });
    };
    chain(20000);
    EXPECT_EQ(count, 20001);
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(direct.mostAlertsAtOnce(), 1);
}

TEST(AlertQueue, WaitingLimitAndDuplicates) {
    struct Case {
        const char* name;
        std::size_t distinct;  // distinct alerts asked for after the one shown
        std::size_t repeats;   // each asked for this many times
        std::size_t waiting;
    };
    const std::size_t limit = Dialogs::kMaxWaitingAlerts;
    const std::vector<Case> cases{
        {"just under the limit", limit - 1, 1, limit - 1},
        {"at the limit", limit, 1, limit},
        {"just over the limit: the last is dropped", limit + 1, 1, limit},
        {"the same alert many times waits once", 1, 6000, 1},
        {"duplicates do not use up the limit", limit, 3, limit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedDialogs dialogs;
        dialogs.holdAlerts(true);
        int calls = 0;
        dialogs.runAlert(numbered(9999), [&](const AlertAnswer&) { ++calls; });
        for (std::size_t r = 0; r < c.repeats; ++r) {
            for (std::size_t i = 0; i < c.distinct; ++i) {
                dialogs.runAlert(numbered(i), [&](const AlertAnswer&) { ++calls; });
            }
        }
        EXPECT_EQ(dialogs.waitingAlerts(), c.waiting);
        while (dialogs.answerHeldAlert(1)) {
        }
        EXPECT_EQ(calls, static_cast<int>(c.waiting) + 1);
        EXPECT_EQ(dialogs.mostAlertsAtOnce(), 1);
    }
    // An alert like the one shown (not waiting) is asked again after it.
    test::ScriptedDialogs dialogs;
    dialogs.holdAlerts(true);
    dialogs.runAlert(numbered(1));
    dialogs.runAlert(numbered(1));
    EXPECT_EQ(dialogs.waitingAlerts(), 1u);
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
