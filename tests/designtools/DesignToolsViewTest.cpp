/*
 * Exercises the design tools page through its widgets. A fixture builds the page as the shell's
 * window content, shows it and lets layout settle. Tests then read geometry, accessible names,
 * tints and where clicks land. runs() records each script a click led to, with its text and
 * thread, and the platform's dialogs record alerts, so a test can tell a click that acted from one
 * that was swallowed. The last two tests go through the app delegate and check that building or
 * opening the tool registers the page's view model under its name.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "DesignToolsFixture.h"
#include "app/AppDelegate.h"
#include "app/BaseToolView.h"
#include "app/ScrollWindow.h"
#include "app/ShellFixture.h"
#include "app/ToolRegistry.h"
#include "app/UrlRouting.h"
#include "designtools/DesignTools.h"
#include "designtools/DesignToolsButton.h"
#include "designtools/DesignToolsRowView.h"
#include "designtools/DesignToolsView.h"
#include "designtools/DesignToolsViewModel.h"
#include "designtools/DividerView.h"
#include "designtools/FillerView.h"
#include "support/AccessibleNames.h"
#include "ui/Palette.h"
#include "ui/RightClickableView.h"
#include "ui/StyledButton.h"

namespace orvane::test {
namespace {

// The page as the shell shows it, laid out.
class DesignToolsPage : public DesignToolsFixture {
protected:
    // Builds a fresh page on the fixture's root model; resetting page destroys any page from an
    // earlier call, and the fixture keeps ownership.
    DesignToolsView& show() {
        page.reset(designToolsWindowContent(*root, {}));
        page->show();
        // Lets the layout pass run so the sizes and positions read by the tests are the laid-out
        // ones.
        QCoreApplication::processEvents();
        return *page;
    }

    std::unique_ptr<DesignToolsView> page;
};

// Rectangle of widget in the ancestor's coordinates: its origin is mapped through every parent in
// between and its own size is kept, so rows nested in a band can be compared to the band.
QRect geometryIn(const QWidget& widget, const QWidget& ancestor) {
    return QRect(widget.mapTo(&ancestor, QPoint(0, 0)), widget.size());
}

// Only immediate children, so fillers and dividers nested inside a row are not counted against the
// band.
template <typename T>
QList<T*> directChildren(const QWidget& parent) {
    return parent.findChildren<T*>(QString(), Qt::FindDirectChildrenOnly);
}

TEST_F(DesignToolsPage, EveryButtonWithoutTextHasAnAccessibleName) {
    auto& view = show();
    // An empty list means no button lacks a name. The next check makes sure there were text-less
    // buttons to inspect, so the test cannot pass with nothing checked.
    EXPECT_EQ(test::unnamedButtons(view), std::vector<std::string>());
    EXPECT_GT(test::textlessButtons(view).size(), 0);
    // The icon button under a click area is named as the area's tip says.
    for (auto* button : view.findChildren<DesignToolsButton*>())
        EXPECT_EQ(button->button()->accessibleName(), button->clickArea()->toolTip());
}

TEST_F(DesignToolsPage, Layout_SixRowsInThreeBandsFillTheWidthExactly) {
    auto& view = show();
    // 273 = 136 for each half of a band plus 1 for the vertical divider between them.
    EXPECT_EQ(view.width(), 273);
    // Showing the page registers its view model under this name.
    EXPECT_EQ(toolRegistry().find("DesignToolsViewModel"), &view.viewModel());

    const std::pair<DesignToolsRowView*, DesignToolsRowView*> bands[] = {
        {view.alignmentRow(), view.sizeRow()},
        {view.selectionRow(), view.rotationRow()},
        {view.dockRow(), view.placeholder()},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QWidget& band = *view.band(i);
        EXPECT_EQ(band.width(), 273);
        // The left half starts at the band's origin and the right half at 137, just past the
        // divider at x = 136.
        EXPECT_EQ(geometryIn(*bands[i].first, band), QRect(0, 0, 136, bands[i].first->height()));
        EXPECT_EQ(geometryIn(*bands[i].second, band).left(), 137);
        EXPECT_EQ(bands[i].second->width(), 136);
        // Fillers placed directly in a band collapse to zero width, so they take none of the 273
        // points.
        for (auto* filler : directChildren<FillerView>(band)) {
            EXPECT_EQ(filler->width(), 0);
        }
        const auto dividers = directChildren<DividerView>(band);
        ASSERT_EQ(dividers.size(), 1U);
        EXPECT_EQ(geometryIn(*dividers[0], band), QRect(136, 0, 1, band.height()));
    }
    // The horizontal dividers between the bands stand 12 points in from either side.
    const auto dividers = view.findChildren<DividerView*>();
    int horizontal = 0;
    for (auto* divider : dividers) {
        if (divider->orientation() == Qt::Horizontal) {
            ++horizontal;
            // 273 - 24 = 249 wide, starting at 12, which leaves 12 points on the right as well.
            EXPECT_EQ(geometryIn(*divider, view).left(), 12);
            EXPECT_EQ(divider->width(), 273 - 24);
        }
    }
    // Exactly two horizontal dividers, one between each pair of the three bands.
    EXPECT_EQ(horizontal, 2);

    // Buttons and blanks: 32-point squares, the selection row's empty slots 32 then 28.
    for (auto* button : view.findChildren<DesignToolsButton*>()) {
        EXPECT_EQ(button->size(), QSize(32, 32)) << button->localizedKey();
        // The 20-point icon sits 6 in from each edge (6 + 20 + 6 = 32), while the click area
        // covers the whole square.
        EXPECT_EQ(button->button()->geometry(), QRect(6, 6, 20, 20));
        EXPECT_EQ(button->clickArea()->geometry(), QRect(0, 0, 32, 32));
    }
    const auto& selection = view.selectionRow()->lines();
    // lines() is indexed by line, then by slot.
    EXPECT_EQ(selection[0][2]->size(), QSize(32, 32));
    EXPECT_EQ(selection[1][2]->size(), QSize(28, 28));
    EXPECT_EQ(selection[2][2]->size(), QSize(28, 28));
    EXPECT_EQ(view.rotationRow()->lines()[0][2]->size(), QSize(32, 32));
    // The size row's last line is two buttons wide.
    EXPECT_EQ(view.sizeRow()->lines()[2].size(), 2U);
    // 64 = two 32-point buttons side by side.
    EXPECT_EQ(view.sizeRow()->lines()[2][1]->parentWidget()->width(), 64);

    // The rotation row's filler takes the height its two lines leave beside the three of the
    // selection row; the other rows keep their own height at the top of the band.
    ASSERT_NE(view.rotationRow()->filler(), nullptr);
    EXPECT_EQ(view.rotationRow()->height(), view.selectionRow()->height());
    // 96 by 32 is the width of three 32-point buttons and the height of one.
    EXPECT_EQ(view.rotationRow()->filler()->size(), QSize(96, 32));
    // 20 + 32 + 20 = 72 points.
    EXPECT_EQ(view.placeholder()->height(), 20 + 32 + 20);
    EXPECT_GT(view.dockRow()->height(), view.placeholder()->height());

    // Titles: one line in an 80-point frame, with the same text as tooltip.
    QLabel* title = view.alignmentRow()->title();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Alignment");
    EXPECT_EQ(title->toolTip(), "Alignment");
    EXPECT_EQ(title->width(), 80);
    // Titles use a 13-pixel font; the placeholder row has no title label at all.
    EXPECT_EQ(title->font().pixelSize(), 13);
    EXPECT_EQ(view.placeholder()->title(), nullptr);
    EXPECT_EQ(view.alignmentRow()->buttonAt(0, 0)->clickArea()->toolTip(), "Align Left");
}

TEST_F(DesignToolsPage, BlanksAndPlaceholder_ShowNothingAndTakeNoClick) {
    auto& view = show();
    auto* placeholder = view.placeholder();
    // The placeholder lets mouse events pass and is drawn at zero opacity, so it keeps its layout
    // space while showing nothing.
    EXPECT_TRUE(placeholder->testAttribute(Qt::WA_TransparentForMouseEvents));
    auto* hidden = qobject_cast<QGraphicsOpacityEffect*>(placeholder->graphicsEffect());
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->opacity(), 0.0);

    // Hit-tests the blank's centre in page coordinates and walks from the widget found up to the
    // page. Nothing on that path may be a tool button, the blank itself or a right-clickable view,
    // so a click there reaches no handler.
    const auto nothingTakesClicksAt = [&](QWidget& blank) {
        const QPoint centre = blank.mapTo(&view, blank.rect().center());
        QWidget* hit = view.childAt(centre);
        for (QWidget* w = hit; w; w = w->parentWidget()) {
            EXPECT_EQ(qobject_cast<DesignToolsButton*>(w), nullptr);
            EXPECT_NE(w, &blank);
            EXPECT_EQ(qobject_cast<RightClickableView*>(w), nullptr);
        }
    };
    nothingTakesClicksAt(*placeholder);
    nothingTakesClicksAt(*view.rotationRow()->lines()[0][2]);
    nothingTakesClicksAt(*view.dockRow()->lines()[1][2]);
    nothingTakesClicksAt(*view.selectionRow()->lines()[1][2]);
    // A working button's centre is its click area.
    auto* group = view.selectionRow()->buttonAt(0, 0);
    // For a working button, the topmost widget at its centre is the click area, which therefore
    // lies above the icon button.
    EXPECT_EQ(view.childAt(group->mapTo(&view, group->rect().center())), group->clickArea());
}

TEST_F(DesignToolsPage, Buttons_IconsAreGreyUnlessPowerPointIsChosen) {
    useHost("keynote", true);
    auto& view = show();
    const auto buttons = view.findChildren<DesignToolsButton*>();
    // Thirty-two images; the reference button shows two of them in turn.
    ASSERT_EQ(buttons.size(), 31U);
    for (auto* button : buttons) {
        // Compared by address: the tint must refer to the palette's own colour object.
        EXPECT_EQ(&button->tint(), &palette::Gray2Color) << button->localizedKey();
    }
    // Still clickable with another host: the click brings up the readiness alert and no more.
    QTest::mouseClick(view.selectionRow()->buttonAt(0, 0)->clickArea(), Qt::LeftButton);
    // The alert appears asynchronously, so this polls for up to 20 seconds; no script run follows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return platform.dialogs.alerts().size() == 1; }, 20000));
    EXPECT_TRUE(runs().empty());

    // Switching the root model recolours every button at once, with no event processing in
    // between.
    root->setPptSelected(true);
    for (auto* button : buttons) {
        EXPECT_EQ(&button->tint(), &palette::ForegroundColor) << button->localizedKey();
    }
}

TEST_F(DesignToolsPage, Clicks_OnlyMousePressesOnTheClickAreaAct) {
    auto& view = show();
    auto* group = view.selectionRow()->buttonAt(0, 0);
    ASSERT_EQ(group->localizedKey(), "DesignTools.Group");

    // A right click acts at once; the group button has nothing for it.
    QTest::mouseClick(group->clickArea(), Qt::RightButton);
    EXPECT_TRUE(runs().empty());
    // The keyboard reaches nothing.
    EXPECT_EQ(group->button()->focusPolicy(), Qt::NoFocus);
    QTest::keyClick(group->button(), Qt::Key_Space);
    group->button()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(runs().empty());

    // A left click acts once the debounce has passed, on the GUI thread.
    QTest::mouseClick(group->clickArea(), Qt::LeftButton);
    // The left click acts asynchronously, so this polls until one run is recorded.
    ASSERT_TRUE(waitForRuns(1));
    EXPECT_TRUE(runs()[0].onMainThread);
    EXPECT_NE(runs()[0].text.find("group selected_shapes"), std::string::npos);
}

TEST_F(DesignToolsPage, ReferenceButton_ShowsTheReferenceInForce) {
    auto& view = show();
    // Slot (2, 2) of the alignment row holds the reference button, which starts out relative to
    // objects.
    auto* reference = view.alignmentRow()->buttonAt(2, 2);
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->localizedKey(), "DesignTools.AlignToObjects");
    const QString objectsTip = reference->clickArea()->toolTip();

    QTest::mouseClick(reference->clickArea(), Qt::LeftButton);
    // A left click flips the root model to relative-to-slide, and the button then shows the slide
    // key and a different tip.
    ASSERT_TRUE(QTest::qWaitFor([&] { return root->isRelativeToSlide(); }, 20000));
    EXPECT_EQ(reference->localizedKey(), "DesignTools.AlignToSlide");
    EXPECT_NE(reference->clickArea()->toolTip(), objectsTip);

    // Setting the model directly flips the button back, so the button follows the model's state;
    // toggling runs no script.
    root->setIsRelativeToSlide(false);
    EXPECT_EQ(reference->localizedKey(), "DesignTools.AlignToObjects");
    EXPECT_EQ(reference->clickArea()->toolTip(), objectsTip);
    EXPECT_TRUE(runs().empty());
}

using DesignToolsShell = ShellFixture;

// Each build registers its own model, so the registry entry points at the most recently built
// page.
TEST_F(DesignToolsShell, Install_TheShellBuildsThePageAndEachBuildReplacesTheRegistryEntry) {
    auto& app = makeDelegate();
    installDesignTools(app);
    std::unique_ptr<QWidget> first(app.buildToolRoot(ToolKind::designTools));
    auto* page = qobject_cast<DesignToolsView*>(first.get());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(toolRegistry().find("DesignToolsViewModel"), &page->viewModel());
    EXPECT_EQ(page->frame()->titleBar()->label(), "Design Tools");

    std::unique_ptr<QWidget> second(app.buildToolRoot(ToolKind::designTools));
    auto* again = qobject_cast<DesignToolsView*>(second.get());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(toolRegistry().find("DesignToolsViewModel"), &again->viewModel());
}

TEST_F(DesignToolsShell, OpenTool_ShowsOneWindowAndRefreshingChangesNothingVisible) {
    // PowerPoint is installed and chosen on the root model, so opening the tool meets no readiness
    // alert.
    platform.installPowerPoint();
    auto& app = makeDelegate();
    app.rootViewModel().setPptSelected(true);
    installDesignTools(app);

    openTool(ToolKind::designTools);
    auto* window = app.window("DesignToolsViewModel");
    ASSERT_NE(window, nullptr);
    auto* page = qobject_cast<DesignToolsView*>(window->content());
    ASSERT_NE(page, nullptr);
    auto& model = page->viewModel();
    // The spy starts after the first open, so it counts only what the second open triggers.
    QSignalSpy refreshed(&model, &BaseToolViewModel::lastUpdateTimeChanged);

    openTool(ToolKind::designTools);
    EXPECT_EQ(app.window("DesignToolsViewModel"), window);
    EXPECT_EQ(window->content(), page);
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_EQ(toolRegistry().find("DesignToolsViewModel"), &model);

    // The frame's check does nothing here.
    model.check();
    EXPECT_FALSE(model.isBusy());
    EXPECT_FALSE(model.isShowPrompt());
    EXPECT_TRUE(model.promptMsg().isEmpty());
    EXPECT_TRUE(platform.dialogs.alerts().empty());
}

}  // namespace
}  // namespace orvane::test
