/*
 * Checks the AppleScript that PowerPoint::shared() sends for text-frame settings and for shape
 * commands that find a shape by slide index and shape name. Each case builds a fresh
 * PowerPointPlatform, calls one PowerPoint method, then compares platform.scripts.executed()
 * against a golden string built here. textFrameScript wraps a body in the loop over the selected
 * shapes, and byNameScript assembles the slide-and-shape lookup for each Command. The comparison
 * is exact, so spacing, line order and literal quoting in the goldens must match the host output
 * character for character. Reader tests queue answers before calling, and one test confirms that
 * nothing is sent without a slide index.
 */
#include <functional>

#include <gtest/gtest.h>

#include "PowerPointGoldens.h"
#include "host/PowerPoint.h"

namespace orvane {
namespace {

using platform::ScriptValue;
using test::joined;
using test::PowerPointPlatform;

// This is the shared first line of every golden, and both builders start their line lists with it.
const std::string kTell = "tell application \"Microsoft PowerPoint\"";

// The text-frame loop with the first prefix for its own variables and the second for the
// selection block's.
std::string textFrameScript(const std::vector<std::string>& body) {
    // The header lines are fixed. The script returns early when nothing or only slides are
    // selected. It then visits each shape of the selection's shape range and runs the body only
    // for shapes that have a text frame.
    std::vector<std::string> lines{
        kTell,
        "set qkilpe_selection to selection of active window",
        "set qkilpe_selection_type to selection type of qkilpe_selection",
        "if qkilpe_selection_type is selection type none or qkilpe_selection_type is selection "
        "type slides then",
        "return",
        "end if",
        "set oimgte_current_selection to shape range of qkilpe_selection",
        "repeat with i from 1 to count of shapes of oimgte_current_selection",
        "set oimgte_shape to shape i of oimgte_current_selection",
        "if has text frame of oimgte_shape is true then",
        "set oimgte_text_frame to text frame of oimgte_shape",
    };
    // The body sits inside the has-text-frame test. An empty body still yields the full loop,
    // which is what the cases that set nothing expect.
    test::append(lines, body);
    test::append(lines, {"end if", "end repeat", "end tell"});
    return joined(lines);
}

// Each optional side writes one line, in the order left, top, right, bottom. A side left as
// nullopt writes nothing.
TEST(ShapeCommands, MarginsSetOnlyTheGivenSides) {
    struct Case {
        const char* name;
        ShapeMarginsConfig config;
        std::vector<std::string> body;
    };
    // Whole numbers gain a fraction in the script, so 5 becomes 5.0 and 0 becomes 0.0, while 7.2
    // and 12.5 pass as written. The empty config still sends one script whose loop body is empty.
    const std::vector<Case> cases{
        {"left only",
         {7.2, std::nullopt, std::nullopt, std::nullopt},
         {"set margin left of oimgte_text_frame to 7.2"}},
        {"all four, whole numbers with a fraction",
         {5, 0, 12.5, 3},
         {"set margin left of oimgte_text_frame to 5.0",
          "set margin top of oimgte_text_frame to 0.0",
          "set margin right of oimgte_text_frame to 12.5",
          "set margin bottom of oimgte_text_frame to 3.0"}},
        {"none", {}, {}},
    };
    for (const auto& c : cases) {
        // A new platform per case means executed() holds only the single script this case sends.
        PowerPointPlatform platform;
        PowerPoint::shared().setMargins(c.config);
        EXPECT_EQ(platform.scripts.executed(), std::vector<std::string>{textFrameScript(c.body)})
            << c.name;
    }
}

// Auto size and word wrap are each optional. Only the ones that are set add a body line, and auto
// size comes first.
TEST(ShapeCommands, AutoSizeAndWordWrap) {
    struct Case {
        const char* name;
        ShapeAutoSizeConfig config;
        std::vector<std::string> body;
    };
    // The Mixed value is expected in the script as the words auto size unset.
    const std::vector<Case> cases{
        {"shape to fit text, no wrap",
         {MsoAutoSize::msoAutoSizeShapeToFitText, false},
         {"set auto size of oimgte_text_frame to shape to fit text",
          "set word wrap of oimgte_text_frame to false"}},
        {"mixed only",
         {MsoAutoSize::msoAutoSizeMixed, std::nullopt},
         {"set auto size of oimgte_text_frame to auto size unset"}},
        {"wrap only", {std::nullopt, true}, {"set word wrap of oimgte_text_frame to true"}},
        {"neither", {}, {}},
    };
    for (const auto& c : cases) {
        PowerPointPlatform platform;
        PowerPoint::shared().shapeAutoSize(c.config);
        EXPECT_EQ(platform.scripts.executed(), std::vector<std::string>{textFrameScript(c.body)})
            << c.name;
    }
    // clearText reuses the same text-frame loop and writes an empty string literal into each
    // frame's text range.
    PowerPointPlatform platform;
    PowerPoint::shared().clearText();
    EXPECT_EQ(platform.scripts.executed(),
              std::vector<std::string>{
                  textFrameScript({R"(set content of text range of oimgte_text_frame to "")"})});
}

// Selects which variant byNameScript builds. The underlying integer is used only in failure
// messages.
enum class Command { deleteShape, setShapeName, getShapeName, getText, setText };

// The shape-by-name script of a command, for slide 4 and a quoted name.
std::string byNameScript(Command command, const std::string& nameLiteral,
                         const std::string& valueLiteral = "") {
    // This prefix is common to every command. It walks the slides of the active window's
    // presentation and acts only on the slide whose index is 4, matching kSlide4.
    std::vector<std::string> lines{
        kTell,
        "set oimgte_presentation to presentation of active window",
        "set oimgte_slides to slides of oimgte_presentation",
        "set slide_count to count of oimgte_slides",
        "if slide_count > 0 then",
        "repeat with oimgte_slide in oimgte_slides",
        "set slide_index to slide index of oimgte_slide",
        "if slide_index = 4 then",
        "set oimgte_shapes to shapes of oimgte_slide",
    };
    // Only the rename script counts the shapes first. The other commands have no such line.
    if (command == Command::setShapeName) {
        lines.push_back("set group_shape_count to count of oimgte_shapes");
    }
    lines.push_back("repeat with oimgte_shape in oimgte_shapes");
    // Delete compares through s_id while the other commands use oimgte_id. Both name lines keep
    // the double space before name, because the comparison is exact.
    if (command == Command::deleteShape) {
        test::append(lines,
                     {"set s_id to  name of oimgte_shape", "if s_id = " + nameLiteral + " then"});
    } else {
        test::append(lines, {"set oimgte_id to  name of oimgte_shape",
                             "if oimgte_id = " + nameLiteral + " then"});
    }
    // Each command's action runs inside the name match. The setters return after acting, so only
    // the first matching shape is changed, and the readers return straight from the match.
    switch (command) {
        case Command::deleteShape:
            test::append(lines, {"delete oimgte_shape", "return"});
            break;
        case Command::setShapeName:
            test::append(lines, {"set name of oimgte_shape to " + valueLiteral, "return"});
            break;
        case Command::getShapeName:
            lines.push_back("return name of oimgte_shape");
            break;
        case Command::getText:
            lines.push_back("return content of text range of text frame of oimgte_shape");
            break;
        case Command::setText:
            test::append(lines, {"set content of text range of text frame of oimgte_shape to " +
                                     valueLiteral,
                                 "return"});
            break;
    }
    test::append(lines, {"end if", "end repeat", "end if", "end repeat"});
    // The empty-string fallback sits in a different place per command. getShapeName returns it
    // after the slide-count test closes, getText returns it just before, and the other commands
    // return nothing.
    if (command == Command::getShapeName) {
        test::append(lines, {"end if", R"(return "")"});
    } else if (command == Command::getText) {
        test::append(lines, {R"(return "")", "end if"});
    } else {
        lines.push_back("end if");
    }
    lines.push_back("end tell");
    return joined(lines);
}

// Addresses slide index 4 with the first field unset. byNameScript hard-codes the same 4.
const SlideConfig kSlide4{std::nullopt, 4};

// Runs every command against the shape named Rectangle 3. The setters' new values reach the script
// wrapped in double quotes, so Logo is expected as a quoted literal.
TEST(ShapeCommands, EachShapeCommandScript) {
    struct Case {
        const char* name;
        Command command;
        std::function<void()> run;
        std::string valueLiteral;
    };
    const GetShapeConfig shape{kSlide4, {"Rectangle 3"}};
    const std::vector<Case> cases{
        {"delete", Command::deleteShape, [&] { PowerPoint::shared().deleteShape(shape); }, ""},
        {"rename", Command::setShapeName,
         [&] {
             PowerPoint::shared().setShapeName({kSlide4, {"Rectangle 3"}, "Logo"});
         },
         "\"Logo\""},
        {"read name", Command::getShapeName, [&] { PowerPoint::shared().getShapeName(shape); }, ""},
        {"read text", Command::getText, [&] { PowerPoint::shared().getText(shape); }, ""},
        {"set text", Command::setText,
         [&] {
             PowerPoint::shared().setText({kSlide4, {"Rectangle 3"}, "Hello"});
         },
         "\"Hello\""},
    };
    for (const auto& c : cases) {
        PowerPointPlatform platform;
        c.run();
        EXPECT_EQ(platform.scripts.executed(), std::vector<std::string>{byNameScript(
                                                   c.command, "\"Rectangle 3\"", c.valueLiteral)})
            << c.name;
    }
}

// Feeds test::kHostileText through every string parameter in turn, one parameter per case, with
// the other parameter held at x. It expects the text to appear only as test::kHostileLiteral in
// the matched or assigned position, with the rest of the script unchanged.
TEST(ShapeCommands, HostileTextsStayInsideTheirLiterals) {
    struct Case {
        const char* name;
        Command command;
        std::function<void()> run;
        std::string idLiteral;
        std::string valueLiteral;
    };
    const std::string hostile = test::kHostileText;
    const std::string literal = test::kHostileLiteral;
    const std::vector<Case> cases{
        {"delete: name", Command::deleteShape,
         [&] {
             PowerPoint::shared().deleteShape({kSlide4, {hostile}});
         },
         literal, ""},
        {"rename: name", Command::setShapeName,
         [&] {
             PowerPoint::shared().setShapeName({kSlide4, {hostile}, "x"});
         },
         literal, "\"x\""},
        {"rename: new name", Command::setShapeName,
         [&] {
             PowerPoint::shared().setShapeName({kSlide4, {"x"}, hostile});
         },
         "\"x\"", literal},
        {"read name: name", Command::getShapeName,
         [&] {
             PowerPoint::shared().getShapeName({kSlide4, {hostile}});
         },
         literal, ""},
        {"read text: name", Command::getText,
         [&] {
             PowerPoint::shared().getText({kSlide4, {hostile}});
         },
         literal, ""},
        {"set text: name", Command::setText,
         [&] {
             PowerPoint::shared().setText({kSlide4, {hostile}, "x"});
         },
         literal, "\"x\""},
        {"set text: text", Command::setText,
         [&] {
             PowerPoint::shared().setText({kSlide4, {"x"}, hostile});
         },
         "\"x\"", literal},
    };
    for (const auto& c : cases) {
        PowerPointPlatform platform;
        c.run();
        EXPECT_EQ(platform.scripts.executed(),
                  std::vector<std::string>{byNameScript(c.command, c.idLiteral, c.valueLiteral)})
            << c.name;
    }
}

// For each entry of test::kShapeIdCases, all five commands must address the shape by that entry's
// literal, with the setters' values fixed at Logo and Hello.
TEST(ShapeCommands, IdInEitherForm_NamesTheShapeEscaped) {
    for (const auto& id : test::kShapeIdCases) {
        const std::string shapeId = id.id;
        const std::vector<std::pair<Command, std::function<void()>>> commands{
            {Command::deleteShape,
             [&] {
                 PowerPoint::shared().deleteShape({kSlide4, {shapeId}});
             }},
            {Command::setShapeName,
             [&] {
                 PowerPoint::shared().setShapeName({kSlide4, {shapeId}, "Logo"});
             }},
            {Command::getShapeName,
             [&] {
                 PowerPoint::shared().getShapeName({kSlide4, {shapeId}});
             }},
            {Command::getText,
             [&] {
                 PowerPoint::shared().getText({kSlide4, {shapeId}});
             }},
            {Command::setText,
             [&] {
                 PowerPoint::shared().setText({kSlide4, {shapeId}, "Hello"});
             }},
        };
        for (const auto& [command, run] : commands) {
            PowerPointPlatform platform;
            run();
            // Only the two setters emit a value literal. Delete and the readers get an empty
            // string, which byNameScript never uses for those commands.
            const std::string value = command == Command::setShapeName ? "\"Logo\""
                                      : command == Command::setText    ? "\"Hello\""
                                                                       : "";
            EXPECT_EQ(platform.scripts.executed(),
                      std::vector<std::string>{byNameScript(command, id.literal, value)})
                << id.name << ", command " << static_cast<int>(command);
        }
    }
}

// getText and getShapeName both turn the host's answer into a string. A text answer passes through
// with its line break and quotes intact, an empty answer stays empty, and a failed script also
// gives an empty string.
TEST(ShapeCommands, ReadersAnswerTheTextOrEmpty) {
    const GetShapeConfig shape{kSlide4, {"Title 1"}};
    struct Case {
        const char* name;
        std::optional<ScriptValue> answer;
        std::string text;
    };
    const std::vector<Case> cases{
        {"found", ScriptValue::text("Line 1\nLine \"2\""), "Line 1\nLine \"2\""},
        {"not found", ScriptValue::text(""), ""},
        {"no text frame: the host fails", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        PowerPointPlatform platform;
        // Queues one answer per call, because getText and getShapeName below each run a script.
        for (int i = 0; i < 2; ++i) {
            c.answer ? platform.scripts.answer(*c.answer)
                     : platform.scripts.answerError({{"NSAppleScriptErrorNumber", "-1728"}});
        }
        EXPECT_EQ(PowerPoint::shared().getText(shape), c.text) << c.name;
        EXPECT_EQ(PowerPoint::shared().getShapeName(shape), c.text) << c.name;
    }
}

// A slide config with only its first field set (12) and no index stops all five commands before
// any script runs. The readers still return empty strings.
TEST(ShapeCommands, WithoutASlideIndexNothingIsSent) {
    PowerPointPlatform platform;
    const GetShapeConfig shape{SlideConfig{12, std::nullopt}, {"Title 1"}};
    PowerPoint::shared().deleteShape(shape);
    PowerPoint::shared().setShapeName({shape.slide, shape.shape, "x"});
    EXPECT_EQ(PowerPoint::shared().getShapeName(shape), "");
    EXPECT_EQ(PowerPoint::shared().getText(shape), "");
    PowerPoint::shared().setText({shape.slide, shape.shape, "x"});
    EXPECT_TRUE(platform.scripts.executed().empty());
}

}  // namespace
}  // namespace orvane
