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
    EXPECT_EQ(
        dialogs.runAlert(
            {"t", "m", std::nullopt, std::vector<std::string>{"A", "B"}, "box", true, 1}),
        AlertAnswer{});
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
    const AlertRequest withBox{"t", "m", std::nullopt, std::nullopt, "box", true, std::nullopt};
    const AlertRequest withoutBox{"t",          "m",  std::nullopt, std::nullopt,
                                  std::nullopt, true, std::nullopt};
    EXPECT_EQ(dialogs.runAlert(withoutBox), (AlertAnswer{2, false}));
    EXPECT_EQ(dialogs.runAlert(withBox), (AlertAnswer{1, true}));
    EXPECT_EQ(dialogs.runAlert(withBox), (AlertAnswer{std::nullopt, true}));
    EXPECT_EQ(dialogs.alerts().size(), 3u);
    EXPECT_EQ(dialogs.unusedAnswers(), 0u);
}

}  // namespace
}  // namespace orvane::platform
