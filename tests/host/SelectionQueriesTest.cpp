/*
 * Tests PowerPoint's selection, slide and shape queries by the scripts they run and the answers
 * they parse. Each test builds the exact AppleScript it expects PowerPoint::shared() to run,
 * queues an answer or an error on a fresh PowerPointPlatform's scripts, then checks both the
 * parsed result and that this one script, and no other, was executed. Answers are JSON texts as
 * the get_shape_info and get_slide_info handlers write them, built by shapeJson and slideJson and
 * paired with the ShapeResult or SlideResult that shape and slide say they should parse to.
 * Several tests also check that under a plain TestPlatform choosing the powerPoint host the query
 * gives its empty answer and runs no script.
 */
#include <gtest/gtest.h>

#include "PowerPointGoldens.h"
#include "host/PowerPoint.h"

namespace orvane {
namespace {

using platform::ScriptValue;
using test::joined;
using test::kShapeInfoHandler;
using test::kSlideInfoHandler;
using test::PowerPointPlatform;

// The first line of every expected script; each script closes it with "end tell".
const std::string kTell = "tell application \"Microsoft PowerPoint\"";

// What get_shape_info writes for a shape: every text escaped, a line feed as \u000a.
std::string shapeJson(const std::string& nameJson, const std::string& textJson = "") {
    // The name goes into both "id" and "name", as shape() puts it into both fields, and type,
    // autoShapeType and the empty groupItems are fixed, so only the name and text vary between
    // cases. nameJson and textJson must already be escaped as JSON.
    return R"({"id": ")" + nameJson + R"(", "name": ")" + nameJson +
           R"(", "type": "shape type auto", "autoShapeType": "autoshape oval", "text": ")" +
           textJson + R"(", "groupItems": []})";
}

// The parsed counterpart of shapeJson with the same arguments unescaped; the empty last member
// stands for "groupItems": [].
ShapeResult shape(const std::string& name, const std::string& text = "") {
    return ShapeResult{name, name, "shape type auto", "autoshape oval", text, {}};
}

// The name is the index as a quoted string: slideJson(256, 2) gives {"id": 256, "index": 2,
// "name": "2", "hidden": false}.
std::string slideJson(int id, int index) {
    return R"({"id": )" + std::to_string(id) + R"(, "index": )" + std::to_string(index) +
           R"(, "name": ")" + std::to_string(index) + R"(", "hidden": false})";
}

// Matches slideJson(id, index), with the index turned to text for the name and hidden false.
SlideResult slide(int id, int index) {
    return SlideResult{id, index, std::to_string(index), false};
}

// Awkward names as the handler escapes them, and as they read back.
const std::string kQuotedNameJson = R"(Say \"hi\"\u000aBack\\slash)";
const std::string kQuotedName = "Say \"hi\"\nBack\\slash";

// Guard lines that end the script with no value when there is no active window, so later lines may
// use o_active_window.
const std::vector<std::string> kWindowLines{
    "set o_active_window to active window",
    "if o_active_window is missing value then",
    "return",
    "end if",
};

// Wraps the tail between the tell line with the window guard and "end tell", giving the lines
// joined() turns into one expected script.
std::vector<std::string> withWindow(std::vector<std::string> tail) {
    std::vector<std::string> lines{kTell};
    test::append(lines, kWindowLines);
    test::append(lines, tail);
    lines.push_back("end tell");
    return lines;
}

// The answer text is returned as the selection type verbatim; a missing value or a failed script
// both read as "selection type none".
TEST(SelectionQueries, SelectionTypeScriptAndAnswers) {
    const std::string expected = joined(withWindow({
        "set o_selection to selection of o_active_window",
        "set o_selection_type to selection type of o_selection",
        "return o_selection_type",
    }));
    struct Case {
        const char* name;
        // An empty optional means the case queues a script error instead of an answer.
        std::optional<ScriptValue> answer;  // none: the script fails
        std::string type;
    };
    const std::vector<Case> cases{
        {"shapes", ScriptValue::text("selection type shapes"), "selection type shapes"},
        {"no window returns nothing", ScriptValue::missing(), "selection type none"},
        {"script fails", std::nullopt, "selection type none"},
    };
    for (const auto& c : cases) {
        PowerPointPlatform platform;
        // Error number -1728 is queued so the query sees a failed script rather than a value.
        c.answer ? platform.scripts.answer(*c.answer)
                 : platform.scripts.answerError({{"NSAppleScriptErrorNumber", "-1728"}});
        EXPECT_EQ(PowerPoint::shared().getSelectionType(), c.type) << c.name;
        // The script is checked for every case, failures included, and must have run exactly once.
        EXPECT_EQ(platform.scripts.executed(), std::vector<std::string>{expected}) << c.name;
    }
    // With a TestPlatform that only chooses the powerPoint host, the query answers "selection type
    // none" without executing anything.
    test::TestPlatform notInstalled;
    notInstalled.chooseHost("powerPoint");
    EXPECT_EQ(PowerPoint::shared().getSelectionType(), "selection type none");
    EXPECT_TRUE(notInstalled.scripts.executed().empty());
}

TEST(SelectionQueries, SelectionSlideScriptAndAnswers) {
    // The slide-info handler comes first, then the body; this script reads the active window
    // directly and has no window guard.
    const std::string expected = kSlideInfoHandler + "\n" +
                                 joined({
                                     kTell,
                                     "set current_selection to selection of active window",
                                     "set c_selection_type to selection type of current_selection",
                                     "if c_selection_type is selection type slides or "
                                     "c_selection_type is selection type shapes or "
                                     "c_selection_type is selection type text then",
                                     "set slide_range to slide range of current_selection",
                                     "set slideInfoArray to {}",
                                     R"(set jsonArray to "[")",
                                     "repeat with i from 1 to count of slides of slide_range",
                                     "set c_slide to slide i of slide_range",
                                     "set slideJSON to my get_slide_info(c_slide)",
                                     "set jsonArray to jsonArray & slideJSON",
                                     "if i < (count of slides of slide_range) then",
                                     R"(set jsonArray to jsonArray & ",")",
                                     "end if",
                                     "end repeat",
                                     R"(set jsonArray to jsonArray & "]")",
                                     "return jsonArray",
                                     "else",
                                     R"(return "[]")",
                                     "end if",
                                     "end tell",
                                 });
    using Slides = std::optional<std::vector<SlideResult>>;
    struct Case {
        const char* name;
        std::optional<ScriptValue> answer;  // none: the script fails
        Slides slides;
    };
    // "[]" gives an engaged empty vector, kept apart from nullopt for failure; a name written as a
    // bare number, malformed JSON or empty text make the whole answer nullopt.
    const std::vector<Case> cases{
        {"nothing selected", ScriptValue::text("[]"), Slides(std::in_place)},
        {"one slide", ScriptValue::text("[" + slideJson(256, 2) + "]"), Slides{{slide(256, 2)}}},
        {"two slides", ScriptValue::text("[" + slideJson(256, 2) + "," + slideJson(257, 3) + "]"),
         Slides{{slide(256, 2), slide(257, 3)}}},
        {"slide number written bare",
         ScriptValue::text(R"([{"id": 1, "index": 1, "name": 1, "hidden": false}])"), std::nullopt},
        {"malformed", ScriptValue::text("[{"), std::nullopt},
        {"empty text", ScriptValue::text(""), std::nullopt},
        {"script fails", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        PowerPointPlatform platform;
        c.answer ? platform.scripts.answer(*c.answer)
                 : platform.scripts.answerError({{"NSAppleScriptErrorNumber", "-1728"}});
        // Slides are compared in order, so the second case also checks that the array order is
        // kept.
        EXPECT_EQ(PowerPoint::shared().getSelectionSlide(), c.slides) << c.name;
        EXPECT_EQ(platform.scripts.executed(), std::vector<std::string>{expected}) << c.name;
    }
    // Without the PowerPoint platform getSelectionSlide returns nullopt and runs no script.
    test::TestPlatform notInstalled;
    notInstalled.chooseHost("powerPoint");
    EXPECT_EQ(PowerPoint::shared().getSelectionSlide(), std::nullopt);
    EXPECT_TRUE(notInstalled.scripts.executed().empty());
}

// The answer is a list of JSON texts: the first holds the selected shapes, the second, only when
// the selection has a child shape range, the shapes inside a group.
TEST(SelectionQueries, SelectionShapesScriptAndAnswers) {
    const std::string expected =
        kShapeInfoHandler + "\n" +
        joined({
            kTell,
            "set current_selection to selection of active window",
            "set c_selection_type to selection type of current_selection",
            "set shape_info_array to {}",
            R"(set shapes_json_array to "[")",
            "if  c_selection_type is selection type shapes or c_selection_type is selection type "
            "text then",
            "set shape_range to shape range of current_selection",
            "set slide_range to slide range of current_selection",
            "set shape_count to count of shapes of shape_range",
            "repeat with i from 1 to shape_count",
            "set select_shape to shape i of shape_range",
            "set shapes_json_array to shapes_json_array & my get_shape_info(select_shape)",
            "if i < shape_count then",
            R"(set shapes_json_array to shapes_json_array & ",")",
            "end if",
            "end repeat",
            R"(set shapes_json_array to shapes_json_array & "]")",
            "set end of shape_info_array to shapes_json_array",
            "if has child shape range of current_selection is true then",
            R"(set child_shapes_json_array to "[")",
            "set child_shape_range to child shape range of current_selection",
            "set child_shape_count to count of shapes of child_shape_range",
            "repeat with i from 1 to child_shape_count",
            "set child_select_shape to shape i of child_shape_range",
            "set child_shapes_json_array to child_shapes_json_array & my "
            "get_shape_info(child_select_shape)",
            "if i < child_shape_count then",
            R"(set child_shapes_json_array to child_shapes_json_array & ",")",
            "end if",
            "end repeat",
            R"(set child_shapes_json_array to child_shapes_json_array & "]")",
            "set end of shape_info_array to child_shapes_json_array",
            "end if",
            "return shape_info_array",
            "else",
            R"(return "[]")",
            "end if",
            "end tell",
        });
    // Builds a ScriptValue list whose items are all text, as the script's shape_info_array
    // returns.
    const auto texts = [](std::vector<std::string> items) {
        ScriptValue::List list;
        for (auto& item : items) {
            list.push_back(ScriptValue::text(std::move(item)));
        }
        return ScriptValue::list(std::move(list));
    };
    using Shapes = std::vector<ShapeResult>;
    struct Case {
        const char* name;
        std::optional<ScriptValue> answer;  // none: the script fails
        // nullopt only when the script fails; otherwise both vectors exist, possibly empty.
        std::optional<SelectionShapesResult> result;
    };
    // Two shapes in one array, the second with the awkward escaped name, to show each is decoded
    // on its own.
    const std::string two = "[" + shapeJson("Oval 1") + "," + shapeJson(kQuotedNameJson) + "]";
    const auto both = [](Shapes shapes, Shapes childShapes) {
        return std::optional<SelectionShapesResult>(
            SelectionShapesResult{std::move(shapes), std::move(childShapes)});
    };
    const std::vector<Case> cases{
        {"no shape selection", ScriptValue::text("[]"), both({}, {})},
        {"shapes only", texts({two}), both({shape("Oval 1"), shape(kQuotedName)}, {})},
        {"shapes and a shape inside a group",
         texts({"[" + shapeJson("Group 4") + "]", "[" + shapeJson("Oval 1", "line\\u000a2") + "]"}),
         both({shape("Group 4")}, {shape("Oval 1", "line\n2")})},
        {"malformed shapes, readable children", texts({"[{\"id\":", "[" + shapeJson("A") + "]"}),
         both({}, {shape("A")})},
        {"three items", texts({"[]", "[]", "[]"}), both({}, {})},
        {"script fails", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        PowerPointPlatform platform;
        c.answer ? platform.scripts.answer(*c.answer)
                 : platform.scripts.answerError({{"NSAppleScriptErrorNumber", "-1728"}});
        // SelectionShapesResult is compared whole, shapes and child shapes together.
        EXPECT_EQ(PowerPoint::shared().getSelectionShapes(), c.result) << c.name;
        EXPECT_EQ(platform.scripts.executed(), std::vector<std::string>{expected}) << c.name;
    }
    // Without the PowerPoint platform the result is nullopt and no script runs.
    test::TestPlatform notInstalled;
    notInstalled.chooseHost("powerPoint");
    EXPECT_EQ(PowerPoint::shared().getSelectionShapes(), std::nullopt);
    EXPECT_TRUE(notInstalled.scripts.executed().empty());
}

TEST(SelectionQueries, ShapesOfASlideScriptAndAnswers) {
    // The script looks for the slide whose index is 3, the argument passed to getShapes below, and
    // returns its shapes as one JSON array.
    const std::string expected =
        kShapeInfoHandler + "\n" +
        joined({
            kTell,
            "set oimgte_presentation to presentation of active window",
            "set oimgte_slides to slides of oimgte_presentation",
            R"(set jsonArray to "[")",
            "set slide_count to count of oimgte_slides",
            "if slide_count > 0 then",
            "repeat with oimgte_slide in oimgte_slides",
            "set slide_index to slide index of oimgte_slide",
            "if slide_index = 3 then",
            "set oimgte_shapes to shapes of oimgte_slide",
            "set group_shape_count to count of oimgte_shapes",
            R"(set group_items_json to "")",
            "repeat with oimgte_shape in oimgte_shapes",
            "set group_items_json to group_items_json & my get_shape_info(oimgte_shape)",
            "if oimgte_shape is not last item of oimgte_shapes then",
            R"(set group_items_json to group_items_json & ",")",
            "end if",
            "end repeat",
            "set jsonArray to jsonArray & group_items_json",
            R"(set jsonArray to jsonArray & "]")",
            "return jsonArray",
            "end if",
            "end repeat",
            "else",
            R"(return "[]")",
            "end if",
            "end tell",
        });
    using Shapes = std::optional<std::vector<ShapeResult>>;
    struct Case {
        const char* name;
        std::optional<ScriptValue> answer;  // none: the script fails
        Shapes shapes;
    };
    // A missing value, as when no slide has the index and the loop ends without returning, gives
    // an empty vector, not nullopt; an unescaped quote inside a string fails the parse and gives
    // nullopt.
    const std::vector<Case> cases{
        {"empty slide", ScriptValue::text("[]"), Shapes(std::in_place)},
        {"one shape", ScriptValue::text("[" + shapeJson("Title 1", "Hello") + "]"),
         Shapes{{shape("Title 1", "Hello")}}},
        {"two shapes, quotes and line breaks",
         ScriptValue::text("[" + shapeJson("Title 1") + "," + shapeJson(kQuotedNameJson) + "]"),
         Shapes{{shape("Title 1"), shape(kQuotedName)}}},
        {"no slide with the index", ScriptValue::missing(), Shapes(std::in_place)},
        {"unescaped quote", ScriptValue::text(R"([{"id": "a"b"}])"), std::nullopt},
        {"script fails", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        PowerPointPlatform platform;
        c.answer ? platform.scripts.answer(*c.answer)
                 : platform.scripts.answerError({{"NSAppleScriptErrorNumber", "-1728"}});
        // The slide index given here must match the "if slide_index = 3" line of the expected
        // script.
        EXPECT_EQ(PowerPoint::shared().getShapes(3), c.shapes) << c.name;
        EXPECT_EQ(platform.scripts.executed(), std::vector<std::string>{expected}) << c.name;
    }
    // Without the PowerPoint platform getShapes gives nullopt and executes nothing.
    test::TestPlatform notInstalled;
    notInstalled.chooseHost("powerPoint");
    EXPECT_EQ(PowerPoint::shared().getShapes(3), std::nullopt);
    EXPECT_TRUE(notInstalled.scripts.executed().empty());
}

TEST(SelectionQueries, GotoSlideAndSelectedTextScripts) {
    {
        PowerPointPlatform platform;
        // The slide number is written bare into the guarded "go to slide" line.
        PowerPoint::shared().gotoSlide(7);
        EXPECT_EQ(platform.scripts.executed(),
                  std::vector<std::string>{
                      joined(withWindow({"go to slide view of o_active_window number 7"}))});
    }
    {
        PowerPointPlatform platform;
        // The selected text comes back unchanged, quotes and trailing line feed included, with no
        // JSON decoding.
        platform.scripts.answerText("Selected \"words\"\n");
        EXPECT_EQ(PowerPoint::shared().getSelectionTexts(), "Selected \"words\"\n");
        EXPECT_EQ(platform.scripts.executed(),
                  std::vector<std::string>{joined(withWindow({
                      "set current_selection to selection of o_active_window",
                      "set c_selection_type to selection type of current_selection",
                      "if c_selection_type is selection type text then",
                      "set text_range to text range of current_selection",
                      "set text_content to content of text_range",
                      "return text_content",
                      "else",
                      R"(return "")",
                      "end if",
                  }))});
    }
    {
        // A failed script makes getSelectionTexts return the empty string.
        PowerPointPlatform platform;
        platform.scripts.answerError({{"NSAppleScriptErrorNumber", "-1728"}});
        EXPECT_EQ(PowerPoint::shared().getSelectionTexts(), "");
    }
    // The text reaches the script only as the literal on the "set content" line, so the expected
    // script differs between cases by that literal alone.
    const auto setTextScript = [](const std::string& literal) {
        return joined(withWindow({
            "set current_selection to selection of o_active_window",
            "set c_selection_type to selection type of current_selection",
            "if c_selection_type is selection type text then",
            "set text_range to text range of current_selection",
            "set content of text_range to " + literal,
            "end if",
        }));
    };
    // Each pair is the text passed in and the AppleScript literal it must become: plain text is
    // simply quoted, and kHostileText must turn into kHostileLiteral.
    const std::vector<std::pair<std::string, std::string>> texts{
        {"New title", "\"New title\""},
        {test::kHostileText, test::kHostileLiteral},
    };
    for (const auto& [text, literal] : texts) {
        PowerPointPlatform platform;
        PowerPoint::shared().setSelectionTexts(text);
        EXPECT_EQ(platform.scripts.executed(), std::vector<std::string>{setTextScript(literal)});
    }
}

// Only an answer that is wholly a number gives a zoom: an integer, or text such as "100" or
// "62.5".
TEST(SelectionQueries, ZoomReadsTheWholeAnswerAsANumber) {
    const std::string expected = joined(withWindow({
        "set o_view to view of o_active_window",
        "set o_zoom to zoom of o_view",
        "return o_zoom",
    }));
    struct Case {
        const char* name;
        std::optional<ScriptValue> answer;
        double zoom;
    };
    // A leading blank, a trailing "%", empty text, a missing value or a failed script all give 0
    // rather than a partial parse.
    const std::vector<Case> cases{
        {"integer", ScriptValue::integer(100), 100},
        {"text", ScriptValue::text("100"), 100},
        {"fraction", ScriptValue::text("62.5"), 62.5},
        {"leading blank", ScriptValue::text(" 100"), 0},
        {"trailing text", ScriptValue::text("100%"), 0},
        {"empty", ScriptValue::text(""), 0},
        {"no window", ScriptValue::missing(), 0},
        {"script fails", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        PowerPointPlatform platform;
        c.answer ? platform.scripts.answer(*c.answer)
                 : platform.scripts.answerError({{"NSAppleScriptErrorNumber", "-1728"}});
        // Compared as a double, so 62.5 must come back exactly.
        EXPECT_EQ(PowerPoint::shared().getZoom(), c.zoom) << c.name;
        EXPECT_EQ(platform.scripts.executed(), std::vector<std::string>{expected}) << c.name;
    }
}

TEST(SelectionQueries, SlideOfTheNormalView) {
    // Built line by line because the window guard sits in the middle, followed by the normal-view
    // check and a final "return" of an empty text.
    std::vector<std::string> lines{kTell};
    test::append(lines, kWindowLines);
    test::append(lines, {
                            "set o_view to view of o_active_window",
                            "set o_type to view type of o_view",
                            "if o_type is normal view then",
                            "set c_slide to slide of o_view",
                            "return my get_slide_info(c_slide)",
                            "end if",
                            R"(return "")",
                            "end tell",
                        });
    const std::string expected = kSlideInfoHandler + "\n" + joined(lines);
    struct Case {
        const char* name;
        std::string answer;
        std::optional<SlideResult> slide;
    };
    // The script returns "" outside the normal view, which reads as nullopt; hidden true is
    // carried through; a slide object lacking name and hidden is rejected as a whole.
    const std::vector<Case> cases{
        {"normal view", slideJson(260, 4), slide(260, 4)},
        {"hidden slide", R"({"id": 5, "index": 1, "name": "1", "hidden": true})",
         SlideResult{5, 1, "1", true}},
        {"slide sorter view", "", std::nullopt},
        {"malformed", R"({"id": 5, "index": 1})", std::nullopt},
    };
    for (const auto& c : cases) {
        PowerPointPlatform platform;
        // Every case answers with text, so failure here is shown only through an empty or
        // malformed answer.
        platform.scripts.answerText(c.answer);
        EXPECT_EQ(PowerPoint::shared().getSlide(), c.slide) << c.name;
        EXPECT_EQ(platform.scripts.executed(), std::vector<std::string>{expected}) << c.name;
    }
}

// The expected getShape script for slide 2: it walks the slides to index 2, compares each shape's
// name with the literal and returns its info, or "" when no slide or shape matches.
std::string getShapeScript(const std::string& nameLiteral) {
    return kShapeInfoHandler + "\n" +
           joined({
               kTell,
               "set o_presentation to presentation of active window",
               "set o_slides to slides of o_presentation",
               "set slide_count to count of o_slides",
               "if slide_count > 0 then",
               "repeat with c_slide in o_slides",
               "set slide_index to slide index of c_slide",
               "if slide_index = 2 then",
               "set c_shapes to shapes of c_slide",
               "repeat with c_shape in c_shapes",
               "set s_id to name of c_shape",
               "if s_id is " + nameLiteral + " then",
               "return my get_shape_info(c_shape)",
               "end if",
               "end repeat",
               "end if",
               "end repeat",
               R"(return "")",
               "else",
               R"(return "")",
               "end if",
               "end tell",
           });
}

TEST(SelectionQueries, ShapeByNameIsQuotedAndDecoded) {
    struct Case {
        const char* name;
        std::string id;
        std::string literal;
        std::string answer;
        std::optional<ShapeResult> shape;
    };
    // An ordinary name is simply quoted; a hostile one must become kHostileLiteral, and its answer
    // decodes quotes, line feeds and backslashes; an empty answer means no such shape and gives
    // nullopt.
    const std::vector<Case> cases{
        {"ordinary name", "Rectangle 3", "\"Rectangle 3\"", shapeJson("Rectangle 3"),
         shape("Rectangle 3")},
        {"hostile name", test::kHostileText, test::kHostileLiteral, shapeJson(kQuotedNameJson),
         shape(kQuotedName)},
        {"no such shape", "Nothing", "\"Nothing\"", "", std::nullopt},
    };
    for (const auto& c : cases) {
        PowerPointPlatform platform;
        platform.scripts.answerText(c.answer);
        // The 2 in SlideConfig becomes the "slide_index = 2" test in the script, and the one id is
        // the name searched for.
        EXPECT_EQ(PowerPoint::shared().getShape({SlideConfig{std::nullopt, 2}, {c.id}}), c.shape)
            << c.name;
        EXPECT_EQ(platform.scripts.executed(), std::vector<std::string>{getShapeScript(c.literal)})
            << c.name;
    }
    // With a SlideConfig that names no slide, getShape returns nullopt without running any script.
    PowerPointPlatform platform;
    EXPECT_EQ(PowerPoint::shared().getShape({SlideConfig{}, {"Rectangle 3"}}), std::nullopt);
    EXPECT_TRUE(platform.scripts.executed().empty());
}

TEST(SelectionQueries, ShapeIdInEitherForm_NamesTheShapeEscaped) {
    // Each shared id case must appear escaped as its literal; the empty answer makes every result
    // nullopt.
    for (const auto& c : test::kShapeIdCases) {
        PowerPointPlatform platform;
        platform.scripts.answerText("");
        EXPECT_EQ(PowerPoint::shared().getShape({SlideConfig{std::nullopt, 2}, {c.id}}),
                  std::nullopt)
            << c.name;
        EXPECT_EQ(platform.scripts.executed(), std::vector<std::string>{getShapeScript(c.literal)})
            << c.name;
    }
}

TEST(SelectionQueries, AllSlidesScriptAndAnswers) {
    // The counter i is kept beside the repeat loop so a comma goes after every slide but the last.
    const std::string expected = kSlideInfoHandler + "\n" +
                                 joined({
                                     kTell,
                                     "set o_presentation to presentation of active window",
                                     "set o_slides to slides of o_presentation",
                                     "set slideInfoArray to {}",
                                     R"(set jsonArray to "[")",
                                     "set slide_count to count of o_slides",
                                     "set i to 1",
                                     "if slide_count > 0 then",
                                     "repeat with c_slide in o_slides",
                                     "set  slide_json to my get_slide_info(c_slide)",
                                     "set jsonArray to jsonArray & slide_json",
                                     "if i < slide_count then",
                                     R"(set jsonArray to jsonArray & ",")",
                                     "end if",
                                     "set i to i + 1",
                                     "end repeat",
                                     R"(set jsonArray to jsonArray & "]")",
                                     "return jsonArray",
                                     "else",
                                     R"(return "[]")",
                                     "end if",
                                     "end tell",
                                 });
    using Slides = std::optional<std::vector<SlideResult>>;
    struct Case {
        const char* name;
        std::optional<ScriptValue> answer;  // none: the script fails
        Slides slides;
    };
    // One slide lacking its index makes the whole answer nullopt, not a shorter list.
    const std::vector<Case> cases{
        {"no slides", ScriptValue::text("[]"), Slides(std::in_place)},
        {"one slide", ScriptValue::text("[" + slideJson(256, 1) + "]"), Slides{{slide(256, 1)}}},
        {"two slides", ScriptValue::text("[" + slideJson(256, 1) + "," + slideJson(300, 2) + "]"),
         Slides{{slide(256, 1), slide(300, 2)}}},
        {"one slide lacks its index",
         ScriptValue::text("[" + slideJson(256, 1) +
                           R"(,{"id": 3, "name": "2", "hidden": false}])"),
         std::nullopt},
        {"script fails", std::nullopt, std::nullopt},
    };
    // As in the other tests, each case starts a fresh platform so queued answers and executed
    // scripts do not carry over.
    for (const auto& c : cases) {
        PowerPointPlatform platform;
        c.answer ? platform.scripts.answer(*c.answer)
                 : platform.scripts.answerError({{"NSAppleScriptErrorNumber", "-1728"}});
        EXPECT_EQ(PowerPoint::shared().getSlides(), c.slides) << c.name;
        EXPECT_EQ(platform.scripts.executed(), std::vector<std::string>{expected}) << c.name;
    }
}

}  // namespace
}  // namespace orvane
