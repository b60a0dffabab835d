// Inserting a downloaded file's slides, shape or picture into PowerPoint.
#include "host/AppleScript.h"
#include "host/ImagePixelSize.h"
#include "host/PowerPoint.h"
#include "host/PowerPointFile.h"
#include "host/ScriptLines.h"
#include "platform/ScriptText.h"

namespace orvane {

namespace {

using platform::appleScriptString;
using platform::numberText;

// Scripts that end in "return true" answer it only when every statement before it ran.
bool ranToItsEnd(const std::string& source) {
    return AppleScript::executeToString(source) == "true";
}

// Lines that keep the shapes selected in `window` in original_shape_range and their number in
// original_shape_range_count.
std::string selectedShapesLines(const std::string& window) {
    ScriptLines lines;
    lines << "set original_shape_range to shape range of selection of " + window
          << "set original_shape_range_count to count of shapes of original_shape_range";
    return lines.text();
}

// Lines that open two ifs entered only when the selection is one shape that a file replaces (an
// auto shape or a free form), kept in original_shape, and set is_replace_mode; the caller ends
// both ifs.
std::string replacedShapeOpening() {
    ScriptLines lines;
    // A selection that fails either test leaves is_replace_mode as it was, so callers set it to
    // false before these lines.
    lines << "if original_shape_range_count = 1 then"
          << "set original_shape to first shape of original_shape_range"
          << "set original_shape_type to shape type of original_shape"
          << "if original_shape_type is shape type auto or original_shape_type is shape type "
             "free form then"
          << "set is_replace_mode to true";
    return lines.text();
}

}  // namespace

// A path that isPowerPointFile rejects ends with false before PowerPoint is asked anything.
bool PowerPoint::insertSlidesFromFile(const std::string& file, bool autoNewSlide) const {
    if (!isPowerPointFile(file)) {
        return false;
    }
    ScriptLines script;
    // These handlers decide where a shrunken shape sits in its box: calculate_percent gives 0.5
    // when the threshold `value` is no larger than either margin, 0 when the first margin is the
    // smallest and 1 when the second is. Example with threshold 0.02: margins 0.01 and 0.5 give 0,
    // so the shape keeps to its left or top; margins 0.1 and 0.3 give 0.5, so it is centred.
    script << "on get_minimum(value1, value2)"
           << "if value1 < value2 then"
           << "return value1"
           << "else"
           << "return value2"
           << "end if"
           << "end get_minimum"
           << "on calculate_percent(value1, value2, value)"
           << "set value_min to my get_minimum(my get_minimum(value1, value2), value)"
           << "if value_min = value then"
           << "return 0.5"
           << "else"
           << "if value_min = value1 then"
           << "return 0"
           << "else"
           << "return 1"
           << "end if"
           << "end if"
           << "end calculate_percent";
    // The target's presentation and window names are kept so it can be found again once the source
    // opens. With no active slide a title-only slide is added at the end; otherwise autoNewSlide
    // chooses between a new title-only slide right after the active one and the active slide
    // itself.
    script << ScriptLines::tellApplication("Microsoft PowerPoint")
           << activePresentationScript("active_pres", "active_window")
           << "set target_pres_name to name of active_pres"
           << "set target_pres_full_name to full name of active_pres"
           << "set target_window_name to name of active_window"
           << activeSlideScript("active_window", "active_slide")
           << "if active_slide is missing value then"
           << "set target_slide to make slide at end of presentation of active_window with "
              "properties {layout:slide layout title only}"
           << "else";
    if (autoNewSlide) {
        script << "set target_slide to make slide at after slide (slide index of active_slide) of "
                  "presentation of active_window with properties {layout:slide layout title only}";
    } else {
        script << "set target_slide to active_slide";
    }
    // Each shape of the source's first slide is resized in the source to the share of the target
    // slide it had of its own, then copied and pasted into the target slide. With its ratio locked
    // only one side is set: the height when the target slide is relatively wider, else the width.
    // Example: source 720×540 and target 960×540 give 1.78 > 1.33, so the height is set.
    // calculate_percent splits the leftover space. A failure inside try skips the remaining shapes
    // and leaves did_insert false; shapes already pasted stay.
    script << "end if"
           << "set target_slide_index to (slide index of target_slide)"
           << "set target_slide_master to slide master of target_slide"
           << "set target_slide_width to width of target_slide_master"
           << "set target_slide_height to height of target_slide_master"
           << openPresentationScript("source_pres", file, "source_file_ref")
           << "set source_slide to first slide of source_pres"
           << "set source_slide_master to slide master of source_slide"
           << "set source_slide_width to width of source_slide_master"
           << "set source_slide_height to height of source_slide_master"
           << "set source_shape_range to shapes of source_slide"
           // Opening the source made it the active window: find the target's window again. Bound
           // first, so that not finding it reaches the error below.
           << "set target_window to missing value"
           << "set document_windows to document windows"
           << "repeat with temp_window in document_windows"
           << "set temp_pres to presentation of temp_window"
           << "if name of temp_window is target_window_name and name of temp_pres is "
              "target_pres_name and full name of temp_pres is target_pres_full_name then"
           << "set target_window to temp_window"
           << "exit repeat"
           << "end if"
           << "end repeat"
           << "if target_window is missing value then"
           << R"(error "fail to get target window")"
           << "end if"
           << "set target_view to view of target_window"
           << "set min_percent to 0.02"
           << "set did_insert to false"
           << "try"
           << "repeat with source_shape in source_shape_range"
           << "set source_shape_left to left position of source_shape"
           << "set source_shape_top to top of source_shape"
           << "set source_shape_width to width of source_shape"
           << "set source_shape_height to height of source_shape"
           << "set left_percent to source_shape_left / source_slide_width"
           << "set top_percent to source_shape_top / source_slide_height"
           << "set width_percent to source_shape_width / source_slide_width"
           << "set height_percent to source_shape_height / source_slide_height"
           << "set right_percent to 1 - left_percent - width_percent"
           << "set bottom_percent to 1 - top_percent - height_percent"
           << "set lock aspect ratio of source_shape to true"
           << "set target_left to target_slide_width * left_percent"
           << "set target_top to target_slide_height * top_percent"
           << "set target_width to target_slide_width * width_percent"
           << "set target_height to target_slide_height * height_percent"
           << "if target_slide_width / target_slide_height > source_slide_width / "
              "source_slide_height then"
           << "set height of source_shape to target_height"
           << "else"
           << "set width of source_shape to target_width"
           << "end if"
           << "set left_offset_percent to my calculate_percent(left_percent, right_percent, "
              "min_percent)"
           << "set top_offset_percent to my calculate_percent(top_percent, bottom_percent, "
              "min_percent)"
           << "set left position of source_shape to target_left + (target_width - (width of "
              "source_shape)) * left_offset_percent"
           << "set top of source_shape to target_top + (target_height - (height of "
              "source_shape)) * top_offset_percent"
           << "copy shape source_shape"
           << "activate target_window"
           << "go to slide target_view number target_slide_index"
           << "paste object target_view"
           << "end repeat"
           << "set did_insert to true"
           << "on error"
           << "end try"
           // One close of the source, whatever happened to the shapes, and its access handle.
           << "close source_pres"
           << "try"
           << "close access source_file_ref"
           << "end try"
           << "return did_insert"
           << "end tell";
    // The source is closed after the try either way, and the answer is true only when every shape
    // was pasted.
    return ranToItsEnd(script.text());
}

// Copies the first shape of the source's first slide, closes the source and works on the target.
// When the selection is one auto shape or free form, the copy replaces it: its formatting is
// picked up, its place noted and the shape deleted, then the copy is pasted, fitted into that
// place by get_stretch_rect and given the picked-up formatting. Otherwise the copy is pasted,
// centred on the slide both ways, locked to its ratio and copied again, which leaves it on the
// clipboard.
bool PowerPoint::insertShapeFromFile(const std::string& file) const {
    ScriptLines script;
    // The handler text goes ahead of the tell block so `my get_stretch_rect` can reach it; the
    // source is closed and its access handle released before anything is pasted.
    script << stretchRectHandlerScript("get_stretch_rect")
           << ScriptLines::tellApplication("Microsoft PowerPoint")
           << activePresentationScript("target_pres", "target_window")
           << openPresentationScript("source_pres", file, "file_ref") << "tell source_pres"
           << "set original_shape to first shape of first slide of it"
           << "copy shape original_shape"
           << "close"
           << "end tell"
           << "try"
           << "close access file_ref"
           << "end try"
           << "tell target_pres"
           << newSlideAfterActiveScript("target_window", "target_slide", false)
           << "set target_window to first document window" << selectedShapesLines("target_window")
           << "set is_replace_mode to false" << replacedShapeOpening() << "pick up original_shape"
           << "set original_shape_left to left position of original_shape"
           << "set original_shape_top to top of original_shape"
           << "set original_shape_width to width of original_shape"
           << "set original_shape_height to height of original_shape"
           << "delete original_shape"
           << "paste object view of target_window"
           << "set target_shape to first shape of shape range of selection of target_window"
           << "set target_shape_width to width of target_shape"
           << "set target_shape_height to height of target_shape"
           << "set {target_left, target_top, target_width, target_height} to my "
              "get_stretch_rect({target_shape_width, target_shape_height}, {original_shape_left, "
              "original_shape_top, original_shape_width, original_shape_height}, 6)"
           << "set left position of target_shape to target_left"
           << "set top of target_shape to target_top"
           << "set width of target_shape to target_width"
           << "set height of target_shape to target_height"
           << "apply target_shape"
           << "end if"
           << "end if"
           << "if not is_replace_mode then"
           << "paste object view of target_window"
           << "set target_shape_range to shape range of selection of target_window"
           << "align target_shape_range align type align centers with relative to slide"
           << "align target_shape_range align type align middles with relative to slide"
           << "set target_shape to first shape of target_shape_range"
           << "set lock aspect ratio of target_shape to true"
           << "copy shape target_shape"
           << "end if"
           << "end tell"
           << "return true"
           << "end tell";
    return ranToItsEnd(script.text());
}

bool PowerPoint::insertPictureFromFile(const std::string& file) const {
    return insertPicture(file);
}

// Only config.path is used; nothing else in config plays a part here.
bool PowerPoint::addPicture(const AddPictureConfig& config) const {
    return insertPicture(config.path);
}

// Like the other two entries, this swaps the picture into the selection only when it is one auto
// shape or free form, and otherwise adds a new picture.
bool PowerPoint::replacePicture(const std::string& path) const {
    return insertPicture(path);
}

// A zero width or height from imagePixelSize ends with false before PowerPoint is asked anything.
bool PowerPoint::insertPicture(const std::string& path) const {
    const QSizeF size = imagePixelSize(path);
    if (size.width() == 0 || size.height() == 0) {
        return false;
    }
    // In replace mode the picture goes into the selected shape through user picture, so no new
    // shape is made. Otherwise a new picture is made on the active slide, sized by
    // get_stretch_rect from the image's pixel size and the whole slide rectangle, with its aspect
    // ratio locked.
    ScriptLines script;
    script << stretchRectHandlerScript("get_stretch_rect")
           << ScriptLines::tellApplication("Microsoft PowerPoint")
           << "set o_file to POSIX file " + appleScriptString(path)
           << "set image_width to " + numberText(size.width())
           << "set image_height to " + numberText(size.height())
           << activePresentationScript("o_presentation", "o_window")
           << activeSlideScript("o_window", "o_slide") << "set is_replace_mode to false"
           << selectedShapesLines("o_window") << replacedShapeOpening()
           << "set original_shape_width to width of original_shape"
           << "set original_shape_height to height of original_shape"
           << "user picture original_shape picture file o_file"
           << "end if"
           << "end if"
           << "if not is_replace_mode then"
           << "set o_slide_master to slide master of o_slide"
           << "set slide_width to width of o_slide_master"
           << "set slide_height to height of o_slide_master"
           << "set {target_left, target_top, target_width, target_height} to my "
              "get_stretch_rect({image_width, image_height}, {0, 0, slide_width, slide_height}, 2)"
           << "make new picture at o_slide with properties {file name:o_file, left "
              "position:target_left, top:target_top, width:target_width, height:target_height, "
              "lock aspect ratio:true}"
           << "end if"
           << "return true"
           << "end tell";
    return ranToItsEnd(script.text());
}

}  // namespace orvane
