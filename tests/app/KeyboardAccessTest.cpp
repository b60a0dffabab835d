// The shell from the keyboard alone: every control of the title bars and the settings is a Tab
// stop in reading order with a name to announce, F10 opens the primary menu, radio groups take
// the arrows, and a tool page's cover keeps the keyboard from the controls under it.
#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "app/BaseToolView.h"
#include "app/BaseToolViewModel.h"
#include "app/BrowserWindowFixture.h"
#include "app/HomeView.h"
#include "app/HomeViewModel.h"
#include "app/LibraryTitlebarView.h"
#include "app/ScrollWindow.h"
#include "app/SettingsView.h"
#include "app/TitleBar.h"
#include "app/ToolsMenuView.h"
#include "support/FocusRingPixels.h"
#include "support/FocusWalk.h"
#include "ui/StyledButton.h"
#include "ui/StyledToggle.h"
#include "ui/ThemeSwitch.h"

namespace orvane::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// Starts the shell through the browser window fixture; each test either calls home() or runs the
// launch steps itself.
class Keyboard : public BrowserWindowFixture {
protected:
    // Runs both launch steps, then answers the main window's content as the library view;
    // EXPECT_NE is used because a fatal assertion cannot sit in a function that returns a value.
    HomeView& home() {
        auto& app = start();
        app.applicationDidFinishLaunching();
        app.finishInitialing();
        auto* view = qobject_cast<HomeView*>(app.mainWindow()->content());
        EXPECT_NE(view, nullptr);
        return *view;
    }
};

// The names of the walk's widgets that lie in `part`, in the order reached.
std::vector<std::string> namesWithin(const std::vector<QWidget*>& walk, const QWidget& part) {
    std::vector<QWidget*> inside;
    // copy_if keeps the walk's order, so the names come back in Tab order, and every widget
    // outside part is dropped.
    std::copy_if(walk.begin(), walk.end(), std::back_inserter(inside),
                 [&](QWidget* widget) { return part.isAncestorOf(widget); });
    return focusNames(inside);
}

// The whole window is walked, but only the title bar's stops are compared, in reading order from
// Tools to Main Menu.
TEST_F(Keyboard, TabReachesEveryTitleBarButtonOfTheLibraryInReadingOrder) {
    HomeView& view = home();
    const auto walk = tabWalk(*view.window());
    EXPECT_THAT(namesWithin(walk, *view.titleBar()),
                ElementsAre("Tools", "Reload", "Help", "Keep on Top", "Main Menu"));
    // Each icon-only button has a tooltip that says what it does, the same as its name.
    for (QWidget* widget : walk) {
        // Stops in the page content are skipped; only title bar buttons must carry a tooltip equal
        // to their accessible name.
        if (!view.titleBar()->isAncestorOf(widget)) {
            continue;
        }
        SCOPED_TRACE(focusName(widget));
        EXPECT_FALSE(widget->toolTip().isEmpty());
        EXPECT_EQ(widget->toolTip(), widget->accessibleName());
    }
}

// Here finishInitialing runs after the view is looked up, and the window is activated before any
// key. Focus rests on the view itself until the first Tab moves it to the Tools toggle, which then
// shows its ring.
TEST_F(Keyboard, TheLibraryOpensWithoutARingAndTheFirstTabReachesTheFirstButton) {
    auto& app = start();
    app.applicationDidFinishLaunching();
    auto* view = qobject_cast<HomeView*>(app.mainWindow()->content());
    ASSERT_NE(view, nullptr);
    app.finishInitialing();
    activate(*view->window());
    EXPECT_EQ(QApplication::focusWidget(), view);
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), view->titleBar()->toolsToggle());
    EXPECT_TRUE(view->titleBar()->toolsToggle()->showsFocusRing());
}

TEST_F(Keyboard, SpaceAndReturnPressTheFocusedButtonsAndToggles) {
    HomeView& view = home();
    activate(*view.window());
    TitleBar& bar = *view.titleBar()->titleBar();
    // Focus is given with a Tab reason so the button counts as keyboard-focused; Space then pins
    // and Return unpins, each press flipping the state.
    bar.pinButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(bar.pinButton(), Qt::Key_Space);
    EXPECT_TRUE(bar.isPinned());
    QTest::keyClick(bar.pinButton(), Qt::Key_Return);
    EXPECT_FALSE(bar.isPinned());
    EXPECT_TRUE(bar.pinButton()->showsFocusRing());
    // A click focuses without the ring.
    QTest::mouseClick(bar.pinButton(), Qt::LeftButton);
    EXPECT_TRUE(bar.pinButton()->hasFocus());
    EXPECT_FALSE(bar.pinButton()->showsFocusRing());

    // The tools toggle opens its menu on Space; the menu is closed at the end so no popup outlives
    // the test.
    StyledToggle* tools = view.titleBar()->toolsToggle();
    tools->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tools, Qt::Key_Space);
    EXPECT_TRUE(view.titleBar()->toolsMenu()->isVisible());
    view.titleBar()->toolsMenu()->close();
}

TEST_F(Keyboard, F10OpensThePrimaryMenuWithItsFirstCommandChosen) {
    HomeView& view = home();
    activate(*view.window());
    // Focus starts on Reload rather than on the menu button, so F10 works from another title bar
    // control; waitFor is used because the menu need not be visible right after the key.
    view.titleBar()->reloadButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
    QMenu* menu = view.titleBar()->primaryMenu();
    ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }));
    ASSERT_NE(menu->activeAction(), nullptr);
    EXPECT_EQ(menu->activeAction()->text().toStdString(), "Settings…");
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_FALSE(menu->isVisible());
}

// Each case sets the chosen host before a fresh SettingsView is built, so the page reads it.
// Exactly three stops remain: the theme picker, the chosen radio alone and Show Log File, because
// the unchosen radios are reached by arrows, not by Tab.
TEST_F(Keyboard, SettingsTabOrderEntersTheHostRadiosAtTheChosenOne) {
    auto& model = makeDelegate().rootViewModel();
    struct Case {
        int chosen;
        const char* name;
    };
    for (const Case& c : {Case{1, "PowerPoint"}, Case{2, "Keynote"}, Case{0, "None"}}) {
        SCOPED_TRACE(c.name);
        model.setSelectApplicationKindIndex(c.chosen);
        SettingsView page(model);
        const auto walk = tabWalk(page);
        ASSERT_EQ(walk.size(), 3U) << ::testing::PrintToString(focusNames(walk));
        EXPECT_EQ(walk[0], page.themePicker());
        EXPECT_EQ(walk[1], page.hostPicker()->button(c.chosen));
        EXPECT_EQ(focusName(walk[1]), c.name);
        EXPECT_EQ(focusName(walk[2]), "Show Log File");
    }
}

// From None at index 0, each arrow moves the focus and checks as it goes, and the model follows.
// Down and Right advance, Up and Left go back, wrapping at both ends: Down from 2 gives 0, and Up
// from 0 gives 2.
TEST_F(Keyboard, ArrowsMoveWithinTheHostRadiosAndChooseAsTheyGo) {
    auto& model = makeDelegate().rootViewModel();
    model.setSelectApplicationKindIndex(0);
    SettingsView page(model);
    activate(page);
    QButtonGroup& hosts = *page.hostPicker();
    hosts.button(0)->setFocus(Qt::TabFocusReason);
    struct Step {
        int key;
        int chosen;
    };
    for (const Step& step : {Step{Qt::Key_Down, 1}, Step{Qt::Key_Right, 2}, Step{Qt::Key_Down, 0},
                             Step{Qt::Key_Up, 2}, Step{Qt::Key_Left, 1}}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(step.key));
        EXPECT_EQ(QApplication::focusWidget(), hosts.button(step.chosen));
        EXPECT_TRUE(hosts.button(step.chosen)->isChecked());
        EXPECT_EQ(model.selectApplicationKindIndex(), step.chosen);
    }
    // Tab leaves the group for the next control, Shift+Tab for the one before.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(focusName(QApplication::focusWidget()), "Show Log File");
    // Backtab from Show Log File lands on button 1, the radio the last arrow chose, and one more
    // Backtab lands on the theme picker.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), hosts.button(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), page.themePicker());
}

// A line edit and a check box stand in the frame's content. Showing the prompt must move focus
// from the edit to the Check button, drop both controls from the Tab walk and keep typing out of
// the edit.
TEST_F(Keyboard, AShownCoverTakesTheFocusAndKeepsItFromTheControlsUnderIt) {
    BaseToolViewModel model(ToolKind::joinImages);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* columns = new QLineEdit(content);
    // Named so the walk can report it as Columns below.
    columns->setObjectName("Columns");
    auto* box = new StyledToggle(ToggleStyle::metroCheckBox, "Show in folder", content);
    column->addWidget(columns);
    column->addWidget(box);
    BaseToolView frame(model, content, {});
    frame.resize(400, 300);
    activate(frame);
    columns->setFocus(Qt::TabFocusReason);

    model.setPromptMsg("Open a presentation first.");
    model.setIsShowPrompt(true);
    EXPECT_EQ(QApplication::focusWidget(), frame.checkButton());
    const auto covered = focusNames(tabWalk(frame));
    EXPECT_THAT(covered, Not(Contains("Columns")));
    EXPECT_THAT(covered, Not(Contains("Show in folder")));
    EXPECT_THAT(covered, Contains("Check"));
    // The keys go to the focused Check button, so the covered edit stays empty.
    QTest::keyClicks(QApplication::focusWidget(), "999");
    EXPECT_EQ(columns->text(), "");

    // Busy under the prompt: the prompt keeps the focus; busy alone takes it on its layer.
    model.setIsBusy(true);
    // Busy is raised before the prompt goes, so the edit must not win the focus back as the prompt
    // hides.
    model.setIsShowPrompt(false);
    EXPECT_FALSE(columns->hasFocus());
    EXPECT_THAT(focusNames(tabWalk(frame)), Not(Contains("Columns")));
    // Both covers are cleared, then busy is set alone: the busy layer itself takes the focus and
    // the typed keys.
    model.setIsBusy(false);
    model.setIsShowPrompt(false);
    model.setIsBusy(true);
    EXPECT_EQ(QApplication::focusWidget(), frame.busyLayer());
    QTest::keyClicks(QApplication::focusWidget(), "999");
    EXPECT_EQ(columns->text(), "");

    // Uncovered, the controls are Tab stops again.
    model.setIsBusy(false);
    const auto uncovered = focusNames(tabWalk(frame));
    EXPECT_THAT(uncovered, Contains("Columns"));
    EXPECT_THAT(uncovered, Contains("Show in folder"));
    // Keep on Top lies outside the content, so its presence shows the walk still reaches stops
    // beyond the uncovered controls.
    EXPECT_THAT(uncovered, Contains("Keep on Top"));
}

// A menu opened from the keyboard (Space or Return on its button) has its first item chosen, as
// F10's has, so that the arrows and Return work at once; opened by a click it has none.
TEST_F(Keyboard, AMenuOpenedFromTheKeyboardHasItsFirstItemChosen) {
    HomeView& view = home();
    activate(*view.window());
    LibraryTitlebarView& bar = *view.titleBar();
    struct Case {
        const char* name;
        QWidget* button;
        QMenu* menu;
        std::string first;
    };
    const std::vector<Case> cases{
        {"tools", bar.toolsToggle(), bar.toolsMenu(), "Design Tools"},
        {"main menu", bar.primaryMenuButton(), bar.primaryMenu(), "Settings…"},
    };
    for (const auto& c : cases) {
        // A key of 0 stands for a mouse click, the only case in which no item may be active. Each
        // pass focuses the button with a Tab reason first and ends with Escape, so the next pass
        // opens the menu afresh.
        for (const int key : {int(Qt::Key_Space), int(Qt::Key_Return), 0}) {
            SCOPED_TRACE(std::string(c.name) + (key == Qt::Key_Space    ? " by Space"
                                                : key == Qt::Key_Return ? " by Return"
                                                                        : " by a click"));
            c.button->setFocus(Qt::TabFocusReason);
            if (key != 0) {
                QTest::keyClick(c.button, Qt::Key(key));
            } else {
                QTest::mouseClick(c.button, Qt::LeftButton);
            }
            ASSERT_TRUE(waitFor([&] { return c.menu->isVisible(); }));
            if (key != 0) {
                ASSERT_NE(c.menu->activeAction(), nullptr);
                EXPECT_EQ(c.menu->activeAction()->text().toStdString(), c.first);
            } else {
                EXPECT_EQ(c.menu->activeAction(), nullptr);
            }
            QTest::keyClick(c.menu, Qt::Key_Escape);
            ASSERT_FALSE(c.menu->isVisible());
        }
    }
}

// Settings' controls show the title bar's ring (two pixels of the accent colour at the edge)
// when the keyboard moves the focus; the first control shows it at once when a key opened the
// window, and not when a click did.
TEST_F(Keyboard, SettingsShowTheTitleBarsRingWhenTheKeyboardMovesTheFocus) {
    struct Case {
        const char* name;
        bool byKey;
        Appearance appearance;
    };
    // Both key cases open Settings with Ctrl+, sent to the focused pin button, one in light and
    // one in dark. The click case opens it through the main menu's first item, which the F10 test
    // shows is Settings….
    for (const Case& c : {Case{"Ctrl+, in light", true, Appearance::light},
                          Case{"Ctrl+, in dark", true, Appearance::dark},
                          Case{"a click on its menu item", false, Appearance::light}}) {
        SCOPED_TRACE(c.name);
        // Set before home() builds the window; after the loop, light is put back for later tests.
        ThemeSwitch::instance().setAppearance(c.appearance);
        HomeView& view = home();
        activate(*view.window());
        // The title bar's ring, for comparison.
        StyledButton* pin = view.titleBar()->titleBar()->pinButton();
        pin->setFocus(Qt::TabFocusReason);
        // The pin button, keyboard-focused, must show the ring that the Settings controls are
        // compared against below.
        ASSERT_TRUE(showsTheRing(*pin));

        if (c.byKey) {
            QTest::keyClick(pin, Qt::Key_Comma, Qt::ControlModifier);
        } else {
            QMenu* menu = view.titleBar()->primaryMenu();
            QTest::mouseClick(view.titleBar()->primaryMenuButton(), Qt::LeftButton);
            ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }));
            QTest::mouseClick(menu, Qt::LeftButton, {},
                              menu->actionGeometry(menu->actions().constFirst()).center());
        }
        // Settings opens as its own window under the name preferences, and is activated here
        // before its focus is checked.
        ScrollWindow* window = delegate->window("preferences");
        ASSERT_NE(window, nullptr);
        activate(*window);
        auto* page = qobject_cast<SettingsView*>(window->content());
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), page->themePicker());
        // The theme picker holds the focus either way, but shows the ring only when a key opened
        // the window.
        EXPECT_EQ(showsTheRing(*page->themePicker()), c.byKey);

        // Tab moves on to the chosen radio and then to Show Log File, which rings; the ring leaves
        // the picker along with the focus.
        QTest::keyClick(page->themePicker(), Qt::Key_Tab);
        EXPECT_FALSE(showsTheRing(*page->themePicker()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), page->showLogButton());
        EXPECT_TRUE(showsTheRing(*page->showLogButton()));
        // Two Backtabs return to the picker, which now rings even in the click case, because the
        // keyboard moved the focus there.
        QTest::keyClick(page->showLogButton(), Qt::Key_Backtab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        ASSERT_EQ(QApplication::focusWidget(), page->themePicker());
        EXPECT_TRUE(showsTheRing(*page->themePicker()));
        EXPECT_FALSE(showsTheRing(*page->showLogButton()));
        // The delegate is reset so that the next pass's home() starts the app again.
        delegate.reset();
    }
    ThemeSwitch::instance().setAppearance(Appearance::light);
}

}  // namespace
}  // namespace orvane::test
