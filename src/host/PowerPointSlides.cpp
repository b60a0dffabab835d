// Slide and shape creation in PowerPoint, and its slide size.
#include "host/AppleScript.h"
#include "host/PowerPoint.h"
#include "host/PowerPointWords.h"
#include "host/ScriptAnswer.h"
#include "host/ScriptLines.h"
#include "platform/Log.h"
#include "platform/ScriptText.h"

namespace orvane {

namespace {

using platform::numberText;

// Words a page sends that are not PowerPoint's own never reach a script; say which one it was.
void logRejectedWord(std::string_view what, std::string_view word) {
    // For example, logRejectedWord("slide layout", "foo") logs "not a PowerPoint slide layout:
    // foo".
    ORVANE_LOG_ERROR("not a PowerPoint " + std::string(what) + ": " + std::string(word));
}

}  // namespace

// Reads the width and height of the slide master. With no active presentation the script returns
// without a value. runForSize does not take that as two numbers, so the answer is none.
std::optional<QSizeF> PowerPoint::getSlideSize() const {
    ScriptLines script;
    script << tellLine() << "set o_pres to active presentation"
           << "if o_pres is missing value then"
           << "return"
           << "end if"
           << "set slide_master to slide master of o_pres"
           << "set slide_width to width of slide_master"
           << "set slide_height to height of slide_master"
           << "return {slide_width, slide_height}"
           << "end tell";
    return runForSize(script.text());
}

std::optional<SlideResult> PowerPoint::addSlide(const AddSlideConfig& config) const {
    // The layout must be one of SlideLayout's raw words, and that raw word, not the page's text,
    // is what goes into the script.
    const auto layout = fromRawValue<SlideLayout>(config.layout);
    if (!layout) {
        logRejectedWord("slide layout", config.layout);
        return std::nullopt;
    }
    // Refers to the active_window variable that activePresentationScript sets, so these properties
    // are only valid in lines added after it.
    const std::string properties = " of presentation of active_window with properties {layout:" +
                                   std::string(rawValue(*layout)) + "}";
    ScriptLines script;
    // The handler lines come before the tell line, since AppleScript handlers are defined at the
    // script's top level. Inside the tell block, `my` sends the call to the script and not to
    // PowerPoint.
    script << slideInfoHandlerScript() << tellLine()
           << activePresentationScript("active_pres", "active_window");
    // With an index the new slide goes after that slide number: index 2 makes it the third slide.
    // Without one it goes at the end.
    if (config.index) {
        script << "set o_slide to make slide at after slide " + numberText(*config.index) +
                      properties;
    } else {
        script << "set o_slide to make slide at end" + properties;
    }
    script << "set slide_json to my get_slide_info(o_slide)"
           << "return slide_json"
           << "end tell";
    // The handler's JSON text becomes a SlideResult. No text, or text that does not decode (which
    // is logged), gives none.
    return decodeAnswer<SlideResult>(runForText(script.text()));
}

void PowerPoint::deleteSlide(const SlideConfig& config) const {
    if (!config.index) {
        return;
    }
    // Finds the slide whose slide index equals the one given, deletes it and stops. When none
    // matches or there are no slides, nothing changes.
    ScriptLines script;
    script << tellLine() << "set o_presentation to presentation of active window"
           << "set o_slides to slides of o_presentation"
           << "set slide_count to count of o_slides"
           << "if slide_count > 0 then"
           << "repeat with c_slide in o_slides"
           << "set slide_index to slide index of c_slide"
           << "if slide_index = " + numberText(*config.index) + " then"
           << "delete c_slide"
           << "return"
           << "end if"
           << "end repeat"
           << "end if"
           << "end tell";
    AppleScript::executeToString(script.text());
}

std::optional<ShapeResult> PowerPoint::addTextBox(const AddTextBoxConfig& config) const {
    if (!config.slide.index) {
        return std::nullopt;
    }
    // The orientation is written unquoted as script source, so only PowerPoint's own orientation
    // words pass.
    if (!isTextOrientationWord(config.orientation)) {
        logRejectedWord("text orientation", config.orientation);
        return std::nullopt;
    }
    ScriptLines script;
    // The new box is made to fit its text and is selected, and the script answers the shape's info
    // as JSON.
    script << shapeInfoHandlerScript() << tellLine()
           << "set o_slide to slide " + numberText(*config.slide.index) + " of active presentation"
           << "set new_textbox to make new text box at o_slide with properties {left position:" +
                  numberText(config.left) + ", top:" + numberText(config.top) +
                  ", width:" + numberText(config.width) + ", height:" + numberText(config.height) +
                  "}"
           << "set orientation of text frame of new_textbox to " + config.orientation
           << "set auto size of text frame of new_textbox to shape to fit text"
           << "select new_textbox"
           << "return my get_shape_info(new_textbox)"
           << "end tell";
    return decodeAnswer<ShapeResult>(runForText(script.text()));
}

std::optional<ShapeResult> PowerPoint::addShape(const AddShapeConfig& config) const {
    if (!config.slide.index) {
        return std::nullopt;
    }
    // Type and auto shape type are both optional, but each one given must be a PowerPoint word,
    // since both are written unquoted.
    if (config.type && !isShapeTypeWord(*config.type)) {
        logRejectedWord("shape type", *config.type);
        return std::nullopt;
    }
    if (config.autoShapeType && !isAutoShapeTypeWord(*config.autoShapeType)) {
        logRejectedWord("auto shape type", *config.autoShapeType);
        return std::nullopt;
    }
    // Each optional entry ends with a comma because the position entries always follow. With only
    // a type, the record reads {shape type:X,left position:…, top:…, width:…, height:…}.
    std::string properties = "{";
    if (config.type) {
        properties += "shape type:" + *config.type + ",";
    }
    if (config.autoShapeType) {
        properties += "auto shape type:" + *config.autoShapeType + ",";
    }
    properties += "left position:" + numberText(config.left) + ", top:" + numberText(config.top) +
                  ", width:" + numberText(config.width) + ", height:" + numberText(config.height) +
                  "}";
    ScriptLines script;
    script << shapeInfoHandlerScript() << tellLine()
           << "set o_slide to slide " + numberText(*config.slide.index) + " of active presentation"
           << "set new_shape to make new shape at o_slide with properties " + properties
           << "select new_shape"
           << "return my get_shape_info(new_shape)"
           << "end tell";
    return decodeAnswer<ShapeResult>(runForText(script.text()));
}

}  // namespace orvane
