/*
 * Checks the PowerPoint class's static script builders against exact expected text, taken either
 * from the shared goldens or spelled out inline. It also checks that SlideLayout lists its host
 * words in a fixed order and parses only exact words. Each expectation compares the whole text, so
 * any change of spacing, line order or blank lines fails.
 */
#include <gtest/gtest.h>

#include "PowerPointGoldens.h"
#include "host/PowerPoint.h"
#include "host/SlideLayout.h"

namespace orvane {
namespace {

using test::joined;
using test::script;

TEST(ScriptBlocks, InfoHandlersEscapeEveryTextInsideTheScript) {
    // Equality with the goldens pins that text fields go through json_string, while numbers and
    // booleans are concatenated bare.
    EXPECT_EQ(PowerPoint::slideInfoHandlerScript(), test::kSlideInfoHandler);
    EXPECT_EQ(PowerPoint::shapeInfoHandlerScript(), test::kShapeInfoHandler);
}

TEST(ScriptBlocks, ActiveSlideScriptFallsBackToTheViewThenToANewSlide) {
    // With no layout argument, the new-slide fallback uses the title-only layout, as in
    // activeSlideLines.
    EXPECT_EQ(PowerPoint::activeSlideScript("o_window", "o_slide"),
              joined(test::activeSlideLines("o_window", "o_slide")));
    // Passing a layout changes only the make-slide line; the selection and view fallbacks stay the
    // same.
    EXPECT_EQ(PowerPoint::activeSlideScript("w", "s", SlideLayout::blank),
              script({
                  "set s to missing value",
                  "try",
                  "set s to last slide of slide range of selection of w",
                  "on error errMsg number errNum",
                  "try",
                  "set s to slide of view of w",
                  "on error errMsg number errNum",
                  "try",
                  "set s to make slide at end of presentation of w with properties "
                  "{layout:slide layout blank}",
                  "on error errMsg number errNum",
                  "end try",
                  "end try",
                  "end try",
              }));
}

TEST(ScriptBlocks, NewSlideAfterActiveScriptKeepsItsBlankLine) {
    auto lines = test::activeSlideLines("target_window", "o_active_slide");
    // When no slide was found, a new one is made at the end; with false, an existing slide is
    // reused as the target. The empty string before end if is a blank line that the generated
    // script must keep.
    lines.insert(lines.end(), {
                                  "if o_active_slide is missing value then",
                                  "set target_slide to make slide at end of presentation of "
                                  "target_window with properties {layout:slide layout title only}",
                                  "else",
                                  "set target_slide to o_active_slide",
                                  "",
                                  "end if",
                              });
    EXPECT_EQ(PowerPoint::newSlideAfterActiveScript("target_window", "target_slide", false),
              joined(lines));

    // With true, the new slide goes after the active slide's index instead, and the given layout
    // appears in both make-slide lines.
    auto withNewSlide = test::activeSlideLines("w", "o_active_slide");
    withNewSlide.insert(withNewSlide.end(),
                        {
                            "if o_active_slide is missing value then",
                            "set s to make slide at end of presentation of w with properties "
                            "{layout:slide layout comparison}",
                            "else",
                            "set s to make slide at after slide (slide index of o_active_slide) of "
                            "presentation of w with properties {layout:slide layout comparison}",
                            "",
                            "end if",
                        });
    EXPECT_EQ(PowerPoint::newSlideAfterActiveScript("w", "s", true, SlideLayout::comparison),
              joined(withNewSlide));
}

TEST(ScriptBlocks, StretchHandlers) {
    // The default argument yields the same text as naming get_stretch_rect explicitly.
    EXPECT_EQ(PowerPoint::stretchRectHandlerScript("get_stretch_rect"), test::kStretchHandlers);
    EXPECT_EQ(PowerPoint::stretchRectHandlerScript(), test::kStretchHandlers);
}

TEST(ScriptBlocks, SelectionShapeRangeAndCountGuard) {
    test::TestPlatform platform;
    // The selection part stops at the shape range; the count guard is a separate block, and
    // neither carries any indentation.
    EXPECT_EQ(PowerPoint::selectionShapeRangeScript("selected_shapes"),
              script({
                  "set oimgte_selection to selection of active window",
                  "set oimgte_selection_type to selection type of oimgte_selection",
                  "if oimgte_selection_type is selection type none or oimgte_selection_type is "
                  "selection type slides then",
                  "return",
                  "end if",
                  "set selected_shapes to shape range of oimgte_selection",
              }));
    // The condition is spliced in verbatim after the count variable.
    EXPECT_EQ(PowerPoint::shapeCountGuardScript("selected_shapes", "selected_shapes_count", "> 1"),
              script({
                  "set selected_shapes_count to (count of shapes of selected_shapes)",
                  "if not (selected_shapes_count > 1) then",
                  "return",
                  "end if",
              }));
}

TEST(ScriptBlocks, SlideLayoutHasThe37HostWordsInOrder) {
    const std::vector<std::string> expected{
        "slide layout blank",
        "slide layout chart",
        "slide layout chart and text",
        "slide layout clipart and text",
        "slide layout clipart and vertical text",
        "slide layout comparison",
        "slide layout content with caption",
        "slide layout custom",
        "slide layout four objects",
        "slide layout large object",
        "slide layout media clip",
        "slide layout media clip and text",
        "slide layout object",
        "slide layout object and text",
        "slide layout object and two objects",
        "slide layout object over text",
        "slide layout orgchart",
        "slide layout picture with caption",
        "slide layout section header",
        "slide layout table",
        "slide layout text and chart",
        "slide layout text and clipart",
        "slide layout text and object",
        "slide layout text and two objects",
        "slide layout text over object",
        "slide layout text slide",
        "slide layout title only",
        "slide layout title slide",
        "slide layout two column text",
        "slide layout two objects",
        "slide layout two objects and object",
        "slide layout two objects and text",
        "slide layout two objects over text",
        "slide layout unset",
        "slide layout vertical text",
        "slide layout vertical title and text",
        "slide layout vertical title and text over chart",
    };
    std::vector<std::string> words;
    // The allCases order is compared as a whole, so adding, removing or reordering any of the 37
    // cases fails. The expected list runs alphabetically by host word.
    for (const auto layout : allCases<SlideLayout>()) {
        words.emplace_back(rawValue(layout));
    }
    EXPECT_EQ(words, expected);
    // Parsing needs the exact lower-case word. A capitalised word fails, and so does a valid word
    // followed by further script text.
    EXPECT_EQ(fromRawValue<SlideLayout>("slide layout title only"), SlideLayout::titleOnly);
    EXPECT_EQ(fromRawValue<SlideLayout>("Slide Layout Title Only"), std::nullopt);
    EXPECT_EQ(fromRawValue<SlideLayout>("slide layout blank}\ndo shell script \"x\""),
              std::nullopt);
}

}  // namespace
}  // namespace orvane
