// Selection and slide queries of PowerPoint.
#include <charconv>

#include "host/AppleScript.h"
#include "host/PowerPoint.h"
#include "host/ScriptAnswer.h"
#include "host/ScriptLines.h"
#include "host/ShapeId.h"
#include "platform/ScriptText.h"

namespace orvane {

namespace {

using platform::numberText;

// Answered by getSelectionType when the script gives no text or empty text.
constexpr const char* kNoSelection = "selection type none";

// The four lines that end a script when PowerPoint has no window.
ScriptLines& activeWindowLines(ScriptLines& lines) {
    // Returns the same ScriptLines, so callers keep chaining lines after the guard. Its return
    // ends the whole script, not just a block.
    return lines << "set o_active_window to active window"
                 << "if o_active_window is missing value then"
                 << "return"
                 << "end if";
}

// Script lines that build a JSON array text in the variable `array`, one item's JSON text at a
// time: the opening, the append of one item (followed by a comma while `moreFollow` holds) and
// the closing.
std::string jsonArrayOpening(const std::string& array) {
    return "set " + array + R"( to "[")";
}

// The comma is appended only while `moreFollow` holds, so the last item has none. Two items a and
// b build "[" then "[a," then "[a,b", and the closing adds "]".
std::string jsonArrayItem(const std::string& array, const std::string& item,
                          const std::string& moreFollow) {
    ScriptLines lines;
    lines << "set " + array + " to " + array + " & " + item << "if " + moreFollow + " then"
          << "set " + array + " to " + array + R"( & ",")"
          << "end if";
    return lines.text();
}

std::string jsonArrayClosing(const std::string& array) {
    return "set " + array + " to " + array + R"( & "]")";
}

// Lines that close the array and answer it, or else (the caller's if did not hold) the empty list;
// they end the caller's if.
std::string answerJsonArrayLines(const std::string& array) {
    ScriptLines lines;
    lines << jsonArrayClosing(array) << "return " + array << "else"
          << R"(return "[]")"
          << "end if";
    return lines.text();
}

// Lines that append the JSON of every shape of `range` to the opened array and close it; `count`
// and `shape` name the loop's variables.
std::string shapesJsonLines(const std::string& array, const std::string& range,
                            const std::string& count, const std::string& shape) {
    ScriptLines lines;
    // The loop counter is always named i, so this cannot nest inside another loop on i.
    lines << "set " + count + " to count of shapes of " + range
          << "repeat with i from 1 to " + count << "set " + shape + " to shape i of " + range
          << jsonArrayItem(array, "my get_shape_info(" + shape + ")", "i < " + count)
          << "end repeat" << jsonArrayClosing(array);
    return lines.text();
}

// A number only when the whole text is one, in the C locale; leading blanks do not count.
double zoomValue(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return 0;
    }
    return value;
}

}  // namespace

std::string PowerPoint::getSelectionType() const {
    ScriptLines script;
    script << tellLine();
    activeWindowLines(script) << "set o_selection to selection of o_active_window"
                              << "set o_selection_type to selection type of o_selection"
                              << "return o_selection_type"
                              << "end tell";
    const auto type = runForText(script.text());
    // A failed script and an empty answer are both reported as no selection.
    return type && !type->empty() ? *type : kNoSelection;
}

// Answers the slides of the selection as a JSON array, or "[]" unless slides, shapes or text are
// selected.
std::optional<std::vector<SlideResult>> PowerPoint::getSelectionSlide() const {
    ScriptLines script;
    script << slideInfoHandlerScript() << tellLine()
           << "set current_selection to selection of active window"
           << "set c_selection_type to selection type of current_selection"
           << "if c_selection_type is selection type slides or c_selection_type is selection type "
              "shapes or c_selection_type is selection type text then"
           << "set slide_range to slide range of current_selection"
           << "set slideInfoArray to {}" << jsonArrayOpening("jsonArray")
           << "repeat with i from 1 to count of slides of slide_range"
           << "set c_slide to slide i of slide_range"
           << "set slideJSON to my get_slide_info(c_slide)"
           << jsonArrayItem("jsonArray", "slideJSON", "i < (count of slides of slide_range)")
           << "end repeat" << answerJsonArrayLines("jsonArray") << "end tell";
    return runForList<SlideResult>(script.text());
}

// The script answers a list of one JSON array, or two when the selection has child shapes (the
// shapes inside a group). Each array is decoded on its own.
std::optional<SelectionShapesResult> PowerPoint::getSelectionShapes() const {
    ScriptLines script;
    script << shapeInfoHandlerScript() << tellLine()
           << "set current_selection to selection of active window"
           << "set c_selection_type to selection type of current_selection"
           << "set shape_info_array to {}" << jsonArrayOpening("shapes_json_array")
           << "if  c_selection_type is selection type shapes or c_selection_type is selection "
              "type text then"
           << "set shape_range to shape range of current_selection"
           << "set slide_range to slide range of current_selection"
           << shapesJsonLines("shapes_json_array", "shape_range", "shape_count", "select_shape")
           << "set end of shape_info_array to shapes_json_array"
           << "if has child shape range of current_selection is true then"
           << jsonArrayOpening("child_shapes_json_array")
           << "set child_shape_range to child shape range of current_selection"
           << shapesJsonLines("child_shapes_json_array", "child_shape_range", "child_shape_count",
                              "child_select_shape")
           << "set end of shape_info_array to child_shapes_json_array"
           << "end if"
           << "return shape_info_array"
           << "else"
           << R"(return "[]")"
           << "end if"
           << "end tell";
    const auto items = AppleScript::executeToStringArray(script.text());
    // No list at all: the script failed or was not run.
    if (!items || items->empty()) {
        return std::nullopt;
    }
    SelectionShapesResult result{std::vector<ShapeResult>{}, std::vector<ShapeResult>{}};
    // More than two items is not a shape answer, so both lists are left empty.
    if (items->size() > 2) {
        return result;
    }
    const auto shapes = [](const std::string& text) {
        // Text that does not decode gives an empty list rather than failing the whole result.
        return decodeAnswer<std::vector<ShapeResult>>(text).value_or(std::vector<ShapeResult>{});
    };
    result.shapes = shapes((*items)[0]);
    if (items->size() == 2) {
        result.childShapes = shapes((*items)[1]);
    }
    return result;
}

// Scans the slides of the active presentation for the one whose slide index equals `slideIndex`.
// It answers that slide's shapes as a JSON array, or "[]" when the presentation has no slides.
std::optional<std::vector<ShapeResult>> PowerPoint::getShapes(std::int64_t slideIndex) const {
    const std::string r = AppleScript::randomPrefix();
    ScriptLines script;
    script << shapeInfoHandlerScript() << tellLine()
           << "set " + r + "_presentation to presentation of active window"
           << "set " + r + "_slides to slides of " + r + "_presentation"
           << jsonArrayOpening("jsonArray") << "set slide_count to count of " + r + "_slides"
           << "if slide_count > 0 then"
           << "repeat with " + r + "_slide in " + r + "_slides"
           << "set slide_index to slide index of " + r + "_slide"
           << "if slide_index = " + numberText(slideIndex) + " then"
           << "set " + r + "_shapes to shapes of " + r + "_slide"
           << "set group_shape_count to count of " + r + "_shapes"
           << R"(set group_items_json to "")"
           << "repeat with " + r + "_shape in " + r + "_shapes"
           << jsonArrayItem("group_items_json", "my get_shape_info(" + r + "_shape)",
                            r + "_shape is not last item of " + r + "_shapes")
           << "end repeat"
           << "set jsonArray to jsonArray & group_items_json" << jsonArrayClosing("jsonArray")
           << "return jsonArray"
           << "end if"
           << "end repeat"
           << "else"
           << R"(return "[]")"
           << "end if"
           << "end tell";
    return runForList<ShapeResult>(script.text());
}

void PowerPoint::gotoSlide(std::int64_t slideNumber) const {
    ScriptLines script;
    script << tellLine();
    activeWindowLines(script) << "go to slide view of o_active_window number " +
                                     numberText(slideNumber)
                              << "end tell";
    // The script's answer is not used.
    AppleScript::executeToString(script.text());
}

// Answers the selected text, or empty text when the selection is not text or no window is open.
std::string PowerPoint::getSelectionTexts() const {
    ScriptLines script;
    script << tellLine();
    activeWindowLines(script) << "set current_selection to selection of o_active_window"
                              << "set c_selection_type to selection type of current_selection"
                              << "if c_selection_type is selection type text then"
                              << "set text_range to text range of current_selection"
                              << "set text_content to content of text_range"
                              << "return text_content"
                              << "else"
                              << R"(return "")"
                              << "end if"
                              << "end tell";
    return AppleScript::executeToString(script.text());
}

// Does nothing unless text is selected. The new text is quoted as an AppleScript string literal
// before it goes into the script.
void PowerPoint::setSelectionTexts(const std::string& text) const {
    ScriptLines script;
    script << tellLine();
    activeWindowLines(script) << "set current_selection to selection of o_active_window"
                              << "set c_selection_type to selection type of current_selection"
                              << "if c_selection_type is selection type text then"
                              << "set text_range to text range of current_selection"
                              << "set content of text_range to " + platform::appleScriptString(text)
                              << "end if"
                              << "end tell";
    AppleScript::executeToString(script.text());
}

double PowerPoint::getZoom() const {
    ScriptLines script;
    script << tellLine();
    activeWindowLines(script) << "set o_view to view of o_active_window"
                              << "set o_zoom to zoom of o_view"
                              << "return o_zoom"
                              << "end tell";
    // Any answer that is not wholly a number, such as no window, gives 0.
    return zoomValue(AppleScript::executeToString(script.text()));
}

// Only the normal view has a current slide here. Other views answer empty text, so no slide JSON
// reaches decodeAnswer.
std::optional<SlideResult> PowerPoint::getSlide() const {
    ScriptLines script;
    script << slideInfoHandlerScript() << tellLine();
    activeWindowLines(script) << "set o_view to view of o_active_window"
                              << "set o_type to view type of o_view"
                              << "if o_type is normal view then"
                              << "set c_slide to slide of o_view"
                              << "return my get_slide_info(c_slide)"
                              << "end if"
                              << R"(return "")"
                              << "end tell";
    return decodeAnswer<SlideResult>(runForText(script.text()));
}

std::optional<ShapeResult> PowerPoint::getShape(const GetShapeConfig& config) const {
    // Without a slide index no script is run.
    if (!config.slide.index) {
        return std::nullopt;
    }
    ScriptLines script;
    script << shapeInfoHandlerScript() << tellLine()
           << "set o_presentation to presentation of active window"
           << "set o_slides to slides of o_presentation"
           << "set slide_count to count of o_slides"
           << "if slide_count > 0 then"
           << "repeat with c_slide in o_slides"
           << "set slide_index to slide index of c_slide"
           << "if slide_index = " + numberText(*config.slide.index) + " then"
           << "set c_shapes to shapes of c_slide"
           << "repeat with c_shape in c_shapes"
           << "set s_id to name of c_shape"
           // The page names the shape by the name getShapes gave it: compared as text.
           << "if s_id is " + shapeNameLiteral(config.shape.id) + " then"
           << "return my get_shape_info(c_shape)"
           << "end if"
           << "end repeat"
           << "end if"
           << "end repeat"
           << R"(return "")"
           << "else"
           << R"(return "")"
           << "end if"
           << "end tell";
    return decodeAnswer<ShapeResult>(runForText(script.text()));
}

// Answers every slide of the active presentation as a JSON array. The loop walks slide references,
// so i is kept by hand to know when the last slide is reached and no comma should follow it.
std::optional<std::vector<SlideResult>> PowerPoint::getSlides() const {
    ScriptLines script;
    script << slideInfoHandlerScript() << tellLine()
           << "set o_presentation to presentation of active window"
           << "set o_slides to slides of o_presentation"
           << "set slideInfoArray to {}" << jsonArrayOpening("jsonArray")
           << "set slide_count to count of o_slides"
           << "set i to 1"
           << "if slide_count > 0 then"
           << "repeat with c_slide in o_slides"
           << "set  slide_json to my get_slide_info(c_slide)"
           << jsonArrayItem("jsonArray", "slide_json", "i < slide_count") << "set i to i + 1"
           << "end repeat" << answerJsonArrayLines("jsonArray") << "end tell";
    return runForList<SlideResult>(script.text());
}

}  // namespace orvane
