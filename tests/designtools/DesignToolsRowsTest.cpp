/*
 * Tests the design-tools page's rows, which five view models build over the fixture's
 * HomeViewModel. It checks their layout as text, and that each button's click sends the same
 * scripts as calling the matching PowerPoint operation directly, on the expected thread. It also
 * checks that right clicks act only in the size row, that a failed readiness check shows one alert
 * and runs nothing, and how the reference button switches align and distribute between slide and
 * objects. Buttons are found by key through Rows::slot and clicked through click(). Background
 * runs are awaited with bounded polls and a wait on the background pool before the scripts are
 * compared.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "DesignToolsFixture.h"
#include "designtools/AlignmentViewModel.h"
#include "designtools/DockViewModel.h"
#include "designtools/RotationViewModel.h"
#include "designtools/SelectionViewModel.h"
#include "designtools/SizeViewModel.h"
#include "host/PowerPoint.h"

namespace orvane::test {
namespace {

// The five view models of the page and their rows, as the page makes them.
struct Rows {
    // Only the alignment view model takes the root, whose isRelativeToSlide the reference tests
    // read back. The other four are default-constructed.
    explicit Rows(HomeViewModel& root) : alignment(root) {}

    // Builds fresh rows on every call, in page order: alignment, size, selection, rotation, dock.
    std::vector<DesignToolsRow> all() {
        return {alignment.row(), size.row(), selection.row(), rotation.row(), dock.row()};
    }
    // The rows are kept in m_rows so the returned reference outlives this call. The next call to
    // slot replaces m_rows and leaves that reference dangling. A key found in no cell throws, so a
    // missing button fails the test.
    const DesignToolsSlot& slot(const std::string& key) {
        m_rows = all();
        for (const auto& row : m_rows) {
            for (const auto& line : row.lines) {
                for (const auto& cell : line) {
                    if (cell.key == key) {
                        return cell;
                    }
                }
            }
        }
        throw std::runtime_error("no button " + key);
    }

    AlignmentViewModel alignment;
    SizeViewModel size;
    SelectionViewModel selection;
    RotationViewModel rotation;
    DockViewModel dock;

private:
    std::vector<DesignToolsRow> m_rows;
};

// "key|key|hidden|empty6": a line as text.
std::string lineText(const std::vector<DesignToolsSlot>& line) {
    std::string text;
    for (const auto& cell : line) {
        if (!text.empty()) {
            text += '|';
        }
        // A hidden button shows no key, and an empty slot shows its padding, so "empty6" is a
        // blank with padding 6.
        switch (cell.kind) {
            case DesignToolsSlot::Kind::button:
                text += cell.key;
                break;
            case DesignToolsSlot::Kind::hiddenButton:
                text += "hidden";
                break;
            case DesignToolsSlot::Kind::emptySlot:
                text += "empty" + std::to_string(cell.padding);
                break;
        }
    }
    return text;
}

// The lines of a script without their indentation.
std::vector<std::string> trimmedLines(const std::string& script) {
    std::vector<std::string> lines;
    std::istringstream stream(script);
    for (std::string line; std::getline(stream, line);) {
        // An empty line, or one of spaces only, becomes an empty string instead of reaching substr
        // with npos.
        const auto first = line.find_first_not_of(' ');
        lines.push_back(first == std::string::npos ? std::string() : line.substr(first));
    }
    return lines;
}

// What the operation sends when called directly, with PowerPoint chosen and installed and the
// same random seed as the case.
std::vector<std::string> scriptsOf(const std::function<void()>& operation) {
    // A separate platform gathers only this direct call's scripts, to be compared with what a
    // click sends on the case's own platform.
    TestPlatform reference;
    reference.chooseHost("powerPoint");
    reference.installPowerPoint();
    operation();
    return reference.scripts.executed();
}

enum class Mouse { left, right };
enum class Where { mainThread, background };

// One click to test: the button's key, which mouse button, and whether its scripts must run on the
// GUI thread or in the background.
struct ButtonCase {
    std::string key;
    Mouse mouse;
    Where where;
    // The operation the click must amount to.
    std::function<void()> operation;
    // Lines (without indentation) that name the arguments the click passes.
    std::vector<std::string> lines;
};

const PowerPoint& ppt() {
    return PowerPoint::shared();
}

std::vector<ButtonCase> buttonCases() {
    using Z = ZOrderMode;
    using R = PowerPointResizeMode;
    // Align and distribute pass false for relative to slide, which matches the starting reference,
    // so their lines say "without relative to slide".
    const auto align = [](const char* key, AlignMode mode, const char* words) {
        return ButtonCase{key,
                          Mouse::left,
                          Where::background,
                          [mode] { ppt().align(mode, false); },
                          {std::string("align selected_shapes align type ") + words +
                           " without relative to slide"}};
    };
    const auto distribute = [](const char* key, DistributeMode mode, const char* words) {
        return ButtonCase{key,
                          Mouse::left,
                          Where::background,
                          [mode] { ppt().distribute(mode, false); },
                          {std::string("distribute selected_shapes distribute type ") + words +
                           " without relative to slide"}};
    };
    // A resize case's lock argument must show up as lockOn or lockOff in its lines. On the size
    // buttons a right click passes true and a left click false.
    const auto resize = [](const char* key, Mouse mouse, R kind, bool lock,
                           std::vector<std::string> lines) {
        return ButtonCase{key, mouse, Where::background, [kind, lock] { ppt().resize(kind, lock); },
                          std::move(lines)};
    };
    const auto onMain = [](const char* key, std::function<void()> operation,
                           std::vector<std::string> lines) {
        return ButtonCase{key, Mouse::left, Where::mainThread, std::move(operation),
                          std::move(lines)};
    };
    // These are the lines the resize cases look for: lockOff and lockOn show the lock value
    // passed, and the rest show which dimension or edge was matched. For the same-size button, the
    // left case checks the height line and the right case the width line, and either line only has
    // to be present.
    const std::string lockOff = "set lock aspect ratio of item_shape to false";
    const std::string lockOn = "set lock aspect ratio of item_shape to true";
    const std::string sameWidth = "set width of item_shape to target_width";
    const std::string sameHeight = "set height of item_shape to target_height";
    const std::string left =
        "set width of item_shape to ((width of item_shape) + (left position of item_shape) - "
        "target_left)";
    const std::string right =
        "set width of item_shape to (target_right - (left position of "
        "item_shape))";
    const std::string top =
        "set height of item_shape to ((height of item_shape) + (top of item_shape) - target_top)";
    const std::string bottom = "set height of item_shape to (target_bottom - (top of item_shape))";
    const std::string bothExchanged = R"(if "exchangePositionAndSize" is "exchangePosition" then)";
    return {
        align("DesignTools.AlignLeft", AlignMode::left, "align lefts"),
        align("DesignTools.AlignCenter", AlignMode::center, "align centers"),
        align("DesignTools.AlignRight", AlignMode::right, "align rights"),
        align("DesignTools.AlignTop", AlignMode::top, "align tops"),
        align("DesignTools.AlignMiddle", AlignMode::middle, "align middles"),
        align("DesignTools.AlignBottom", AlignMode::bottom, "align bottoms"),
        distribute("DesignTools.DistributeHorizontal", DistributeMode::horizontally,
                   "distribute horizontally"),
        distribute("DesignTools.DistributeVertical", DistributeMode::vertically,
                   "distribute vertically"),

        resize("DesignTools.ResizeSameHeight", Mouse::left, R::height, false,
               {lockOff, sameHeight}),
        resize("DesignTools.ResizeSameHeight", Mouse::right, R::height, true, {lockOn, sameHeight}),
        resize("DesignTools.ResizeSameWidth", Mouse::left, R::width, false, {lockOff, sameWidth}),
        resize("DesignTools.ResizeSameWidth", Mouse::right, R::width, true, {lockOn, sameWidth}),
        resize("DesignTools.ResizeSameSize", Mouse::left, R::size, false, {lockOff, sameHeight}),
        resize("DesignTools.ResizeSameSize", Mouse::right, R::size, true, {lockOn, sameWidth}),
        resize("DesignTools.ResizeSameLeft", Mouse::left, R::left, false, {lockOff, left}),
        resize("DesignTools.ResizeSameLeft", Mouse::right, R::left, true, {lockOn, left}),
        resize("DesignTools.ResizeSameRight", Mouse::left, R::right, false, {lockOff, right}),
        resize("DesignTools.ResizeSameRight", Mouse::right, R::right, true, {lockOn, right}),
        resize("DesignTools.ResizeSameTop", Mouse::left, R::top, false, {lockOff, top}),
        resize("DesignTools.ResizeSameTop", Mouse::right, R::top, true, {lockOn, top}),
        resize("DesignTools.ResizeSameBottom", Mouse::left, R::bottom, false, {lockOff, bottom}),
        resize("DesignTools.ResizeSameBottom", Mouse::right, R::bottom, true, {lockOn, bottom}),
        // The one button whose left click locks.
        resize("DesignTools.ExchangePosition", Mouse::left, R::exchange, true,
               {"set lockAspectRatio to true", bothExchanged}),
        resize("DesignTools.ExchangePosition", Mouse::right, R::exchange, false,
               {"set lockAspectRatio to false", bothExchanged}),

        onMain("DesignTools.Group", [] { ppt().group(); }, {"group selected_shapes"}),
        onMain("DesignTools.Ungroup", [] { ppt().ungroup(); }, {"ungroup item_shape"}),
        onMain("DesignTools.ArrangeBringToFront", [] { ppt().zOrder(Z::msoBringToFront); },
               {"z order selected_shapes z order position bring shape to front"}),
        onMain("DesignTools.ArrangeBringForward", [] { ppt().zOrder(Z::msoBringForward); },
               {"z order selected_shapes z order position bring shape forward"}),
        onMain("DesignTools.ArrangeSendToBack", [] { ppt().zOrder(Z::msoSendToBack); },
               {"z order selected_shapes z order position send shape to back"}),
        onMain("DesignTools.ArrangeSendBackward", [] { ppt().zOrder(Z::msoSendBackward); },
               {"z order selected_shapes z order position send shape backward"}),

        onMain("DesignTools.RotateLeft", [] { ppt().rotate(-90); },
               {"set rotation of item_shape to ((rotation of item_shape) + -90)"}),
        onMain("DesignTools.RotateRight", [] { ppt().rotate(90); },
               {"set rotation of item_shape to ((rotation of item_shape) + 90)"}),
        onMain("DesignTools.FlipHorizontal", [] { ppt().flip(FlipMode::msoFlipHorizontal); },
               {"flip selected_shapes direction flip horizontal"}),
        onMain("DesignTools.FlipVertical", [] { ppt().flip(FlipMode::msoFlipVertical); },
               {"flip selected_shapes direction flip vertical"}),

        onMain("DesignTools.DockLeft", [] { ppt().dockShape(DockMode::left); },
               {"set calc_left to (last_left + ((actual_width of last_size) + last_width) / 2 + "
                "((actual_width of current_size) - current_width) / 2)"}),
        onMain("DesignTools.DockRight", [] { ppt().dockShape(DockMode::right); },
               {"set calc_left to (last_left - ((actual_width of last_size) - last_width) / 2 - "
                "((actual_width of current_size) + current_width) / 2)"}),
        onMain("DesignTools.DockTop", [] { ppt().dockShape(DockMode::top); },
               {"set calc_top to (last_top + ((actual_height of last_size) + last_height) / 2 + "
                "((actual_height of current_size) - current_height) / 2)"}),
        onMain("DesignTools.DockBottom", [] { ppt().dockShape(DockMode::bottom); },
               {"set calc_top to (last_top - ((actual_height of last_size) - last_height) / 2 - "
                "((actual_height of current_size) + current_height) / 2)"}),
    };
}

// The operations whose scripts another part of the host automation provides: until they are in
// the build they send nothing, and their cases can only show that the click sends what a direct
// call sends.
bool scriptMayBeMissing(const std::string& key) {
    // rfind at position 0 only finds a match at the very start, so this tests each key prefix.
    for (const char* prefix :
         {"DesignTools.Resize", "DesignTools.Exchange", "DesignTools.Rotate", "DesignTools.Flip"}) {
        if (key.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

void click(const DesignToolsSlot& slot, Mouse mouse) {
    // A slot without an action for that mouse button ignores the click.
    const auto& action = mouse == Mouse::left ? slot.leftClick : slot.rightClick;
    if (action) {
        action();
    }
}

using DesignToolsRows = DesignToolsFixture;

TEST_F(DesignToolsRows, Layout_TitlesLinesAndBlanksOfEveryRow) {
    // The expected layout has three cells per line, except the size row's last line. The selection
    // row has blanks with paddings 6 and 4, and the rotation and dock rows end each line with a
    // hidden cell.
    Rows rows(*root);
    struct Expected {
        std::optional<std::string> title;
        std::vector<std::string> lines;
        bool filler;
    };
    const std::vector<Expected> expected{
        {"DesignTools.Alignment",
         {"DesignTools.AlignLeft|DesignTools.AlignCenter|DesignTools.AlignRight",
          "DesignTools.AlignTop|DesignTools.AlignMiddle|DesignTools.AlignBottom",
          "DesignTools.DistributeHorizontal|DesignTools.DistributeVertical|"
          "DesignTools.AlignToObjects"},
         false},
        {"DesignTools.Size",
         {"DesignTools.ResizeSameHeight|DesignTools.ResizeSameWidth|DesignTools.ResizeSameSize",
          "DesignTools.ResizeSameLeft|DesignTools.ResizeSameRight|DesignTools.ExchangePosition",
          // Two buttons and no blank.
          "DesignTools.ResizeSameTop|DesignTools.ResizeSameBottom"},
         false},
        {"DesignTools.Selection",
         {"DesignTools.Group|DesignTools.Ungroup|empty6",
          "DesignTools.ArrangeBringToFront|DesignTools.ArrangeBringForward|empty4",
          "DesignTools.ArrangeSendToBack|DesignTools.ArrangeSendBackward|empty4"},
         false},
        {"DesignTools.Rotation",
         {"DesignTools.RotateLeft|DesignTools.RotateRight|hidden",
          "DesignTools.FlipHorizontal|DesignTools.FlipVertical|hidden"},
         true},
        {"DesignTools.Dock",
         {"DesignTools.DockLeft|DesignTools.DockRight|hidden",
          "DesignTools.DockTop|DesignTools.DockBottom|hidden"},
         false},
        {std::nullopt, {"hidden|hidden|hidden"}, false},
    };
    auto actual = rows.all();
    // The placeholder row is not one of the five view models' rows, so it is appended by hand: no
    // title, three hidden cells.
    actual.push_back(DockViewModel::placeholderRow());
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(expected[i].title.value_or("placeholder"));
        EXPECT_EQ(actual[i].titleKey, expected[i].title);
        std::vector<std::string> lines;
        for (const auto& line : actual[i].lines) {
            lines.push_back(lineText(line));
        }
        EXPECT_EQ(lines, expected[i].lines);
        // Of all the rows, only the rotation row is expected to end with a filler.
        EXPECT_EQ(actual[i].endsWithFiller, expected[i].filler);
    }
}

TEST_F(DesignToolsRows, EveryButton_SendsItsOperationsScriptOnItsThread) {
    const auto cases = buttonCases();
    // Every working button but the reference switch has a case for its left click.
    Rows rows(*root);
    // Walks every visible button and checks that a left-click case exists for it.
    for (const auto& row : rows.all()) {
        for (const auto& line : row.lines) {
            for (const auto& cell : line) {
                if (cell.kind != DesignToolsSlot::Kind::button ||
                    cell.key == "DesignTools.AlignToObjects") {
                    continue;
                }
                EXPECT_TRUE(std::any_of(cases.begin(), cases.end(), [&](const ButtonCase& c) {
                    return c.key == cell.key && c.mouse == Mouse::left;
                })) << cell.key;
            }
        }
    }

    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + (c.mouse == Mouse::left ? " left" : " right"));
        // The expected scripts come first, from a direct call on the separate reference platform.
        const auto expected = scriptsOf(c.operation);
        // A platform for this case only, whose script service records each text with its thread.
        // caseMutex guards the list because background runs write to it from another thread.
        TestPlatform platformOfCase;
        platformOfCase.chooseHost("powerPoint");
        platformOfCase.installPowerPoint();
        std::vector<ScriptRun> caseRuns;
        std::mutex caseMutex;
        platformOfCase.scripts.answerWith([&](const std::string& text) {
            const std::lock_guard lock(caseMutex);
            caseRuns.push_back(
                {text, QThread::currentThread() == QCoreApplication::instance()->thread()});
            return platform::ScriptOutcome{platform::ScriptValue::text(""), std::nullopt};
        });
        const auto sent = [&] {
            const std::lock_guard lock(caseMutex);
            return caseRuns;
        };

        // Fresh rows over the same root for each case, so slot looks up the current cells.
        Rows caseRows(*root);
        click(caseRows.slot(c.key), c.mouse);
        // A main-thread click must have sent everything before returning, while a background click
        // is polled for up to 20 s.
        if (c.where == Where::mainThread) {
            // Done before the click returned.
            EXPECT_EQ(sent().size(), expected.size());
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return sent().size() >= expected.size(); }, 20000));
        }
        // Waiting for the pool lets any late background run finish first, so an extra script would
        // show in the comparison.
        platform::backgroundPool().waitForDone(20000);

        const auto runsOfCase = sent();
        std::vector<std::string> texts;
        for (const auto& run : runsOfCase) {
            texts.push_back(run.text);
            EXPECT_EQ(run.onMainThread, c.where == Where::mainThread);
        }
        EXPECT_EQ(texts, expected);
        EXPECT_TRUE(platformOfCase.dialogs.alerts().empty());
        // An operation that sends nothing is accepted only for keys that scriptMayBeMissing
        // allows. The line checks are then skipped, since there is no script to search.
        if (expected.empty()) {
            EXPECT_TRUE(scriptMayBeMissing(c.key)) << "the operation sent nothing";
            continue;
        }
        for (const auto& line : c.lines) {
            // Each listed line must appear somewhere among the trimmed lines of the last script
            // sent.
            EXPECT_THAT(trimmedLines(texts.back()), ::testing::Contains(line));
        }
    }
}

TEST_F(DesignToolsRows, RightClick_DoesNothingOutsideTheSizeRow) {
    // Buttons of the size row are skipped. Every other button must have no right action, and
    // right-clicking it must run nothing.
    Rows rows(*root);
    for (const auto& row : rows.all()) {
        for (const auto& line : row.lines) {
            for (const auto& cell : line) {
                if (cell.kind != DesignToolsSlot::Kind::button ||
                    row.titleKey == "DesignTools.Size") {
                    continue;
                }
                SCOPED_TRACE(cell.key);
                EXPECT_FALSE(cell.rightClick);
                click(cell, Mouse::right);
            }
        }
    }
    platform::backgroundPool().waitForDone(20000);
    EXPECT_TRUE(runs().empty());
    // The reference button is among the clicked cells, and this shows its right click did not
    // switch the reference.
    EXPECT_FALSE(root->isRelativeToSlide());
}

// For each situation, every action of every button, left and right, must add exactly one alert
// with that situation's title. Alerts build up across buttons, so each click is counted against
// the number shown before it.
TEST_F(DesignToolsRows, ReadinessCheckFails_NothingRunsAndOnlyItsAlertIsShown) {
    struct Situation {
        const char* name;
        const char* host;
        bool installed;
        std::string alertTitle;
    };
    const std::vector<Situation> situations{
        {"Keynote chosen", "keynote", true, "This needs PowerPoint"},
        {"PowerPoint not installed", "powerPoint", false, "PowerPoint is not installed"},
    };
    for (const auto& situation : situations) {
        // useHost changes the host choice and installation and rebuilds the root, so the rows
        // below read the new situation.
        useHost(situation.host, situation.installed);
        Rows rows(*root);
        for (const auto& row : rows.all()) {
            for (const auto& line : row.lines) {
                for (const auto& cell : line) {
                    if (cell.kind != DesignToolsSlot::Kind::button) {
                        continue;
                    }
                    for (const auto mouse : {Mouse::left, Mouse::right}) {
                        const auto& action =
                            mouse == Mouse::left ? cell.leftClick : cell.rightClick;
                        if (!action) {
                            continue;
                        }
                        SCOPED_TRACE(std::string(situation.name) + " " + cell.key);
                        const auto before = platform.dialogs.alerts().size();
                        action();
                        platform::backgroundPool().waitForDone(20000);
                        const auto shown = platform.dialogs.alerts();
                        ASSERT_EQ(shown.size(), before + 1);
                        EXPECT_EQ(shown.back().title, situation.alertTitle);
                    }
                }
            }
        }
        // No script ran during the whole situation, and the reference button's click did not
        // switch the reference either.
        EXPECT_TRUE(platform.scripts.executed().empty());
        EXPECT_FALSE(root->isRelativeToSlide());
    }
}

// After one switch, align and distribute both pass "with relative to slide". After switching back,
// align passes "without" again.
TEST_F(DesignToolsRows, ReferenceButton_SwitchesWhatAlignAndDistributePass) {
    Rows rows(*root);
    EXPECT_EQ(rows.alignment.referenceKey(), "DesignTools.AlignToObjects");

    rows.alignment.referenceClicked();
    EXPECT_TRUE(root->isRelativeToSlide());
    EXPECT_EQ(rows.alignment.referenceKey(), "DesignTools.AlignToSlide");
    EXPECT_EQ(lineText(rows.alignment.row().lines[2]),
              "DesignTools.DistributeHorizontal|DesignTools.DistributeVertical|"
              "DesignTools.AlignToSlide");
    rows.alignment.alignClicked(AlignMode::middle);
    rows.alignment.distributeClicked(DistributeMode::vertically);
    // Waiting for both runs before switching back keeps the third run clearly after the second
    // switch.
    ASSERT_TRUE(waitForRuns(2));

    rows.alignment.referenceClicked();
    EXPECT_FALSE(root->isRelativeToSlide());
    EXPECT_EQ(rows.alignment.referenceKey(), "DesignTools.AlignToObjects");
    rows.alignment.alignClicked(AlignMode::middle);
    ASSERT_TRUE(waitForRuns(3));

    std::vector<std::string> commands;
    for (const auto& run : runs()) {
        // The second-to-last trimmed line of each script is taken as its command. This relies on
        // each script ending with the command followed by one more line.
        commands.push_back(trimmedLines(run.text).at(trimmedLines(run.text).size() - 2));
    }
    EXPECT_EQ(commands, (std::vector<std::string>{
                            "align selected_shapes align type align middles with relative to slide",
                            "distribute selected_shapes distribute type distribute vertically with "
                            "relative to slide",
                            "align selected_shapes align type align middles without relative to "
                            "slide",
                        }));
}

TEST_F(DesignToolsRows, BackgroundClicks_ReturnAtOnceRunInOrderAndKeepTheReferenceOfTheirClick) {
    Rows rows(*root);
    // Holding before the first click makes its background run block inside the fixture's script
    // answer.
    hold();
    rows.alignment.alignClicked(AlignMode::left);
    // PowerPoint is still busy with the first script when the next clicks come.
    ASSERT_TRUE(QTest::qWaitFor([&] { return started() == 1; }, 20000));
    rows.alignment.alignClicked(AlignMode::right);
    rows.alignment.referenceClicked();
    rows.alignment.distributeClicked(DistributeMode::horizontally);
    // With the first run still held, the three clicks must already have returned, and none of them
    // has started a run. Background runs therefore go one at a time.
    EXPECT_TRUE(runs().empty());
    EXPECT_EQ(started(), 1);
    release();
    ASSERT_TRUE(waitForRuns(3));

    std::vector<std::string> commands;
    for (const auto& run : runs()) {
        EXPECT_FALSE(run.onMainThread);
        const auto lines = trimmedLines(run.text);
        commands.push_back(lines.at(lines.size() - 2));
    }
    // The distribute line says "with relative to slide" because the reference was switched before
    // it was clicked. The right align, clicked before the switch, keeps "without" even though it
    // ran after the switch.
    EXPECT_EQ(commands,
              (std::vector<std::string>{
                  "align selected_shapes align type align lefts without relative to slide",
                  "align selected_shapes align type align rights without relative to slide",
                  "distribute selected_shapes distribute type distribute horizontally with "
                  "relative to slide",
              }));
}

}  // namespace
}  // namespace orvane::test
