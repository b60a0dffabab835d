/*
 * Tests the design operations of PowerPoint::shared(): rotate, flip, exchange, match size, stretch
 * and the resize dispatcher. Each test runs one operation against a fake platform and compares the
 * AppleScript it executes with an expected script built line by line in this file. lines() joins a
 * head, the shared selection check from designSelectionHead and an operation body. scriptsOf()
 * runs an operation with PowerPoint as the current kind and also checks that no alert appeared.
 * Other tests cover the not-ready cases: rotate and flip raise one alert and compile nothing,
 * while exchange and resize stay silent, and a failed script is dropped without an alert.
 */
#include <functional>

#include <gtest/gtest.h>

#include "PowerPointGoldens.h"
#include "host/PowerPoint.h"

namespace orvane {
namespace {

using test::joined;
using test::PowerPointPlatform;

// Every expected script except stretch starts with this line; stretch puts its handlers before its
// own tell line.
const std::string kTell = "tell application \"Microsoft PowerPoint\"";

// The before list is taken by value so the selection and body can be appended to the copy, in the
// order before, selection, after, and then joined into the single string that one executed script
// is compared against.
std::string lines(std::vector<std::string> before, const std::vector<std::string>& selection,
                  const std::vector<std::string>& after) {
    test::append(before, selection);
    test::append(before, after);
    return joined(before);
}

// A fresh PowerPointPlatform per call means the executed list holds only what this operation sent.
// The scoped kind sets PowerPoint as current only while the operation runs.
std::vector<std::string> scriptsOf(const std::function<void()>& operation) {
    PowerPointPlatform platform;
    test::ScopedCurrentKind current(ApplicationKind::powerPoint);
    operation();
    // Makes every golden comparison also prove that the operation was not declined with an alert.
    EXPECT_TRUE(platform.dialogs.alerts().empty());
    return platform.scripts.executed();
}

// Renders the flag as the AppleScript boolean literal that the scripts embed.
std::string lockText(bool lock) {
    return lock ? "true" : "false";
}

// The degrees are added to each shape's current rotation, not assigned. The last case lies far
// outside 32-bit range, so the text must come from the full 64-bit value; for example,
// -1234567890123 has to appear digit for digit, with no truncation or exponent form.
TEST(PowerPointDesign, RotateAddsTheDegreesToEveryShapeAsADecimalInteger) {
    const std::vector<std::pair<std::int64_t, std::string>> cases{
        {-90, "-90"}, {90, "90"}, {0, "0"}, {45, "45"}, {-1234567890123, "-1234567890123"}};
    for (const auto& [degrees, text] : cases) {
        // Streaming the degrees labels which case failed inside the loop.
        EXPECT_EQ(
            scriptsOf([degrees] { PowerPoint::shared().rotate(degrees); }),
            std::vector<std::string>{lines(
                {kTell}, test::designSelectionHead("> 0"),
                {
                    "  repeat with i from 1 to selected_shapes_count",
                    "    set item_shape to shape i of selected_shapes",
                    "    set rotation of item_shape to ((rotation of item_shape) + " + text + ")",
                    "  end repeat",
                    "end tell",
                })})
            << degrees;
    }
}

// Flip sends a single flip command on selected_shapes, with no per-shape repeat loop as rotate
// uses.
TEST(PowerPointDesign, FlipTurnsTheWholeRangeInOneCommand) {
    const std::vector<std::pair<FlipMode, std::string>> cases{
        {FlipMode::msoFlipHorizontal, "  flip selected_shapes direction flip horizontal"},
        {FlipMode::msoFlipVertical, "  flip selected_shapes direction flip vertical"},
    };
    for (const auto& [mode, command] : cases) {
        EXPECT_EQ(scriptsOf([mode] { PowerPoint::shared().flip(mode); }),
                  std::vector<std::string>{
                      lines({kTell}, test::designSelectionHead("> 0"), {command, "end tell"})})
            << command;
    }
}

// Each case pairs the chosen host with the current kind, and the installed flag decides whether
// PowerPoint is present. Every combination must produce exactly one alert and no compiled script.
TEST(PowerPointDesign, RotateAndFlipSendNothingWhenPowerPointIsNotReady) {
    struct Case {
        const char* name;
        ApplicationKind current;
        bool installed;
    };
    const std::vector<Case> cases{
        {"Keynote chosen", ApplicationKind::keynote, true},
        {"no host chosen", ApplicationKind::none, true},
        {"PowerPoint not installed", ApplicationKind::powerPoint, false},
    };
    const std::vector<std::pair<const char*, std::function<void()>>> operations{
        {"rotate", [] { PowerPoint::shared().rotate(90); }},
        {"flip", [] { PowerPoint::shared().flip(FlipMode::msoFlipVertical); }},
    };
    for (const auto& c : cases) {
        for (const auto& [operation, run] : operations) {
            // A new platform for each run keeps the alert count at one per operation instead of
            // accumulating across the loops.
            test::TestPlatform platform;
            platform.chooseHost(std::string(rawValue(c.current)));
            if (c.installed) {
                platform.installPowerPoint();
            }
            // The current kind matches the host chosen on the platform, so the Keynote and none
            // cases are consistent on both sides.
            test::ScopedCurrentKind current(c.current);
            run();
            EXPECT_EQ(platform.dialogs.alerts().size(), 1u) << c.name << " " << operation;
            EXPECT_TRUE(platform.scripts.compiled().empty()) << c.name << " " << operation;
        }
    }
}

// The exchange script for a mode's name and the lock flag.
std::string exchangeScript(const std::string& mode, bool lock) {
    // The lock flag appears only in the lockAspectRatio line, which comes before the selection
    // check. The check uses " = 2", so exactly two shapes are needed. All eight geometry values
    // are read before anything is written, so each swap uses the old values. Both shapes have
    // aspect locking turned off first, so setting width does not also rescale height. The mode
    // name is inserted as a string literal, so the branch is chosen by AppleScript at run time.
    return lines({kTell, "  set lockAspectRatio to " + lockText(lock)},
                 test::designSelectionHead(" = 2"),
                 {
                     "",
                     "  set first_shape to first shape of selected_shapes",
                     "  set second_shape to second shape of selected_shapes",
                     "",
                     "  set first_left to left position of first_shape",
                     "  set first_top to top of first_shape",
                     "  set first_width to width of first_shape",
                     "  set first_height to height of first_shape",
                     "  set second_left to left position of second_shape",
                     "  set second_top to top of second_shape",
                     "  set second_width to width of second_shape",
                     "  set second_height to height of second_shape",
                     "  set lock aspect ratio of first_shape to false",
                     "  set lock aspect ratio of second_shape to false",
                     "",
                     "  if \"" + mode + "\" is \"exchangePosition\" then",
                     "    set left position of first_shape to second_left",
                     "    set top of first_shape to second_top",
                     "    set left position of second_shape to first_left",
                     "    set top of second_shape to first_top",
                     "  else if \"" + mode + "\" is \"exchangeSize\" then",
                     "    set width of first_shape to second_width",
                     "    set height of first_shape to second_height",
                     "    set width of second_shape to first_width",
                     "    set height of second_shape to first_height",
                     "  else if \"" + mode + "\" is \"exchangePositionAndSize\" then",
                     "    set left position of first_shape to second_left",
                     "    set top of first_shape to second_top",
                     "    set width of first_shape to second_width",
                     "    set height of first_shape to second_height",
                     "    set left position of second_shape to first_left",
                     "    set top of second_shape to first_top",
                     "    set width of second_shape to first_width",
                     "    set height of second_shape to first_height",
                     "  end if",
                     "end tell",
                 });
}

// Covers every mode with both flag values. The name string must match the spelling the script
// compares against, or no branch would run.
TEST(PowerPointDesign, ExchangeNamesItsModeForTheBranchesAndNeedsExactlyTwoShapes) {
    const std::vector<std::pair<ExchangeMode, std::string>> modes{
        {ExchangeMode::exchangePosition, "exchangePosition"},
        {ExchangeMode::exchangeSize, "exchangeSize"},
        {ExchangeMode::exchangePositionAndSize, "exchangePositionAndSize"},
    };
    for (const auto& [mode, name] : modes) {
        for (const bool lock : {false, true}) {
            EXPECT_EQ(scriptsOf([mode, lock] { PowerPoint::shared().exchange(mode, lock); }),
                      std::vector<std::string>{exchangeScript(name, lock)})
                << name << " " << lock;
        }
    }
}

// The match size script for the lines that set the size of one shape.
std::string matchSizeScript(bool lock, const std::vector<std::string>& edit) {
    // The last selected shape is the reference. The loop stops at count - 1, so that shape is
    // never edited. For three shapes, shapes 1 and 2 take shape 3's measure. The selection check "
    // > 1" requires at least two shapes.
    std::vector<std::string> after{
        "  set target_shape to last shape of selected_shapes",
        "  set target_height to height of target_shape",
        "  set target_width to width of target_shape",
        "  set target_left to left position of target_shape",
        "  set target_top to top of target_shape",
        "  repeat with i from 1 to selected_shapes_count - 1",
        "    set item_shape to shape i of selected_shapes",
        "    set lock aspect ratio of item_shape to " + lockText(lock),
    };
    // The edit lines go inside the loop, after each shape's lock statement, so the lock is set
    // before the size changes.
    test::append(after, edit);
    test::append(after, {"  end repeat", "end tell"});
    return lines({kTell}, test::designSelectionHead(" > 1"), after);
}

// Each kind is run with both lock values, because the flag changes the lock line inside the loop.
TEST(PowerPointDesign, MatchSizeGivesEveryShapeButTheLastItsMeasure) {
    struct Case {
        PowerPointResizeMode kind;
        std::vector<std::string> edit;
    };
    const std::vector<Case> cases{
        {PowerPointResizeMode::width, {"        set width of item_shape to target_width"}},
        {PowerPointResizeMode::height, {"        set height of item_shape to target_height"}},
        // Width first, then height; the second statement stands unindented.
        {PowerPointResizeMode::size,
         {"        set width of item_shape to target_width",
          "set height of item_shape to target_height"}},
    };
    for (const auto& c : cases) {
        for (const bool lock : {false, true}) {
            EXPECT_EQ(scriptsOf([&c, lock] { PowerPoint::shared().resizeSameSize(c.kind, lock); }),
                      std::vector<std::string>{matchSizeScript(lock, c.edit)})
                << rawValue(c.kind) << " " << lock;
        }
    }
}

// These handlers are defined before the tell block, so the script calls them with "my" from inside
// it. calc_shapes_area folds {left, top, right, bottom} rectangles into their enclosing rectangle
// using the minimum left and top and the maximum right and bottom. For example, {10,20,110,70} and
// {50,0,90,100} give {10,0,110,100}. Item 1 seeds the result, so the list must hold at least one
// rectangle.
const std::vector<std::string> kAreaHandlers{
    "on calc_minimum(value1, value2)",
    "  if value1 < value2 then",
    "    return value1",
    "  else",
    "    return value2",
    "  end if",
    "end calc_minimum",
    "",
    "on calc_maximum(value1, value2)",
    "  if value1 > value2 then",
    "    return value1",
    "  else",
    "    return value2",
    "  end if",
    "end calc_maximum",
    "",
    "on calc_shapes_area(areas)",
    "  set {target_left, target_top, target_right, target_bottom} to item 1 of areas",
    "  repeat with i from 2 to count of areas",
    "    set {item_left, item_top, item_right, item_bottom} to item i of areas",
    "    set target_left to my calc_minimum(target_left, item_left)",
    "    set target_top to my calc_minimum(target_top, item_top)",
    "    set target_right to my calc_maximum(target_right, item_right)",
    "    set target_bottom to my calc_maximum(target_bottom, item_bottom)",
    "  end repeat",
    "  return {target_left, target_top, target_right, target_bottom}",
    "end calc_shapes_area",
    "",
    "tell application \"Microsoft PowerPoint\"",
};

// The first loop stores each shape's rectangle as left, top, left + width, top + height. The
// second loop covers every shape, including the last, because the target is the enclosing
// rectangle rather than one reference shape.
std::string stretchScript(bool lock, const std::vector<std::string>& edit) {
    std::vector<std::string> after{
        "  set shape_areas to {}",
        "  repeat with i from 1 to selected_shapes_count",
        "    set item_shape to shape i of selected_shapes",
        "    set item_shape_left to left position of item_shape",
        "    set item_shape_top to top of item_shape",
        "    set item_shape_width to width of item_shape",
        "    set item_shape_height to height of item_shape",
        "        set shape_areas to shape_areas & {{item_shape_left, item_shape_top, "
        "item_shape_left + item_shape_width, item_shape_top + item_shape_height}}",
        "  end repeat",
        "  set {target_left, target_top, target_right, target_bottom} to my "
        "calc_shapes_area(shape_areas)",
        "",
        "  repeat with i from 1 to selected_shapes_count",
        "    set item_shape to shape i of selected_shapes",
        "    set lock aspect ratio of item_shape to " + lockText(lock),
    };
    test::append(after, edit);
    test::append(after, {"  end repeat", "end tell"});
    // The handler block ends with the tell line, so kTell is not added a second time.
    return lines(kAreaHandlers, test::designSelectionHead(" > 1"), after);
}

// For left, width is grown from the shape's current left before the left edge moves. With
// target_left 10, a shape at left 40 with width 60 becomes width 90 at left 10, so its right edge
// stays at 100. Moving left first would make the added term zero. For right, target_right 110 and
// left 40 give width 70.
TEST(PowerPointDesign, StretchMovesOneEdgeOfEveryShapeToTheEnclosingRectangle) {
    struct Case {
        PowerPointResizeMode kind;
        std::vector<std::string> edit;
    };
    const std::vector<Case> cases{
        // The right edge stays: the width grows by what the left edge moves.
        {PowerPointResizeMode::left,
         {"        set width of item_shape to ((width of item_shape) + (left position of "
          "item_shape) - target_left)",
          "set left position of item_shape to target_left"}},
        {PowerPointResizeMode::right,
         {"        set width of item_shape to (target_right - (left position of item_shape))"}},
        {PowerPointResizeMode::top,
         {"        set height of item_shape to ((height of item_shape) + (top of item_shape) - "
          "target_top)",
          "set top of item_shape to target_top"}},
        {PowerPointResizeMode::bottom,
         {"        set height of item_shape to (target_bottom - (top of item_shape))"}},
    };
    for (const auto& c : cases) {
        for (const bool lock : {false, true}) {
            EXPECT_EQ(scriptsOf([&c, lock] { PowerPoint::shared().resizeSameEdge(c.kind, lock); }),
                      std::vector<std::string>{stretchScript(lock, c.edit)})
                << rawValue(c.kind) << " " << lock;
        }
    }
}

// The size kinds belong to resizeSameSize and the edge kinds to resizeSameEdge. A kind from the
// other family, and exchange, which is in neither, must send no script. scriptsOf still requires
// that no alert is shown.
TEST(PowerPointDesign, MatchSizeAndStretchSendNothingForAKindOfTheOther) {
    for (const auto kind : allCases<PowerPointResizeMode>()) {
        const bool isSize = kind == PowerPointResizeMode::width ||
                            kind == PowerPointResizeMode::height ||
                            kind == PowerPointResizeMode::size;
        const bool isEdge =
            kind == PowerPointResizeMode::left || kind == PowerPointResizeMode::right ||
            kind == PowerPointResizeMode::top || kind == PowerPointResizeMode::bottom;
        EXPECT_EQ(scriptsOf([kind] { PowerPoint::shared().resizeSameSize(kind, true); }).size(),
                  isSize ? 1u : 0u)
            << rawValue(kind);
        EXPECT_EQ(scriptsOf([kind] { PowerPoint::shared().resizeSameEdge(kind, true); }).size(),
                  isEdge ? 1u : 0u)
            << rawValue(kind);
    }
}

// The script from resize must equal the script from the direct call that each row names. The
// exchange row maps to the position-and-size swap.
TEST(PowerPointDesign, ResizeSendsEachKindToItsOperation) {
    const auto& ppt = PowerPoint::shared();
    for (const bool lock : {false, true}) {
        const std::vector<std::pair<PowerPointResizeMode, std::function<void()>>> table{
            {PowerPointResizeMode::width,
             [&] { ppt.resizeSameSize(PowerPointResizeMode::width, lock); }},
            {PowerPointResizeMode::height,
             [&] { ppt.resizeSameSize(PowerPointResizeMode::height, lock); }},
            {PowerPointResizeMode::size,
             [&] { ppt.resizeSameSize(PowerPointResizeMode::size, lock); }},
            {PowerPointResizeMode::left,
             [&] { ppt.resizeSameEdge(PowerPointResizeMode::left, lock); }},
            {PowerPointResizeMode::right,
             [&] { ppt.resizeSameEdge(PowerPointResizeMode::right, lock); }},
            // The size row's exchange always swaps position and size together.
            {PowerPointResizeMode::exchange,
             [&] { ppt.exchange(ExchangeMode::exchangePositionAndSize, lock); }},
            {PowerPointResizeMode::top,
             [&] { ppt.resizeSameEdge(PowerPointResizeMode::top, lock); }},
            {PowerPointResizeMode::bottom,
             [&] { ppt.resizeSameEdge(PowerPointResizeMode::bottom, lock); }},
        };
        // Fails if a resize kind is added without a row here, so the dispatch stays fully covered.
        ASSERT_EQ(table.size(), allCases<PowerPointResizeMode>().size());
        for (const auto& [kind, direct] : table) {
            const auto expected = scriptsOf(direct);
            // Requiring one script keeps the comparison below from passing with two empty lists.
            ASSERT_EQ(expected.size(), 1u) << rawValue(kind);
            // The init-capture copies the structured binding into the lambda, which captures
            // everything else by reference.
            EXPECT_EQ(scriptsOf([&, kind = kind] { ppt.resize(kind, lock); }), expected)
                << rawValue(kind) << " " << lock;
        }
    }
}

// These paths do no readiness check of their own. With no host chosen, or with PowerPoint chosen
// but never installed, they must send nothing and show no alert, unlike rotate and flip.
TEST(PowerPointDesign, ScriptsWithoutTheirOwnCheckAreDeclinedQuietlyWithoutPowerPoint) {
    const std::vector<std::pair<const char*, std::function<void()>>> operations{
        {"exchange", [] { PowerPoint::shared().exchange(ExchangeMode::exchangeSize, false); }},
        {"match size", [] { PowerPoint::shared().resize(PowerPointResizeMode::size, false); }},
        {"stretch", [] { PowerPoint::shared().resize(PowerPointResizeMode::left, false); }},
    };
    for (const auto& [name, run] : operations) {
        for (const bool chosen : {false, true}) {
            test::TestPlatform platform;
            platform.chooseHost(chosen ? "powerPoint" : "none");
            test::ScopedCurrentKind current(chosen ? ApplicationKind::powerPoint
                                                   : ApplicationKind::none);
            run();
            EXPECT_TRUE(platform.scripts.executed().empty()) << name << " " << chosen;
            EXPECT_TRUE(platform.dialogs.alerts().empty()) << name << " " << chosen;
        }
    }
}

// One answerError is registered for each of the two scripts below. Both scripts still count as
// executed, and the failure must not turn into an alert.
TEST(PowerPointDesign, AFailedScriptIsDropped) {
    PowerPointPlatform platform;
    test::ScopedCurrentKind current(ApplicationKind::powerPoint);
    platform.scripts.answerError({});
    platform.scripts.answerError({});
    PowerPoint::shared().rotate(90);
    PowerPoint::shared().resize(PowerPointResizeMode::right, true);
    EXPECT_EQ(platform.scripts.executed().size(), 2u);
    EXPECT_TRUE(platform.dialogs.alerts().empty());
}

// The statement combines the given variable name with the flag literal, giving the same text the
// match size and stretch goldens build inline.
TEST(PowerPointDesign, LockAspectRatioStatement) {
    EXPECT_EQ(PowerPoint::lockAspectRatioStatement("item_shape", true),
              "set lock aspect ratio of item_shape to true");
    EXPECT_EQ(PowerPoint::lockAspectRatioStatement("first_shape", false),
              "set lock aspect ratio of first_shape to false");
}

}  // namespace
}  // namespace orvane
