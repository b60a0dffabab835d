// Script blocks that several PowerPoint operations share.
#include "host/AppleScript.h"
#include "host/PowerPoint.h"
#include "host/ScriptLines.h"

namespace orvane {

namespace {

// The JSON string literal of a value, quotes included: backslash and double quote escaped, every
// control character as \u00XX. Built from code points, so a name or text of any content gives
// valid JSON and cannot add members to the record around it.
std::string jsonStringHandlerScript() {
    ScriptLines lines;
    lines << "on json_string(source_value)"
          << "set source_text to source_value as text"
          << "set output_points to {34}"
          << "if (count of source_text) > 0 then"
          << "set code_points to id of source_text"
          << "if class of code_points is not list then"
          << "set code_points to {code_points}"
          << "end if"
          << "repeat with code_point in code_points"
          << "set point_value to contents of code_point"
          << "if point_value is 34 or point_value is 92 then"
          << "set end of output_points to 92"
          << "set end of output_points to point_value"
          << "else if point_value < 32 then"
          << "set end of output_points to 92"
          << "set end of output_points to 117"
          << "set end of output_points to 48"
          << "set end of output_points to 48"
          << "set end of output_points to 48 + point_value div 16"
          << "set low_digit to point_value mod 16"
          << "if low_digit < 10 then"
          << "set end of output_points to 48 + low_digit"
          << "else"
          << "set end of output_points to 87 + low_digit"
          << "end if"
          << "else"
          << "set end of output_points to point_value"
          << "end if"
          << "end repeat"
          << "end if"
          << "set end of output_points to 34"
          << "return string id output_points"
          << "end json_string";
    return lines.text();
}

// With no layout given, new slides use the title-only layout.
std::string layoutWord(std::optional<SlideLayout> layout) {
    return std::string(rawValue(layout.value_or(SlideLayout::titleOnly)));
}

}  // namespace

// Builds the get_slide_info handler, with json_string defined ahead of it. The handler answers one
// JSON object per slide: id and index are bare numbers, name is the slide number passed through
// json_string, and hidden is the hidden flag of the slide's transition, written as true or false.
std::string PowerPoint::slideInfoHandlerScript() {
    ScriptLines lines;
    lines
        << jsonStringHandlerScript() << "on get_slide_info(c_slide)"
        << ScriptLines::tellApplication(shared().name()) << "set slide_id to slide ID of c_slide"
        << "set slide_index to slide index of c_slide"
        << "set slide_number to slide number of c_slide"
        << "set slide_hidden to hidden of slide show transition of c_slide"
        << R"(set slideJSON to "{\"id\": " & slide_id & ", \"index\": " & slide_index & ", \"name\": " & my json_string(slide_number) & ", \"hidden\": " & (slide_hidden as string) & "}")"
        << "return slideJSON"
        << "end tell"
        << "end get_slide_info";
    return lines.text();
}

// Builds the get_shape_info handler, with json_string defined ahead of it. Both id and name carry
// the shape's name, which is what getShape later compares against. groupItems is always an empty
// array.
std::string PowerPoint::shapeInfoHandlerScript() {
    ScriptLines lines;
    lines
        << jsonStringHandlerScript() << "on get_shape_info(shape_item)"
        << ScriptLines::tellApplication(shared().name()) << "set s_id to name of shape_item"
        << "set s_name to name of shape_item"
        << "set s_type to shape type of shape_item"
        << R"(set s_auto_shape_type to "")"
        << "if s_type is shape type auto then"
        << "set s_auto_shape_type to auto shape type of shape_item as string"
        << "end if"
        << R"(set s_text to "")"
        << "if has text frame of shape_item then"
        << "try"
        << "set s_text to content of text range of text frame of shape_item"
        << "end try"
        << "end if"
        << R"(set group_items_json to "[]")"
        << R"(return "{\"id\": " & my json_string(s_id) & ", \"name\": " & my json_string(s_name) & ", \"type\": " & my json_string(s_type as string) & ", \"autoShapeType\": " & my json_string(s_auto_shape_type) & ", \"text\": " & my json_string(s_text) & ", \"groupItems\": " & group_items_json & "}")"
        << "end tell"
        << "end get_shape_info";
    return lines.text();
}

// Emits lines that set the script variable named by `slide` to a slide of the window named by
// `window`. It tries the last selected slide first, then the slide shown in the view, and then
// makes a new slide at the end. Each failure is swallowed, so if all three fail the variable stays
// missing value.
std::string PowerPoint::activeSlideScript(std::string_view window, std::string_view slide,
                                          std::optional<SlideLayout> layout) {
    const std::string w(window);
    const std::string s(slide);
    ScriptLines lines;
    lines << "set " + s + " to missing value"
          << "try"
          << "set " + s + " to last slide of slide range of selection of " + w
          << "on error errMsg number errNum"
          << "try"
          << "set " + s + " to slide of view of " + w << "on error errMsg number errNum"
          << "try"
          << "set " + s + " to make slide at end of presentation of " + w +
                 " with properties {layout:" + layoutWord(layout) + "}"
          << "on error errMsg number errNum"
          << "end try"
          << "end try"
          << "end try";
    return lines.text();
}

// Emits lines that set the variable `slide`. With `newSlide`, a slide is made right after the
// active slide. Otherwise the active slide itself is reused. When no active slide can be found, a
// slide is made at the end of the presentation instead.
std::string PowerPoint::newSlideAfterActiveScript(std::string_view window, std::string_view slide,
                                                  bool newSlide,
                                                  std::optional<SlideLayout> layout) {
    const std::string w(window);
    const std::string s(slide);
    const std::string properties = " with properties {layout:" + layoutWord(layout) + "}";
    ScriptLines lines;
    // The active slide is always held in o_active_slide, so a caller's own variable must not use
    // that name.
    lines << activeSlideScript(window, "o_active_slide")
          << "if o_active_slide is missing value then"
          << "set " + s + " to make slide at end of presentation of " + w + properties << "else";
    if (newSlide) {
        lines << "set " + s +
                     " to make slide at after slide (slide index of o_active_slide) of "
                     "presentation of " +
                     w + properties;
    } else {
        lines << "set " + s + " to o_active_slide";
    }
    lines << ""
          << "end if";
    return lines.text();
}

// Emits the helper handlers and a dispatcher named `handlerName`, which maps a source size {w, h}
// into an area rectangle {left, top, width, height} by mode. 0 keeps the source size at the
// origin. 1 fills the area. 2 fits and 3 covers, each centred. 4 and 5 scale by width or height
// from the area's top-left. 6 fits into a square covering the area. The ratio lines divide by the
// source and area heights, so both must be nonzero.
std::string PowerPoint::stretchRectHandlerScript(std::string_view handlerName) {
    const std::string name(handlerName);
    const char* unpackSize = "set {source_width, source_height} to source_size";
    const char* unpackArea = "set {area_left, area_top, area_width, area_height} to area_rect";
    ScriptLines lines;
    // `aspect` picks width_scale when true and height_scale otherwise, and the result is centred
    // in the area. For mode 2, a 200x100 source in a 0,0,100,100 area has ratio 2 > 1, so
    // width_scale 0.5 gives 100x50 at top 25.
    lines << "on get_rect_from_minimum(source_size, area_rect, aspect, width_scale, height_scale)"
          << unpackSize << unpackArea << "set scale to 1"
          << "if aspect then"
          << "set scale to width_scale"
          << "else"
          << "set scale to height_scale"
          << "end if"
          << "set width_value to source_width * scale"
          << "set height_value to source_height * scale"
          << "set left_value to area_left + (area_width - width_value) / 2"
          << "set top_value to area_top + (area_height - height_value) / 2"
          << "return {left_value, top_value, width_value, height_value}"
          << "end get_rect_from_minimum";
    lines << "on get_rect_from_maximum(source_size, area_rect, scale)" << unpackSize << unpackArea
          << "set width_value to source_width * scale"
          << "set height_value to source_height * scale"
          << "return {area_left, area_top, width_value, height_value}"
          << "end get_rect_from_maximum";
    lines << "on get_rect_from_rect(source_size, area_rect, scale)" << unpackSize << unpackArea
          << "set width_value to source_width * scale"
          << "set height_value to source_height * scale"
          << "set left_value to area_left - (area_width - width_value) / 2"
          << "set top_value to area_top - (area_height - height_value) / 2"
          << "return {left_value, top_value, width_value, height_value}"
          << "end get_rect_from_rect";
    lines << "on " + name + "(source_size, area_rect, stretch_mode)" << unpackSize << unpackArea
          << "set source_ratio to source_width / source_height"
          << "set area_ratio to area_width / area_height"
          << "set width_scale to area_width / source_width"
          << "set height_scale to area_height / source_height"
          << "if stretch_mode = 0 then"
          << "set target to {0, 0} & source_size"
          << "else if stretch_mode = 1 then"
          << "set target to area_rect"
          << "else if stretch_mode = 2 then"
          << "set target to my get_rect_from_minimum(source_size, area_rect, source_ratio > "
             "area_ratio, width_scale, height_scale)"
          << "else if stretch_mode = 3 then"
          << "set target to my get_rect_from_minimum(source_size, area_rect, source_ratio < "
             "area_ratio, width_scale, height_scale)"
          << "else if stretch_mode = 4 then"
          << "set target to my get_rect_from_maximum(source_size, area_rect, width_scale)"
          << "else if stretch_mode = 5 then"
          << "set target to my get_rect_from_maximum(source_size, area_rect, height_scale)"
          << "else if stretch_mode = 6 then"
          << "set temp_rect to my " + name + "({1, 1}, area_rect, 3)"
          << "set target to " + name + "(source_size, temp_rect, 2)"
          << "end if"
          << "return target"
          << "end " + name;
    return lines.text();
}

// Emits lines that set the variable `range` to the shape range of the active window's selection.
// When nothing or only slides are selected, the lines return, which ends the script they are part
// of. The random prefix keeps the helper variables apart from the caller's names.
std::string PowerPoint::selectionShapeRangeScript(std::string_view range) {
    const std::string p = AppleScript::randomPrefix();
    ScriptLines lines;
    lines << "set " + p + "_selection to selection of active window"
          << "set " + p + "_selection_type to selection type of " + p + "_selection"
          << "if " + p + "_selection_type is selection type none or " + p +
                 "_selection_type is selection type slides then"
          << "return"
          << "end if"
          << "set " + std::string(range) + " to shape range of " + p + "_selection";
    return lines.text();
}

// Emits lines that store the shape count of `range` in `count` and return unless the condition
// holds. For example, a condition of "> 1" gives "if not (n > 1) then return".
std::string PowerPoint::shapeCountGuardScript(std::string_view range, std::string_view count,
                                              std::string_view condition) {
    const std::string c(count);
    ScriptLines lines;
    lines << "set " + c + " to (count of shapes of " + std::string(range) + ")"
          << "if not (" + c + " " + std::string(condition) + ") then"
          << "return"
          << "end if";
    return lines.text();
}

}  // namespace orvane
