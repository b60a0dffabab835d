/*
 * Checks the scripts PowerPoint::shared() sends to read the slide size, add and delete slides, and
 * add text boxes and shapes, and how each answer is parsed into a result. The creating calls put a
 * shared handler (kSlideInfoHandler or kShapeInfoHandler) before the tell block and parse the JSON
 * it returns, which the tests queue through platform.scripts before calling. Several tests pass
 * layout, orientation and shape-type strings that are not exact host words and expect nullopt with
 * nothing sent. The last test checks that the word lists behind those checks hold plain words
 * only.
 */
#include <gtest/gtest.h>

#include "PowerPointGoldens.h"
#include "host/PowerPoint.h"
#include "host/PowerPointWords.h"

namespace orvane {
namespace {

using platform::ScriptValue;
using test::joined;
using test::kShapeInfoHandler;
using test::kSlideInfoHandler;
using test::PowerPointPlatform;

const std::string kTell = "tell application \"Microsoft PowerPoint\"";
// kShape holds the same values as kShapeAnswer after JSON decoding, with the escaped quotes in id
// and name becoming plain quotes inside the strings.
const std::string kShapeAnswer =
    R"({"id": "Box \"1\"", "name": "Box \"1\"", "type": "shape type text box", "autoShapeType": "", "text": "", "groupItems": []})";
const ShapeResult kShape{"Box \"1\"", "Box \"1\"", "shape type text box", "", "", {}};

// The size is read from the slide master. The script returns early when no presentation is active.
TEST(SlideCreation, SlideSizeOfTheSlideMaster) {
    const std::string expected = joined({
        kTell,
        "set o_pres to active presentation",
        "if o_pres is missing value then",
        "return",
        "end if",
        "set slide_master to slide master of o_pres",
        "set slide_width to width of slide_master",
        "set slide_height to height of slide_master",
        "return {slide_width, slide_height}",
        "end tell",
    });
    struct Case {
        const char* name;
        std::optional<ScriptValue> answer;
        std::optional<QSizeF> size;
    };
    // Only a list of two numbers becomes a size, so 960 and 540 give QSizeF(960, 540). A missing
    // value, a one-item list or a failed script all give nullopt.
    const std::vector<Case> cases{
        {"16:9", ScriptValue::list({ScriptValue::real(960), ScriptValue::real(540)}),
         QSizeF(960, 540)},
        {"no presentation", ScriptValue::missing(), std::nullopt},
        {"one number", ScriptValue::list({ScriptValue::real(960)}), std::nullopt},
        {"script fails", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        PowerPointPlatform platform;
        c.answer ? platform.scripts.answer(*c.answer)
                 : platform.scripts.answerError({{"NSAppleScriptErrorNumber", "-1728"}});
        EXPECT_EQ(PowerPoint::shared().getSlideSize(), c.size) << c.name;
        // The same script is sent in every case, whatever the answer.
        EXPECT_EQ(platform.scripts.executed(), std::vector<std::string>{expected}) << c.name;
    }
}

// The slide-info handler comes first, followed by a newline, so the tell block can call it with my
// get_slide_info.
std::string addSlideScript(const std::string& makeLine) {
    std::vector<std::string> lines{kTell};
    test::append(lines, test::activePresentationLines("active_pres", "active_window"));
    test::append(lines, {makeLine, "set slide_json to my get_slide_info(o_slide)",
                         "return slide_json", "end tell"});
    return kSlideInfoHandler + "\n" + joined(lines);
}

TEST(SlideCreation, AddSlideAfterAnIndexOrAtTheEnd) {
    struct Case {
        const char* name;
        AddSlideConfig config;
        std::string makeLine;
    };
    // With an index, the slide is made after that slide, so 2 gives after slide 2. Without an
    // index, it goes at the end of the window's presentation. The layout word is spliced unquoted
    // into the properties record.
    const std::vector<Case> cases{
        {"after slide 2",
         {2, "slide layout blank"},
         "set o_slide to make slide at after slide 2 of presentation of active_window with "
         "properties {layout:slide layout blank}"},
        {"at the end",
         {std::nullopt, "slide layout title only"},
         "set o_slide to make slide at end of presentation of active_window with properties "
         "{layout:slide layout title only}"},
    };
    for (const auto& c : cases) {
        PowerPointPlatform platform;
        // The answer's fields map to SlideResult in order: id 301, index 3, name "3", hidden
        // false.
        platform.scripts.answerText(R"({"id": 301, "index": 3, "name": "3", "hidden": false})");
        EXPECT_EQ(PowerPoint::shared().addSlide(c.config), (SlideResult{301, 3, "3", false}))
            << c.name;
        EXPECT_EQ(platform.scripts.executed(), std::vector<std::string>{addSlideScript(c.makeLine)})
            << c.name;
    }
    PowerPointPlatform platform;
    // Truncated JSON cannot be parsed, so addSlide returns nullopt even though the script ran.
    platform.scripts.answerText("{\"id\": 301");
    EXPECT_EQ(PowerPoint::shared().addSlide({std::nullopt, "slide layout blank"}), std::nullopt);
}

TEST(SlideCreation, AddSlideTakesOnlyTheHostsLayoutWords) {
    // Every SlideLayout raw value is accepted and appears verbatim, followed by a closing brace
    // and a line break.
    for (const auto layout : allCases<SlideLayout>()) {
        PowerPointPlatform platform;
        PowerPoint::shared().addSlide({std::nullopt, std::string(rawValue(layout))});
        ASSERT_EQ(platform.scripts.executed().size(), 1u) << rawValue(layout);
        EXPECT_NE(platform.scripts.lastExecuted().find(
                      "with properties {layout:" + std::string(rawValue(layout)) + "}\n"),
                  std::string::npos);
    }
    // Strings that differ from a layout word make addSlide return nullopt without sending
    // anything, even with a valid index of 1. The differences tried are case, a trailing space, an
    // empty value, another naming style and an extra line of script.
    for (const std::string layout :
         {"slide layout blank}\ndo shell script \"rm -rf ~\"\n--", "Slide Layout Blank",
          "ppLayoutBlank", "", "slide layout blank "}) {
        PowerPointPlatform platform;
        EXPECT_EQ(PowerPoint::shared().addSlide({1, layout}), std::nullopt) << layout;
        EXPECT_TRUE(platform.scripts.executed().empty()) << layout;
    }
}

// An index selects the slide to delete. A config with only the first field set sends nothing.
TEST(SlideCreation, DeleteSlideByIndex) {
    {
        PowerPointPlatform platform;
        PowerPoint::shared().deleteSlide({std::nullopt, 5});
        EXPECT_EQ(platform.scripts.executed(),
                  std::vector<std::string>{test::deleteSlideScript(5)});
    }
    PowerPointPlatform platform;
    PowerPoint::shared().deleteSlide({7, std::nullopt});
    EXPECT_TRUE(platform.scripts.executed().empty());
}

// Geometry is written with a fraction, so 10 becomes 10.0 and 300 becomes 300.0. The new box then
// gets the given orientation and shape-to-fit auto size, and is selected before its info is
// returned.
TEST(SlideCreation, AddTextBoxWritesNumbersWithAFraction) {
    PowerPointPlatform platform;
    platform.scripts.answerText(kShapeAnswer);
    EXPECT_EQ(PowerPoint::shared().addTextBox({{std::nullopt, 2}, "upward", 10, 20.5, 300, 40}),
              kShape);
    EXPECT_EQ(platform.scripts.executed(),
              std::vector<std::string>{
                  kShapeInfoHandler + "\n" +
                  joined({
                      kTell,
                      "set o_slide to slide 2 of active presentation",
                      "set new_textbox to make new text box at o_slide with properties {left "
                      "position:10.0, top:20.5, width:300.0, height:40.0}",
                      "set orientation of text frame of new_textbox to upward",
                      "set auto size of text frame of new_textbox to shape to fit text",
                      "select new_textbox",
                      "return my get_shape_info(new_textbox)",
                      "end tell",
                  })});
}

TEST(SlideCreation, AddTextBoxTakesOnlyTheHostsOrientationWords) {
    // Each word from textOrientationWords is spliced as it is and ends its line.
    for (const auto word : textOrientationWords()) {
        PowerPointPlatform platform;
        PowerPoint::shared().addTextBox({{std::nullopt, 1}, std::string(word), 0, 0, 1, 1});
        EXPECT_NE(platform.scripts.lastExecuted().find("set orientation of text frame of "
                                                       "new_textbox to " +
                                                       std::string(word) + "\n"),
                  std::string::npos)
            << word;
    }
    // Case changes, quoting, an empty word or an appended statement are all rejected before any
    // script is sent.
    for (const std::string word :
         {"horizontal\ndelete o_slide", "Horizontal", "\"horizontal\"", ""}) {
        PowerPointPlatform platform;
        EXPECT_EQ(PowerPoint::shared().addTextBox({{std::nullopt, 1}, word, 0, 0, 1, 1}),
                  std::nullopt);
        EXPECT_TRUE(platform.scripts.executed().empty()) << word;
    }
    // An empty slide config, with no index, also yields nullopt and sends no script.
    PowerPointPlatform platform;
    EXPECT_EQ(PowerPoint::shared().addTextBox({{}, "horizontal", 0, 0, 1, 1}), std::nullopt);
    EXPECT_TRUE(platform.scripts.executed().empty());
}

// This is the golden for addShape on slide 3. Unlike addTextBox, nothing is set after creation
// except selecting the shape.
std::string addShapeScript(const std::string& properties) {
    return kShapeInfoHandler + "\n" +
           joined({
               kTell,
               "set o_slide to slide 3 of active presentation",
               "set new_shape to make new shape at o_slide with properties " + properties,
               "select new_shape",
               "return my get_shape_info(new_shape)",
               "end tell",
           });
}

TEST(SlideCreation, AddShapeWritesTheGivenTypes) {
    struct Case {
        const char* name;
        std::optional<std::string> type;
        std::optional<std::string> autoShapeType;
        std::string properties;
    };
    // The type fields come first, joined by a comma with no space, before the geometry. Geometry
    // here is written without a fraction, so 10 stays 10, unlike in addTextBox. A type left unset
    // adds nothing to the record.
    const std::vector<Case> cases{
        {"both types", "shape type auto", "autoshape oval",
         "{shape type:shape type auto,auto shape type:autoshape oval,left position:10, top:20, "
         "width:30, height:40}"},
        {"auto shape type only", std::nullopt, "autoshape rounded rectangle",
         "{auto shape type:autoshape rounded rectangle,left position:10, top:20, width:30, "
         "height:40}"},
        {"neither", std::nullopt, std::nullopt, "{left position:10, top:20, width:30, height:40}"},
    };
    for (const auto& c : cases) {
        PowerPointPlatform platform;
        platform.scripts.answerText(kShapeAnswer);
        EXPECT_EQ(PowerPoint::shared().addShape(
                      {{std::nullopt, 3}, c.type, c.autoShapeType, 10, 20, 30, 40}),
                  kShape)
            << c.name;
        EXPECT_EQ(platform.scripts.executed(),
                  std::vector<std::string>{addShapeScript(c.properties)})
            << c.name;
    }
}

TEST(SlideCreation, AddShapeTakesOnlyTheHostsShapeWords) {
    struct Case {
        const char* name;
        std::optional<std::string> type;
        std::optional<std::string> autoShapeType;
    };
    // Each case makes a type unacceptable in a different way: trailing script, a near-miss word,
    // or a missing autoshape prefix. One bad field is enough, even when the other field is valid.
    const std::vector<Case> cases{
        {"script in the type", "shape type auto, name:(do shell script \"id\")", std::nullopt},
        {"unknown type", "shape type auto shape", std::nullopt},
        {"script in the auto shape type", std::nullopt, "autoshape oval}\ndelete o_slide\n--"},
        {"unknown auto shape type", "shape type auto", "oval"},
    };
    for (const auto& c : cases) {
        PowerPointPlatform platform;
        EXPECT_EQ(
            PowerPoint::shared().addShape({{std::nullopt, 3}, c.type, c.autoShapeType, 0, 0, 1, 1}),
            std::nullopt)
            << c.name;
        EXPECT_TRUE(platform.scripts.executed().empty()) << c.name;
    }
    // An empty slide config also stops addShape before anything is sent.
    PowerPointPlatform platform;
    EXPECT_EQ(PowerPoint::shared().addShape({{}, std::nullopt, std::nullopt, 0, 0, 1, 1}),
              std::nullopt);
    EXPECT_TRUE(platform.scripts.executed().empty());
}

TEST(SlideCreation, ShapeWordListsHoldOnlyPlainWords) {
    // A word spliced as script source must not be able to end a statement, a record or a literal.
    for (const auto& list : {textOrientationWords(), shapeTypeWords(), autoShapeTypeWords()}) {
        // Words may hold only letters, digits and spaces, so no word can contain a quote, comma,
        // brace or line break.
        for (const auto word : list) {
            EXPECT_EQ(word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                             "0123456789 "),
                      std::string_view::npos)
                << word;
        }
    }
    // The checks accept multi-word entries and are case-sensitive, so Rectangle with a capital R
    // is refused.
    EXPECT_TRUE(isShapeTypeWord("shape type auto"));
    EXPECT_TRUE(isShapeTypeWord("shape type free form"));
    EXPECT_TRUE(isShapeTypeWord("shape type group"));
    EXPECT_TRUE(isAutoShapeTypeWord("autoshape rectangle"));
    EXPECT_FALSE(isAutoShapeTypeWord("autoshape Rectangle"));
}

}  // namespace
}  // namespace orvane
