/*
 * Drives the bridge's application and library methods end to end. Each request goes through
 * Native::dispatch from a FakeJsPage against a TestPlatform that records the host scripts run,
 * queues their answers, counts alerts and knows installed hosts and files. The main table
 * compares, for each request, the exact scripts run, the callback text the page receives (its time
 * replaced by T), the alerts shown and the lines the params decoder logs. Long expected scripts
 * come from calling the PowerPoint operation directly. Further tests cover failing list scripts,
 * the held PowerPoint check alert with a flood of waiting requests, and the screen rect.
 */
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>

#include "bridge/BridgeTestSupport.h"
#include "bridge/FakeJsPage.h"
#include "bridge/LogCapture.h"
#include "host/ApplicationKind.h"
#include "host/PowerPoint.h"
#include "host/PowerPointGoldens.h"
#include "support/TestPlatform.h"
#include "webbridge/HeldAlert.h"
#include "webbridge/Native.h"
#include "webbridge/WaitingFlood.h"

namespace orvane {
namespace {

using test::joined;
using test::kShapeInfoHandler;
using test::kSlideInfoHandler;
using test::script;
using Value = platform::ScriptValue;

// One request and all it leads to. A row leaves out what is as below: no params, PowerPoint
// chosen and installed, no script run, no answer, no alert and no line of the params decoder.
struct Row {
    // Streamed after each failed expectation in the loop, so a failure names its row.
    const char* name = "";
    const char* method = "";
    std::optional<std::string> params = std::nullopt;
    ApplicationKind host = ApplicationKind::powerPoint;
    // What the host's scripts answer, in order.
    std::vector<Value> hostAnswers = {};
    // The scripts run, in order.
    std::vector<std::string> scripts = {};
    // Its time replaced by T; none: no answer at all.
    std::optional<std::string> answer = std::nullopt;
    // Alerts shown.
    std::size_t alerts = 0;
    // Lines of the params decoder.
    std::size_t paramsLogLines = 0;
    // When false, the loop leaves PowerPoint uninstalled; Keynote is installed in every row
    // regardless.
    bool powerPointInstalled = true;
    // Files the file probe knows.
    std::vector<std::string> files = {};
};

// A success answer with the body's JSON text.
std::string ok(const std::string& body) {
    // T stands where the real time was; the loop strips times from the page's answers before
    // comparing, and the text must match byte for byte, so key order and spacing matter.
    return R"({"body":)" + body + R"(,"code":200,"message":"ok","traces":"","time":T})";
}
// kDone carries an empty JSON string as body, the answer of operations that return nothing. kNull
// carries null, the answer when there is no result to give, such as no shape by that name, no
// presentation for the slide size, or a layout name with no PowerPoint equivalent.
const std::string kDone = ok(R"("")");
const std::string kNull = ok("null");
// The answer of an operation whose script failed or did not run: no "body" key at all.
const std::string kNoBody = R"({"code":200,"message":"ok","traces":"","time":T})";

// Opening line of every PowerPoint script the rows expect.
const std::string kTell = "tell application \"Microsoft PowerPoint\"";

// Matched exactly in the first row. With no host chosen nothing runs and the rect is answered as
// zeros.
const std::string kPowerPointBounds =
    "tell application \"Microsoft PowerPoint\"\nset active_bounds to bounds of active "
    "window\nreturn active_bounds\nend tell";

// The PowerPoint scripts that work on the active window's view and selection.
std::string activeWindowScript(const std::vector<std::string>& body) {
    // Puts body between a guard that returns early when there is no active window and the closing
    // end tell, then joins the lines into one script text.
    std::vector<std::string> lines{kTell, "set o_active_window to active window",
                                   "if o_active_window is missing value then", "return", "end if"};
    test::append(lines, body);
    lines.push_back("end tell");
    return joined(lines);
}

// The long PowerPoint scripts, whose texts the host's own tests hold, are taken from the operation
// called directly with the arguments the bridge must pass: a row then shows which operation ran
// and with what.
std::string scriptOf(const std::function<void()>& operation) {
    // The platform has to exist before the operation runs so its recorder catches the script;
    // exactly one script is expected.
    test::PowerPointPlatform platform;
    operation();
    const auto scripts = platform.scripts.executed();
    EXPECT_EQ(scripts.size(), 1u);
    // On a miss an empty text is returned, so the row that uses it fails its script comparison
    // instead of reading an empty list.
    return scripts.empty() ? std::string() : scripts.front();
}

// Script answers as PowerPoint's shape and slide handlers write them, and the answers' JSON.
std::string shapeJson(const std::string& name, const std::string& text = "") {
    // Host-side form, with a space after each colon and comma; shapeBody is the compact form the
    // bridge writes back. The bridge parses the host text and writes it out again, so a newline
    // sent as the u000a escape returns as the short n escape, as the grouped-shapes row shows.
    return R"({"id": ")" + name + R"(", "name": ")" + name +
           R"(", "type": "shape type auto", "autoShapeType": "autoshape oval", "text": ")" + text +
           R"(", "groupItems": []})";
}
std::string shapeBody(const std::string& name, const std::string& text = "") {
    return R"({"id":")" + name + R"(","name":")" + name +
           R"(","type":"shape type auto","autoShapeType":"autoshape oval","text":")" + text +
           R"(","groupItems":[]})";
}
// The slide's name is its index as text, e.g. slideJson(256, 2) names the slide "2".
std::string slideJson(int id, int index) {
    return R"({"id": )" + std::to_string(id) + R"(, "index": )" + std::to_string(index) +
           R"(, "name": ")" + std::to_string(index) + R"(", "hidden": false})";
}
std::string slideBody(int id, int index) {
    return R"({"id":)" + std::to_string(id) + R"(,"index":)" + std::to_string(index) +
           R"(,"name":")" + std::to_string(index) + R"(","hidden":false})";
}

// The escaped quotes in the name have to survive the parse and rewrite, as kTextBoxBody shows.
const std::string kTextBoxAnswer =
    R"({"id": "Box \"1\"", "name": "Box \"1\"", "type": "shape type text box", "autoShapeType": "", "text": "", "groupItems": []})";
const std::string kTextBoxBody =
    R"({"id":"Box \"1\"","name":"Box \"1\"","type":"shape type text box","autoShapeType":"","text":"","groupItems":[]})";

// Builds a params text from a JSON value, so a real temporary path can be put in without escaping
// it by hand.
std::string jsonText(const json::Json& value) {
    return value.dump();
}

TEST(ApplicationMethods, EachMethodRunsItsHostOperationAndAnswersExactly) {
    QTemporaryDir folder;
    // A readable 1000 by 500 PNG on disk, so the picture rows can pass a path to an existing
    // image; the name holds a space.
    const std::string picture = folder.filePath("Photo 1.png").toStdString();
    QImage image(1000, 500, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(QString::fromStdString(picture)));
    // Never written, so the bridge receives a path to a file that cannot be read.
    const std::string notPicture = folder.filePath("gone.png").toStdString();

    // The first row expects these four numbers back unchanged as x, y, width and height, written
    // as reals: 10.0, 20.0, 810.0, 620.0.
    const auto bounds = Value::list(
        {Value::integer(10), Value::integer(20), Value::integer(810), Value::integer(620)});
    const SlideConfig slide4{12, 4};
    const GetShapeConfig rectangle{slide4, {"Rectangle 3"}};
    // Left without its closing brace so rows can append: + "}" for a plain shape reference, or a
    // shapeName or text field before the brace.
    const std::string rectangleParams =
        R"({"slide":{"id":12,"index":4},"shape":{"id":"Rectangle 3"})";

    // Each of these runs under its own short-lived platform, so none of their scripts reach the
    // platforms the main loop builds for the rows.
    const std::string selectionSlideScript =
        scriptOf([] { PowerPoint::shared().getSelectionSlide(); });
    const std::string selectionShapesScript =
        scriptOf([] { PowerPoint::shared().getSelectionShapes(); });
    const std::string slidesScript = scriptOf([] { PowerPoint::shared().getSlides(); });
    const std::string shapesScript = scriptOf([] { PowerPoint::shared().getShapes(3); });
    // open runs nothing for a path the file probe does not know (see the missing-file row), so the
    // path is added before calling it; the row adds the same path through its files.
    const std::string openScript = [] {
        test::PowerPointPlatform platform;
        platform.files.add("/Users/a/Deck.pptx");
        PowerPoint::shared().open("/Users/a/Deck.pptx");
        const auto scripts = platform.scripts.executed();
        EXPECT_EQ(scripts.size(), 1u);
        return scripts.empty() ? std::string() : scripts.front();
    }();
    const std::string getShapeScript = scriptOf([&] { PowerPoint::shared().getShape(rectangle); });
    const std::string deleteShapeScript =
        scriptOf([&] { PowerPoint::shared().deleteShape(rectangle); });
    const std::string setShapeNameScript = scriptOf([&] {
        PowerPoint::shared().setShapeName({slide4, {"Rectangle 3"}, "Logo"});
    });
    const std::string getShapeNameScript =
        scriptOf([&] { PowerPoint::shared().getShapeName(rectangle); });
    const std::string getTextScript = scriptOf([&] { PowerPoint::shared().getText(rectangle); });
    const std::string setTextScript = scriptOf([&] {
        PowerPoint::shared().setText({slide4, {"Rectangle 3"}, "Hello"});
    });
    // Every page picture goes in as the library's picture insert does, from its path alone.
    const std::string pictureScript =
        scriptOf([&] { PowerPoint::shared().insertPictureFromFile(picture); });

    const std::string saveCopyScript =
        script({kTell, "set o_a_w to active presentation",
                "set o_file to POSIX file \"/Users/a/Desktop/copy.pdf\"",
                "save o_a_w in o_file as save as PDF", "end tell"});
    const std::string selectionTypeScript = activeWindowScript(
        {"set o_selection to selection of o_active_window",
         "set o_selection_type to selection type of o_selection", "return o_selection_type"});
    const std::string zoomScript = activeWindowScript(
        {"set o_view to view of o_active_window", "set o_zoom to zoom of o_view", "return o_zoom"});
    // Used by both application.applyTemplate and libraries.applyTemplate, which must run this same
    // script.
    const std::string applyTemplateScript =
        script({kTell, "set o_presentation to presentation of active window",
                "set o_file to POSIX file \"/Users/a/Templates/Blue.potx\"",
                "apply template o_presentation file name o_file", "end tell"});
    // Returns the current slide only in the normal view and an empty text otherwise; the bridge
    // answers the empty text as null.
    const std::string slideScript =
        kSlideInfoHandler + "\n" +
        activeWindowScript({"set o_view to view of o_active_window",
                            "set o_type to view type of o_view", "if o_type is normal view then",
                            "set c_slide to slide of o_view", "return my get_slide_info(c_slide)",
                            "end if", R"(return "")"});
    // Returns nothing without an active presentation, which the row answering missing value turns
    // into a null body.
    const std::string slideSizeScript = script({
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
    // Index 2 in the params becomes "after slide 2", and the host answer reports the new slide at
    // index 3.
    std::vector<std::string> addSlideLines{kTell};
    test::append(addSlideLines, test::activePresentationLines("active_pres", "active_window"));
    test::append(addSlideLines,
                 {"set o_slide to make slide at after slide 2 of presentation of active_window "
                  "with properties {layout:slide layout blank}",
                  "set slide_json to my get_slide_info(o_slide)", "return slide_json", "end tell"});
    const std::string addSlideScript = kSlideInfoHandler + "\n" + joined(addSlideLines);
    // Shared by both slide size rows: the PowerPoint answer is used even with Keynote chosen, and
    // 960 and 540 come back as reals.
    const auto slide960 = Value::list({Value::real(960), Value::real(540)});

    // A row with no answer expects the page to receive nothing at all. Params that are missing a
    // key or are not JSON also log one decoder line, while absent params log none, because the
    // count below only matches a row's own params text.
    const std::vector<Row> rows{
        // The host window and the host's name, version and type, on the chosen host.
        {.name = "window rect from PowerPoint",
         .method = "application.getWindowRect",
         .hostAnswers = {bounds},
         .scripts = {kPowerPointBounds},
         .answer = ok(R"({"x":10.0,"y":20.0,"width":810.0,"height":620.0})")},
        {.name = "window rect with no host",
         .method = "application.getWindowRect",
         .host = ApplicationKind::none,
         .answer = ok(R"({"x":0.0,"y":0.0,"width":0.0,"height":0.0})")},
        {.name = "set window rect on Keynote",
         .method = "application.setWindowRect",
         .params = R"({"x":1,"y":2.5,"width":3,"height":4,"extra":true})",
         .host = ApplicationKind::keynote,
         .scripts = {"tell application \"Keynote\"\n"
                     "set bounds of front window to {1.0, 2.5, 3.0, 4.0}\n"
                     "end tell"},
         .answer = R"({"code":200,"message":"set window rect success!","traces":"","time":T})"},
        {.name = "set window rect with no host touches nothing",
         .method = "application.setWindowRect",
         .params = R"({"x":1,"y":2,"width":3,"height":4})",
         .host = ApplicationKind::none,
         .answer = R"({"code":200,"message":"set window rect success!","traces":"","time":T})"},
        {.name = "set window rect without height",
         .method = "application.setWindowRect",
         .params = R"({"x":1,"y":2,"width":3})",
         .paramsLogLines = 1},
        {.name = "set window rect without params", .method = "application.setWindowRect"},
        {.name = "name with no host",
         .method = "application.getName",
         .host = ApplicationKind::none,
         .answer = ok(R"({"HostName":"None"})")},
        {.name = "version with no host",
         .method = "application.getVersion",
         .host = ApplicationKind::none,
         .answer = ok(R"({"Version":""})")},
        {.name = "type with no host",
         .method = "application.getType",
         .host = ApplicationKind::none,
         .answer = ok(R"({"HostType":"PowerPoint"})")},
        {.name = "type of Keynote",
         .method = "application.getType",
         .host = ApplicationKind::keynote,
         .answer = ok(R"({"HostType":"Keynote"})")},
        {.name = "name of PowerPoint",
         .method = "application.getName",
         .hostAnswers = {Value::text("Microsoft PowerPoint")},
         .scripts = {"tell application \"Microsoft PowerPoint\"\nreturn name\nend tell"},
         .answer = ok(R"({"HostName":"Microsoft PowerPoint"})")},

        // Whether the chosen host is one the presentation operations can work with.
        {.name = "PowerPoint chosen and installed is supported",
         .method = "application.checkChoicedApplicationKind",
         .params = "not json",
         .answer = ok(R"({"IsSupport":true})")},
        {.name = "Keynote chosen is not supported, after an alert",
         .method = "application.checkChoicedApplicationKind",
         .host = ApplicationKind::keynote,
         .answer = ok(R"({"IsSupport":false})"),
         .alerts = 1},

        // Presentation operations: always PowerPoint, whichever host is chosen.
        //
        // The presentation's file.
        {.name = "save a copy",
         .method = "application.saveCopyAs",
         .params = R"({"fileName":"/Users/a/Desktop/copy.pdf","fileFormat":"save as PDF"})",
         .scripts = {saveCopyScript},
         .answer = kDone},
        {.name = "save a copy in a format PowerPoint has no word for",
         .method = "application.saveCopyAs",
         .params = R"({"fileName":"/Users/a/Desktop/copy.docx","fileFormat":"save as DOCX"})",
         .paramsLogLines = 1},
        {.name = "open a file; the flags stay behind",
         .method = "application.open",
         .params =
             R"({"filePath":"/Users/a/Deck.pptx","readOnly":true,"untitled":true,"withWindow":false})",
         .scripts = {openScript},
         .answer = kDone,
         .files = {"/Users/a/Deck.pptx"}},
        {.name = "open a file that is not there: nothing runs",
         .method = "application.open",
         .params = R"({"filePath":"/Users/a/Gone.pptx"})",
         .answer = kDone},
        {.name = "open without a path makes a new presentation",
         .method = "application.open",
         .params = R"({"readOnly":true})",
         .scripts = {script({kTell, "make new presentation", "end tell"})},
         .answer = kDone},
        {.name = "apply a template",
         .method = "application.applyTemplate",
         .params = R"({"filePath":"/Users/a/Templates/Blue.potx"})",
         .scripts = {applyTemplateScript},
         .answer = kDone},
        {.name = "apply a template from the library",
         .method = "libraries.applyTemplate",
         .params = R"({"filePath":"/Users/a/Templates/Blue.potx"})",
         .scripts = {applyTemplateScript},
         .answer = kDone},
        {.name = "apply a template from the library without a path",
         .method = "libraries.applyTemplate",
         .params = "{}",
         .paramsLogLines = 1},

        // The selection and the view.
        {.name = "selection type never reads its params",
         .method = "application.getSelectionType",
         .params = "not json",
         .hostAnswers = {Value::text("selection type shapes")},
         .scripts = {selectionTypeScript},
         .answer = ok(R"({"type":"selection type shapes"})")},
        {.name = "selection type with Keynote chosen asks PowerPoint",
         .method = "application.getSelectionType",
         .host = ApplicationKind::keynote,
         .hostAnswers = {Value::missing()},
         .scripts = {selectionTypeScript},
         .answer = ok(R"({"type":"selection type none"})")},
        {.name = "selected slides",
         .method = "application.getSelectionSlide",
         .hostAnswers = {Value::text("[" + slideJson(256, 2) + "," + slideJson(257, 3) + "]")},
         .scripts = {selectionSlideScript},
         .answer = ok("[" + slideBody(256, 2) + "," + slideBody(257, 3) + "]")},
        {.name = "selected shapes and shapes inside a group",
         .method = "application.getSelectionShapes",
         .hostAnswers = {Value::list(
             {Value::text("[" + shapeJson("Group 4") + "]"),
              Value::text("[" + shapeJson("Oval 1", "line\\u000a2") + "]")})},
         .scripts = {selectionShapesScript},
         .answer = ok(R"({"shapes":[)" + shapeBody("Group 4") + R"(],"childShapes":[)" +
                      shapeBody("Oval 1", "line\\n2") + "]}")},
        {.name = "selected shapes with PowerPoint missing",
         .method = "application.getSelectionShapes",
         .answer = kNoBody,
         .powerPointInstalled = false},
        {.name = "selected text",
         .method = "application.getSelectionTexts",
         .hostAnswers = {Value::text("Selected \"words\"\n")},
         .scripts = {activeWindowScript({
             "set current_selection to selection of o_active_window",
             "set c_selection_type to selection type of current_selection",
             "if c_selection_type is selection type text then",
             "set text_range to text range of current_selection",
             "set text_content to content of text_range",
             "return text_content",
             "else",
             R"(return "")",
             "end if",
         })},
         .answer = ok(R"({"text":"Selected \"words\"\n"})")},
        {.name = "replace the selected text",
         .method = "application.setSelectionTexts",
         .params = R"({"text":"New title"})",
         .scripts = {activeWindowScript({
             "set current_selection to selection of o_active_window",
             "set c_selection_type to selection type of current_selection",
             "if c_selection_type is selection type text then",
             "set text_range to text range of current_selection",
             "set content of text_range to \"New title\"",
             "end if",
         })},
         .answer = kDone},
        {.name = "zoom",
         .method = "application.getZoom",
         .hostAnswers = {Value::text("62.5")},
         .scripts = {zoomScript},
         .answer = ok(R"({"zoom":62.5})")},
        {.name = "zoom with no host chosen runs nothing",
         .method = "application.getZoom",
         .host = ApplicationKind::none,
         .hostAnswers = {Value::integer(100)},
         .answer = ok(R"({"zoom":0.0})")},
        {.name = "go to a slide",
         .method = "application.gotoSlide",
         .params = R"({"index":7})",
         .scripts = {activeWindowScript({"go to slide view of o_active_window number 7"})},
         .answer = kDone},
        {.name = "go to a slide without its number",
         .method = "application.gotoSlide",
         .params = R"({"number":7})",
         .paramsLogLines = 1},
        {.name = "go to a slide, params not JSON",
         .method = "application.gotoSlide",
         .params = "7",
         .paramsLogLines = 1},
        {.name = "go to a slide without params", .method = "application.gotoSlide"},

        // Slides.
        {.name = "all slides",
         .method = "application.getSlides",
         .hostAnswers = {Value::text("[" + slideJson(256, 1) + "]")},
         .scripts = {slidesScript},
         .answer = ok("[" + slideBody(256, 1) + "]")},
        {.name = "current slide",
         .method = "application.getSlide",
         .hostAnswers = {Value::text(slideJson(260, 4))},
         .scripts = {slideScript},
         .answer = ok(slideBody(260, 4))},
        {.name = "no current slide outside the normal view",
         .method = "application.getSlide",
         .hostAnswers = {Value::text("")},
         .scripts = {slideScript},
         .answer = kNull},
        {.name = "current slide with PowerPoint missing",
         .method = "application.getSlide",
         .answer = kNull,
         .powerPointInstalled = false},
        {.name = "add a slide",
         .method = "application.addSlide",
         .params = R"({"index":2,"layout":"slide layout blank"})",
         .hostAnswers = {Value::text(R"({"id": 301, "index": 3, "name": "3", "hidden": false})")},
         .scripts = {addSlideScript},
         .answer = ok(slideBody(301, 3))},
        {.name = "add a slide of a layout PowerPoint has no word for",
         .method = "application.addSlide",
         .params = R"({"layout":"Blank"})",
         .answer = kNull},
        {.name = "slide size",
         .method = "application.getSlideSize",
         .hostAnswers = {slide960},
         .scripts = {slideSizeScript},
         .answer = ok(R"({"width":960.0,"height":540.0})")},
        {.name = "slide size with Keynote chosen asks PowerPoint",
         .method = "application.getSlideSize",
         .host = ApplicationKind::keynote,
         .hostAnswers = {slide960},
         .scripts = {slideSizeScript},
         .answer = ok(R"({"width":960.0,"height":540.0})")},
        {.name = "no slide size without a presentation",
         .method = "application.getSlideSize",
         .hostAnswers = {Value::missing()},
         .scripts = {slideSizeScript},
         .answer = kNull},
        {.name = "delete a slide",
         .method = "application.deleteSlide",
         .params = R"({"index":5})",
         .scripts = {test::deleteSlideScript(5)},
         .answer = kDone},
        {.name = "delete a slide named by nothing",
         .method = "application.deleteSlide",
         .params = "{}",
         .answer = kDone},

        // Shapes.
        {.name = "a shape by name",
         .method = "application.getShape",
         .params = rectangleParams + "}",
         .hostAnswers = {Value::text(shapeJson("Rectangle 3"))},
         .scripts = {getShapeScript},
         .answer = ok(shapeBody("Rectangle 3"))},
        {.name = "no shape by that name",
         .method = "application.getShape",
         .params = rectangleParams + "}",
         .hostAnswers = {Value::text("")},
         .scripts = {getShapeScript},
         .answer = kNull},
        {.name = "a shape without its name",
         .method = "application.getShape",
         .params = R"({"slide":{"index":4}})",
         .paramsLogLines = 1},
        {.name = "shapes of a slide",
         .method = "application.getShapes",
         .params = R"({"id":300,"index":3})",
         .hostAnswers = {Value::text("[" + shapeJson("Title 1", "Hello") + "," +
                                     shapeJson("Oval 2") + "]")},
         .scripts = {shapesScript},
         .answer = ok("[" + shapeBody("Title 1", "Hello") + "," + shapeBody("Oval 2") + "]")},
        {.name = "shapes of a slide named by id alone",
         .method = "application.getShapes",
         .params = R"({"id":300})"},
        {.name = "a text box takes fractions",
         .method = "application.addTextBox",
         .params =
             R"({"slide":{"index":2},"orientation":"upward","left":10,"top":20.5,"width":300,"height":40})",
         .hostAnswers = {Value::text(kTextBoxAnswer)},
         .scripts = {kShapeInfoHandler + "\n" +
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
                     })},
         .answer = ok(kTextBoxBody)},
        {.name = "a text box whose orientation PowerPoint has no word for",
         .method = "application.addTextBox",
         .params =
             R"({"slide":{"index":2},"orientation":"sideways","left":1,"top":2,"width":3,"height":4})",
         .answer = kNull},
        {.name = "add a shape",
         .method = "application.addShape",
         .params =
             R"({"slide":{"index":3},"type":"shape type auto","autoShapeType":"autoshape oval","left":10,"top":20,"width":30,"height":40})",
         .hostAnswers = {Value::text(kTextBoxAnswer)},
         .scripts = {kShapeInfoHandler + "\n" +
                     joined({
                         kTell,
                         "set o_slide to slide 3 of active presentation",
                         "set new_shape to make new shape at o_slide with properties {shape "
                         "type:shape type auto,auto shape type:autoshape oval,left position:10, "
                         "top:20, width:30, height:40}",
                         "select new_shape",
                         "return my get_shape_info(new_shape)",
                         "end tell",
                     })},
         .answer = ok(kTextBoxBody)},
        {.name = "a shape frame with a fraction",
         .method = "application.addShape",
         .params = R"({"slide":{"index":3},"left":10.5,"top":20,"width":30,"height":40})",
         .paramsLogLines = 1},
        {.name = "delete a shape",
         .method = "application.deleteShape",
         .params = rectangleParams + "}",
         .scripts = {deleteShapeScript},
         .answer = kDone},
        {.name = "rename a shape",
         .method = "application.setShapeName",
         .params = rectangleParams + R"(,"shapeName":"Logo"})",
         .scripts = {setShapeNameScript},
         .answer = kDone},
        {.name = "a shape's name",
         .method = "application.getShapeName",
         .params = rectangleParams + "}",
         .hostAnswers = {Value::text("Rectangle 3")},
         .scripts = {getShapeNameScript},
         .answer = ok(R"({"shapeName":"Rectangle 3"})")},
        {.name = "a shape's text",
         .method = "application.getText",
         .params = rectangleParams + "}",
         .hostAnswers = {Value::text("Line 1\nLine \"2\"")},
         .scripts = {getTextScript},
         .answer = ok(R"({"text":"Line 1\nLine \"2\""})")},
        {.name = "a shape's text when the shape has none",
         .method = "application.getText",
         .params = rectangleParams + "}",
         .hostAnswers = {Value::text("")},
         .scripts = {getTextScript},
         .answer = ok(R"({"text":""})")},
        {.name = "set a shape's text",
         .method = "application.setText",
         .params = rectangleParams + R"(,"text":"Hello"})",
         .scripts = {setTextScript},
         .answer = kDone},

        // Pictures.
        {.name = "add a picture: only its path is passed",
         .method = "application.addPicture",
         .params = jsonText({{"slide", {{"index", 9}}},
                             {"path", picture},
                             {"left", 1},
                             {"top", 2},
                             {"width", 3},
                             {"height", 4}}),
         .hostAnswers = {Value::boolean(true)},
         .scripts = {pictureScript},
         .answer = kDone},
        {.name = "a picture that cannot be read is answered alike",
         .method = "application.addPicture",
         .params = jsonText({{"slide", {{"index", 9}}},
                             {"path", notPicture},
                             {"left", 1},
                             {"top", 2},
                             {"width", 3},
                             {"height", 4}}),
         .answer = kDone},
        {.name = "a picture frame with a fraction",
         .method = "application.addPicture",
         .params = jsonText({{"slide", {{"index", 9}}},
                             {"path", picture},
                             {"left", 1.5},
                             {"top", 2},
                             {"width", 3},
                             {"height", 4}}),
         .paramsLogLines = 1},
        {.name = "replace a picture: PowerPoint picks the shape",
         .method = "application.replacePicture",
         .params = jsonText(
             {{"slide", {{"index", 9}}}, {"shape", {{"id", "Photo 2"}}}, {"path", picture}}),
         .host = ApplicationKind::keynote,
         .hostAnswers = {Value::boolean(true)},
         .scripts = {pictureScript},
         .answer = kDone},
    };
    // Platform, bridge, page and log capture are built afresh for each row, so queued answers,
    // alerts and log lines never carry over from one row to the next.
    for (const auto& row : rows) {
        test::TestPlatform platform;
        // The host is chosen both on the platform and as the process-wide current kind; the latter
        // outlives the loop and is reset after it.
        platform.chooseHost(std::string(rawValue(row.host)));
        setCurrentApplicationKind(row.host);
        if (row.powerPointInstalled) {
            platform.installPowerPoint();
        }
        platform.installKeynote();
        for (const auto& file : row.files) {
            platform.files.add(file);
        }
        // Scripts take these answers in order. An answer no script asks for, as in the zoom row
        // with no host, is left unused.
        for (const auto& answer : row.hostAnswers) {
            platform.scripts.answer(answer);
        }
        Native native;
        test::FakeJsPage page;
        native.trustedOrigins().trust(page.url());
        test::LogCapture log;

        // params travels as a JSON text inside the body, not as an object, which lets rows send
        // text that is not JSON at all.
        json::Json body{{"method", row.method}, {"callback", "cb"}};
        if (row.params) {
            body["params"] = *row.params;
        }
        // The clock readings taken around the dispatch bound the time the answer must carry;
        // inRange reports whether it did.
        const auto from = test::nowSeconds();
        native.dispatch(&page, body, "libraries");
        // Work the dispatch left on the main queue runs here, before the page's scripts are read.
        test::drainMainQueue();
        bool inRange = false;
        const auto answers = test::withoutTimes(page.scripts, from, test::nowSeconds(), &inRange);

        // Both the order and the text of every script are compared; rows that list no scripts
        // expect none to run.
        EXPECT_EQ(platform.scripts.executed(), row.scripts) << row.name;
        if (row.answer) {
            ASSERT_EQ(answers.size(), 1u) << row.name;
            EXPECT_EQ(answers[0], "cb(" + *row.answer + ")") << row.name;
            EXPECT_TRUE(inRange) << row.name;
        } else {
            EXPECT_TRUE(answers.empty()) << row.name;
        }
        EXPECT_EQ(platform.dialogs.alerts().size(), row.alerts) << row.name;
        // Host operations log their own failures; only the params decoder's lines count here.
        const auto lines = log.lines();
        // A decoder failure line holds the params text verbatim followed by "fail to encode
        // request: ". Rows without params can never match, so they always count zero.
        const auto paramsLines = std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
            return row.params && line.find(" - " + *row.params + " fail to encode request: ") !=
                                     std::string::npos;
        });
        EXPECT_EQ(static_cast<std::size_t>(paramsLines), row.paramsLogLines) << row.name;
    }
    // Puts the process-wide kind back to PowerPoint so the last row's host does not leak into
    // later tests.
    setCurrentApplicationKind(ApplicationKind::powerPoint);
}

// For each list method, a script that fails and a script that never runs because PowerPoint is
// absent get the same answer: code 200 with no body key.
TEST(ApplicationMethods, ListsOfAFailedScriptAreAnsweredWithoutBody) {
    struct Case {
        const char* method;
        std::optional<std::string> params;
    };
    const std::vector<Case> cases{
        {"application.getSelectionSlide", std::nullopt},
        {"application.getSelectionShapes", std::nullopt},
        {"application.getSlides", std::nullopt},
        {"application.getShapes", R"({"index":3})"},
    };
    for (const bool installed : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.method) + (installed ? " fails" : " not run"));
            test::TestPlatform platform;
            platform.chooseHost("powerPoint");
            if (installed) {
                platform.installPowerPoint();
                // Every script this platform runs fails with this error dictionary.
                platform.scripts.answerError({{"NSAppleScriptErrorNumber", "-1728"}});
            }
            Native native;
            test::FakeJsPage page;
            native.trustedOrigins().trust(page.url());
            json::Json body{{"method", c.method}, {"callback", "cb"}};
            if (c.params) {
                body["params"] = *c.params;
            }
            const auto from = test::nowSeconds();
            native.dispatch(&page, body, "libraries");
            test::drainMainQueue();
            bool inRange = false;
            const auto answers =
                test::withoutTimes(page.scripts, from, test::nowSeconds(), &inRange);
            // One script runs when PowerPoint is installed and none otherwise, yet the answer
            // below is identical in both cases.
            EXPECT_EQ(platform.scripts.executed().size(), installed ? 1u : 0u);
            EXPECT_EQ(answers, std::vector<std::string>{"cb(" + kNoBody + ")"});
        }
    }
}

// Whether PowerPoint is ready is answered once the user has answered the check's alert, never
// while it is up, with what the check concluded for that answer.
TEST(ApplicationMethods, ThePowerPointCheckIsAnsweredAfterTheUserAnsweredItsAlert) {
    const std::string supported = "cb(" + ok(R"({"IsSupport":true})") + ")";
    const std::string unsupported = "cb(" + ok(R"({"IsSupport":false})") + ")";
    const json::Json check{{"method", "application.checkChoicedApplicationKind"},
                           {"callback", "cb"}};
    // In the request, a third value of false marks PowerPoint as missing and a fourth marks the
    // no-script-runner case, as the case names show. storePages counts store pages opened, which
    // happens only for the store button of the missing-PowerPoint alert.
    struct Case {
        const char* name;
        test::HeldAlertRequest request;
        std::optional<int> button;  // none: closed without one, or no alert
        std::size_t alerts;
        std::string answer;
        std::size_t storePages;
    };
    using enum ApplicationKind;
    const std::vector<Case> cases{
        {"ready: no alert", {check, powerPoint}, std::nullopt, 0, supported, 0},
        {"no host: settings", {check, none}, 1, 1, unsupported, 0},
        {"no host: cancel", {check, none}, 2, 1, unsupported, 0},
        {"Keynote chosen: settings", {check, keynote}, 1, 1, unsupported, 0},
        {"Keynote chosen: cancel", {check, keynote}, 2, 1, unsupported, 0},
        {"PowerPoint missing: settings", {check, powerPoint, false}, 1, 1, unsupported, 0},
        {"PowerPoint missing: store", {check, powerPoint, false}, 2, 1, unsupported, 1},
        {"PowerPoint missing: cancel", {check, powerPoint, false}, 3, 1, unsupported, 0},
        {"PowerPoint missing: closed", {check, powerPoint, false}, std::nullopt, 1, unsupported, 0},
        {"no script runner: OK", {check, powerPoint, true, false}, 1, 1, unsupported, 0},
    };
    // The button numbers differ by alert: for missing PowerPoint, 1 is settings, 2 store and 3
    // cancel; the others have settings or OK at 1 and cancel at 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = test::sendAndAnswer(c.request, c.button);
        EXPECT_EQ(outcome.alerts, c.alerts);
        // An answer given with no alert at all arrives before any button is pressed and counts
        // once; while an alert is up, none may arrive before the press.
        EXPECT_EQ(outcome.heardWhileUp, c.alerts == 0 ? 1u : 0u);
        EXPECT_EQ(outcome.answers, std::vector<std::string>{c.answer});
        EXPECT_EQ(outcome.storePagesOpened.size(), c.storePages);
    }
}

// A check waiting for its alert keeps where its answer goes, not what the page sent: a flood of
// requests with a mebibyte of params each, while the alert is up, holds a few bytes for each, and
// every request is answered once the user has answered (the copies wait together for one more
// showing of the alert).
TEST(ApplicationMethods, ChecksWaitingForTheAlertKeepNothingOfTheirParams) {
    const std::string unsupported = "cb(" + ok(R"({"IsSupport":false})") + ")";
    const json::Json check{{"method", "application.checkChoicedApplicationKind"},
                           {"callback", "cb"}};
    // 64 requests, each padded with 1 MiB (1 << 20 bytes) of params.
    constexpr std::size_t kCount = 64;
    constexpr std::size_t kPadding = std::size_t{1} << 20;
    const auto outcome = test::floodWhileAlertIsUp({check, ApplicationKind::none},
                                                   json::Json::object(), kCount, kPadding, 2);
    // One showing for the first check, then one more shared by every copy that waited behind it.
    EXPECT_EQ(outcome.alerts, 2u);
    EXPECT_EQ(outcome.heardWhileUp, 0u);
    // Each kept its params twice before: 128 MiB in all.
    EXPECT_LT(outcome.keptWhileUp, static_cast<std::ptrdiff_t>(kCount * kPadding / 16));
    // 65 answers: the first check plus the 64 that arrived while its alert was up, all unsupported
    // because no host is chosen.
    EXPECT_EQ(outcome.answers, std::vector<std::string>(kCount + 1, unsupported));
}

TEST(ApplicationMethods, ScreenRectIsThePrimaryScreenFrame) {
    test::TestPlatform platform;
    Native native;
    test::FakeJsPage page;
    native.trustedOrigins().trust(page.url());
    // The body has no callback; the last check expects the answer to be delivered through
    // console.log instead.
    native.dispatch(&page, json::Json{{"method", "application.getScreenRect"}}, "libraries");
    test::drainMainQueue();
    // Exactly one script reaches the page.
    ASSERT_EQ(page.scripts.size(), 1);
    const QRect frame = QGuiApplication::primaryScreen()->geometry();
    // Integer screen coordinates are written as reals, so each gets .0 appended; a screen 1440
    // wide, for example, gives "width":1440.0.
    const std::string expected = "\"body\":{\"x\":" + std::to_string(frame.x()) +
                                 ".0,\"y\":" + std::to_string(frame.y()) +
                                 ".0,\"width\":" + std::to_string(frame.width()) +
                                 ".0,\"height\":" + std::to_string(frame.height()) + ".0}";
    EXPECT_NE(page.scripts[0].toStdString().find(expected), std::string::npos)
        << page.scripts[0].toStdString();
    EXPECT_TRUE(page.scripts[0].startsWith("console.log("));
}

}  // namespace
}  // namespace orvane
