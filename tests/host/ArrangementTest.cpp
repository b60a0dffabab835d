/*
 * Checks the exact AppleScript text that the PowerPoint host sends for arranging shapes. Helpers
 * rebuild the expected scripts from the same pieces: a selection opening that returns early when
 * nothing usable is selected, an optional guard on the number of selected shapes, the operation's
 * body and the closing end tell. Each case uses a fresh PowerPointPlatform, so executed() holds
 * only that call's scripts. The dock tests also pin the current host kind, and the last test shows
 * dock sending nothing and raising one alert when PowerPoint is not ready.
 */
#include <gtest/gtest.h>

#include "PowerPointGoldens.h"
#include "host/PowerPoint.h"

namespace orvane {
namespace {

using test::joined;
using test::PowerPointPlatform;

const std::string kTell = "tell application \"Microsoft PowerPoint\"";

// The opening of the selected-shape scripts, with the first prefix for the selection block.
std::vector<std::string> opening(const std::optional<std::string>& guard) {
    std::vector<std::string> lines{
        kTell,
        "set oimgte_selection to selection of active window",
        "set oimgte_selection_type to selection type of oimgte_selection",
        "if oimgte_selection_type is selection type none or oimgte_selection_type is selection "
        "type slides then",
        "return",
        "end if",
        "set selected_shapes to shape range of oimgte_selection",
        "if selected_shapes is equal to missing value then",
        "return",
        "end if",
    };
    if (guard) {
        test::append(lines, {
                                "set selected_shapes_count to (count of shapes of "
                                "selected_shapes)",
                                "if not (selected_shapes_count " + *guard + ") then",
                                "return",
                                "end if",
                            });
    }
    return lines;
}

// Wraps a body in the opening and the closing end tell, joining the lines into one script.
std::string withOpening(const std::optional<std::string>& guard,
                        const std::vector<std::string>& body) {
    auto lines = opening(guard);
    test::append(lines, body);
    lines.push_back("end tell");
    return joined(lines);
}

TEST(Arrangement, AlignAndDistributeEveryMode) {
    // Indexed by caseIndex, so the words must follow the order of allCases<AlignMode>().
    const std::vector<std::string> alignWords{"align lefts", "align centers", "align rights",
                                              "align tops",  "align middles", "align bottoms"};
    for (const bool relative : {true, false}) {
        const std::string with = relative ? "with" : "without";
        for (const auto mode : allCases<AlignMode>()) {
            PowerPointPlatform platform;
            PowerPoint::shared().align(mode, relative);
            // Align and distribute send no count guard, unlike the scripts below.
            EXPECT_EQ(platform.scripts.executed(),
                      std::vector<std::string>{withOpening(
                          std::nullopt,
                          {"align selected_shapes align type " + alignWords[caseIndex(mode)] + " " +
                           with + " relative to slide"})});
        }
        const std::vector<std::string> distributeWords{"distribute horizontally",
                                                       "distribute vertically"};
        for (const auto mode : allCases<DistributeMode>()) {
            PowerPointPlatform platform;
            PowerPoint::shared().distribute(mode, relative);
            EXPECT_EQ(platform.scripts.executed(),
                      std::vector<std::string>{withOpening(
                          std::nullopt,
                          {"distribute selected_shapes distribute type " +
                           distributeWords[caseIndex(mode)] + " " + with + " relative to slide"})});
        }
    }
}

TEST(Arrangement, GroupUngroupAndStackingOrder) {
    {
        // Grouping needs more than one selected shape; ungrouping and reordering need at least
        // one.
        PowerPointPlatform platform;
        PowerPoint::shared().group();
        EXPECT_EQ(platform.scripts.executed(),
                  std::vector<std::string>{withOpening("> 1", {"group selected_shapes"})});
    }
    {
        PowerPointPlatform platform;
        PowerPoint::shared().ungroup();
        // Ungroup walks the selection from the last shape back to the first and ungroups only
        // shapes of group type.
        EXPECT_EQ(platform.scripts.executed(),
                  std::vector<std::string>{
                      withOpening("> 0", {
                                             "repeat with i from selected_shapes_count to 1 by -1",
                                             "set item_shape to shape i of selected_shapes",
                                             "if shape type of item_shape is shape type group then",
                                             "ungroup item_shape",
                                             "end if",
                                             "end repeat",
                                         })});
    }
    // Eight phrases in ZOrderMode case order, group and ungroup included.
    const std::vector<std::string> words{
        "bring shape to front",
        "send shape to back",
        "bring shape forward",
        "send shape backward",
        "bring shape in front of text",
        "send shape behind text",
        "group shapes",
        "ungroup shapes",
    };
    for (const auto mode : allCases<ZOrderMode>()) {
        PowerPointPlatform platform;
        PowerPoint::shared().zOrder(mode);
        EXPECT_EQ(
            platform.scripts.executed(),
            std::vector<std::string>{withOpening(
                "> 0", {"z order selected_shapes z order position " + words[caseIndex(mode)]})});
    }
}

TEST(Arrangement, ShowOrHideShapes) {
    PowerPointPlatform platform;
    PowerPoint::shared().showOrHideShapes();
    // This script uses no shared opening. With shapes selected, each pass hides a shape and the
    // script then returns; otherwise every shape on each selected slide is made visible.
    EXPECT_EQ(platform.scripts.executed(),
              std::vector<std::string>{joined({
                  kTell,
                  "set current_selection to selection of active window",
                  "set c_selection_type to selection type of current_selection",
                  "if c_selection_type is selection type shapes then",
                  "set shape_range to shape range of current_selection",
                  "repeat with i from 1 to count of shapes of shape_range",
                  "set c_shape to shape 1 of shape_range",
                  "set visible of c_shape to false",
                  "end repeat",
                  "return",
                  "end if",
                  "set c_slide_count to count of slides of slide range of current_selection",
                  "set c_slides to slide range of current_selection",
                  "repeat with i from 1 to c_slide_count",
                  "set c_slide to slide i of c_slides",
                  "set c_shapes to shapes of c_slide",
                  "repeat with c_shape in c_shapes",
                  "set visible of c_shape to true",
                  "end repeat",
                  "end repeat",
                  "end tell",
              })});
}

// Brings an angle into 0 <= x < 360 by steps of 360, then turns degrees into radians; for example,
// -90 becomes 270, then 3π/2.
const std::vector<std::string> kRangeLoop{
    "repeat until x ≥ 0 and x < 360",
    "if x ≥ 360 then",
    "set x to x - 360",
    "end if",
    "if x < 0 then",
    "set x to x + 360",
    "end if",
    "end repeat",
    "--convert from degrees to radians",
    "set x to x * (2 * pi) / 360",
};

// The expected dock script holds series sine and cosine handlers, a handler for a rotated shape's
// bounding size, the opening guarded by > 1, and a loop placing each shape relative to the one
// before it.
std::string dockScript(const std::vector<std::string>& placing) {
    std::vector<std::string> lines{"on sin_of(x as number)"};
    test::append(lines, kRangeLoop);
    // The sine series starts at x and multiplies by -x² / (i(i - 1)) each step, so the terms are
    // x, -x³/6 and so on; i runs from 3 to 39, giving 19 terms.
    test::append(lines, {
                            "set answer to 0",
                            "set numerator to x",
                            "set denominator to 1",
                            "set factor to -(x ^ 2)",
                            "repeat with i from 3 to 40 by 2",
                            "set answer to answer + numerator / denominator",
                            "set numerator to numerator * factor",
                            "set denominator to denominator * i * (i - 1)",
                            "end repeat",
                            "return answer",
                            "end sin_of",
                            "on cos_of(x as number)",
                        });
    test::append(lines, kRangeLoop);
    // Cosine uses the same scheme starting from 1 with i from 2 to 40, giving 20 terms.
    // get_actual_size returns a rotated shape's bounding box, width |cos| + height |sin| across;
    // for example, a 90-degree turn swaps width and height.
    test::append(lines,
                 {
                     "set answer to 0",
                     "set numerator to 1",
                     "set denominator to 1",
                     "set factor to -(x ^ 2)",
                     "repeat with i from 2 to 40 by 2",
                     "set answer to answer + numerator / denominator",
                     "set numerator to numerator * factor",
                     "set denominator to denominator * i * (i - 1)",
                     "end repeat",
                     "return answer",
                     "end cos_of",
                     "on get_actual_size(width_value as number, height_value as number, "
                     "rotation_value as number)",
                     "set sin_value to my sin_of(rotation_value)",
                     "set cos_value to my cos_of(rotation_value)",
                     "if sin_value < 0 then",
                     "set sin_value to -sin_value",
                     "end if",
                     "if cos_value < 0 then",
                     "set cos_value to -cos_value",
                     "end if",
                     "return {actual_width:height_value * sin_value + width_value * cos_value, "
                     "actual_height:height_value * cos_value + width_value * sin_value}",
                     "end get_actual_size",
                 });
    test::append(lines, opening("> 1"));
    // Each pass pairs shape i with shape i - 1 and reads both shapes' position, size, rotation and
    // rotated size.
    test::append(lines, {
                            "repeat with i from 2 to selected_shapes_count",
                            "set last_shape to shape (i - 1) of selected_shapes",
                            "set last_height to height of last_shape",
                            "set last_width to width of last_shape",
                            "set last_left to left position of last_shape",
                            "set last_top to top of last_shape",
                            "set last_rotation to rotation of last_shape",
                            "set last_size to my get_actual_size(last_width, last_height, "
                            "last_rotation)",
                            "set current_shape to shape i of selected_shapes",
                            "set current_height to height of current_shape",
                            "set current_width to width of current_shape",
                            "set current_left to left position of current_shape",
                            "set current_top to top of current_shape",
                            "set current_rotation to rotation of current_shape",
                            "set current_size to my get_actual_size(current_width, "
                            "current_height, current_rotation)",
                        });
    test::append(lines, placing);
    test::append(lines, {"end repeat", "end tell"});
    return joined(lines);
}

TEST(Arrangement, DockEveryMode) {
    struct Case {
        DockMode mode;
        std::vector<std::string> placing;
    };
    // Left places each shape just after the previous one. Unrotated, the actual width equals the
    // width, so calc_left = last_left + last_width; for example, 100 + 50 = 150. Right mirrors
    // this by subtracting the current shape's width, and top and bottom do the same vertically.
    const std::vector<Case> cases{
        {DockMode::left,
         {"set calc_left to (last_left + ((actual_width of last_size) + last_width) / 2 + "
          "((actual_width of current_size) - current_width) / 2)",
          "set left position of current_shape to calc_left"}},
        {DockMode::right,
         {"set calc_left to (last_left - ((actual_width of last_size) - last_width) / 2 - "
          "((actual_width of current_size) + current_width) / 2)",
          "set left position of current_shape to calc_left"}},
        {DockMode::top,
         {"set calc_top to (last_top + ((actual_height of last_size) + last_height) / 2 + "
          "((actual_height of current_size) - current_height) / 2)",
          "set top  of current_shape to calc_top"}},
        {DockMode::bottom,
         {"set calc_top to (last_top - ((actual_height of last_size) - last_height) / 2 - "
          "((actual_height of current_size) + current_height) / 2)",
          "set top of current_shape to calc_top"}},
    };
    for (const auto& c : cases) {
        PowerPointPlatform platform;
        // Pins the process-wide host kind to PowerPoint for this case.
        test::ScopedCurrentKind current(ApplicationKind::powerPoint);
        PowerPoint::shared().dockShape(c.mode);
        EXPECT_EQ(platform.scripts.executed(), std::vector<std::string>{dockScript(c.placing)})
            << dockModeName(c.mode);
        // A ready host raises no alert.
        EXPECT_TRUE(platform.dialogs.alerts().empty());
    }
}

TEST(Arrangement, DockSendsNothingWhenPowerPointIsNotReady) {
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
    for (const auto& c : cases) {
        test::TestPlatform platform;
        // The host is chosen through its raw value text, so none and keynote reach the platform as
        // such.
        platform.chooseHost(std::string(rawValue(c.current)));
        if (c.installed) {
            platform.installPowerPoint();
        }
        test::ScopedCurrentKind current(c.current);
        PowerPoint::shared().dockShape(DockMode::left);
        EXPECT_EQ(platform.dialogs.alerts().size(), 1u) << c.name;
        EXPECT_TRUE(platform.scripts.executed().empty()) << c.name;
    }
}

}  // namespace
}  // namespace orvane
