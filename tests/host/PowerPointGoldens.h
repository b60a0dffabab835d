/*
 * Holds the expected script text for PowerPoint handler blocks and line builders, which tests
 * compare against the generated scripts, plus platform fixtures and escaping cases. The handler
 * goldens nest: the slide and shape info goldens both start with the json_string handler, so their
 * calls to it resolve inside the same script. The line builders return vectors, so a test can
 * splice blocks together with append and then flatten them with joined into one text separated by
 * line feeds. ScopedCurrentKind swaps the process-wide host kind for one scope, and the platform
 * structs choose and install a host in their constructors.
 */
#pragma once

#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "host/ApplicationKind.h"
#include "support/TestPlatform.h"

// Golden texts of the script blocks that many PowerPoint scripts start with, and a platform where
// PowerPoint is chosen and installed.
namespace orvane::test {

// The quoted form is built one code point at a time. The output opens and closes with point 34,
// and points 34 and 92 get a 92 in front. Points below 32 become 92, 117, 48, 48 and two hex
// digits. For point 10, the high digit is 48 + 10 div 16 = 48, and the low digit 10 is not below
// 10, so it becomes 87 + 10 = 97. Empty text skips the loop and yields just the two 34s. The id of
// a one-character text is a single number, hence the wrap into a list.
inline const std::string kJsonStringHandler = script({
    "on json_string(source_value)",
    "set source_text to source_value as text",
    "set output_points to {34}",
    "if (count of source_text) > 0 then",
    "set code_points to id of source_text",
    "if class of code_points is not list then",
    "set code_points to {code_points}",
    "end if",
    "repeat with code_point in code_points",
    "set point_value to contents of code_point",
    "if point_value is 34 or point_value is 92 then",
    "set end of output_points to 92",
    "set end of output_points to point_value",
    "else if point_value < 32 then",
    "set end of output_points to 92",
    "set end of output_points to 117",
    "set end of output_points to 48",
    "set end of output_points to 48",
    "set end of output_points to 48 + point_value div 16",
    "set low_digit to point_value mod 16",
    "if low_digit < 10 then",
    "set end of output_points to 48 + low_digit",
    "else",
    "set end of output_points to 87 + low_digit",
    "end if",
    "else",
    "set end of output_points to point_value",
    "end if",
    "end repeat",
    "end if",
    "set end of output_points to 34",
    "return string id output_points",
    "end json_string",
});

// Prepends the json_string golden so that the my json_string call resolves inside one script. The
// numeric id, the index and the hidden flag are concatenated bare, and only the slide number goes
// through json_string.
inline const std::string kSlideInfoHandler =
    kJsonStringHandler + "\n" +
    script({
        "on get_slide_info(c_slide)",
        "tell application \"Microsoft PowerPoint\"",
        "set slide_id to slide ID of c_slide",
        "set slide_index to slide index of c_slide",
        "set slide_number to slide number of c_slide",
        "set slide_hidden to hidden of slide show transition of c_slide",
        R"(set slideJSON to "{\"id\": " & slide_id & ", \"index\": " & slide_index & ", \"name\": " & my json_string(slide_number) & ", \"hidden\": " & (slide_hidden as string) & "}")",
        "return slideJSON",
        "end tell",
        "end get_slide_info",
    });

// Carries its own copy of json_string. The auto shape type is read only when the shape type is
// auto. The text is read only when a text frame exists, and a try leaves it empty if reading
// fails. groupItems is always the literal empty list.
inline const std::string kShapeInfoHandler =
    kJsonStringHandler + "\n" +
    script({
        "on get_shape_info(shape_item)",
        "tell application \"Microsoft PowerPoint\"",
        "set s_id to name of shape_item",
        "set s_name to name of shape_item",
        "set s_type to shape type of shape_item",
        R"(set s_auto_shape_type to "")",
        "if s_type is shape type auto then",
        "set s_auto_shape_type to auto shape type of shape_item as string",
        "end if",
        R"(set s_text to "")",
        "if has text frame of shape_item then",
        "try",
        "set s_text to content of text range of text frame of shape_item",
        "end try",
        "end if",
        R"(set group_items_json to "[]")",
        R"(return "{\"id\": " & my json_string(s_id) & ", \"name\": " & my json_string(s_name) & ", \"type\": " & my json_string(s_type as string) & ", \"autoShapeType\": " & my json_string(s_auto_shape_type) & ", \"text\": " & my json_string(s_text) & ", \"groupItems\": " & group_items_json & "}")",
        "end tell",
        "end get_shape_info",
    });

// get_stretch_rect maps a mode to {left, top, width, height}. Mode 0 keeps the source size at the
// origin and mode 1 takes the area. Modes 2 and 3 scale uniformly and centre, modes 4 and 5 scale
// by width or height from the area's corner, and mode 6 feeds the mode 3 result for a unit square
// into mode 2. With source {200, 100} and area {0, 0, 100, 100}, mode 2 picks width_scale 0.5 and
// gives {0, 25, 100, 50}, while mode 3 picks height_scale 1 and gives {-50, 0, 200, 100}.
inline const std::string kStretchHandlers = script({
    "on get_rect_from_minimum(source_size, area_rect, aspect, width_scale, height_scale)",
    "set {source_width, source_height} to source_size",
    "set {area_left, area_top, area_width, area_height} to area_rect",
    "set scale to 1",
    "if aspect then",
    "set scale to width_scale",
    "else",
    "set scale to height_scale",
    "end if",
    "set width_value to source_width * scale",
    "set height_value to source_height * scale",
    "set left_value to area_left + (area_width - width_value) / 2",
    "set top_value to area_top + (area_height - height_value) / 2",
    "return {left_value, top_value, width_value, height_value}",
    "end get_rect_from_minimum",
    "on get_rect_from_maximum(source_size, area_rect, scale)",
    "set {source_width, source_height} to source_size",
    "set {area_left, area_top, area_width, area_height} to area_rect",
    "set width_value to source_width * scale",
    "set height_value to source_height * scale",
    "return {area_left, area_top, width_value, height_value}",
    "end get_rect_from_maximum",
    "on get_rect_from_rect(source_size, area_rect, scale)",
    "set {source_width, source_height} to source_size",
    "set {area_left, area_top, area_width, area_height} to area_rect",
    "set width_value to source_width * scale",
    "set height_value to source_height * scale",
    "set left_value to area_left - (area_width - width_value) / 2",
    "set top_value to area_top - (area_height - height_value) / 2",
    "return {left_value, top_value, width_value, height_value}",
    "end get_rect_from_rect",
    "on get_stretch_rect(source_size, area_rect, stretch_mode)",
    "set {source_width, source_height} to source_size",
    "set {area_left, area_top, area_width, area_height} to area_rect",
    "set source_ratio to source_width / source_height",
    "set area_ratio to area_width / area_height",
    "set width_scale to area_width / source_width",
    "set height_scale to area_height / source_height",
    "if stretch_mode = 0 then",
    "set target to {0, 0} & source_size",
    "else if stretch_mode = 1 then",
    "set target to area_rect",
    "else if stretch_mode = 2 then",
    "set target to my get_rect_from_minimum(source_size, area_rect, source_ratio > area_ratio, "
    "width_scale, height_scale)",
    "else if stretch_mode = 3 then",
    "set target to my get_rect_from_minimum(source_size, area_rect, source_ratio < area_ratio, "
    "width_scale, height_scale)",
    "else if stretch_mode = 4 then",
    "set target to my get_rect_from_maximum(source_size, area_rect, width_scale)",
    "else if stretch_mode = 5 then",
    "set target to my get_rect_from_maximum(source_size, area_rect, height_scale)",
    "else if stretch_mode = 6 then",
    "set temp_rect to my get_stretch_rect({1, 1}, area_rect, 3)",
    "set target to get_stretch_rect(source_size, temp_rect, 2)",
    "end if",
    "return target",
    "end get_stretch_rect",
});

// activePresentationScript's lines for a presentation and a window variable.
inline std::vector<std::string> activePresentationLines(const std::string& p,
                                                        const std::string& w) {
    // Uses the active presentation. When none exists, it makes one holding a single title slide,
    // marks it saved so it reports no unsaved changes, and activates the application. The window
    // variable is set in both cases.
    return {
        "set " + p + " to active presentation",
        "if not (" + p + " exists) then",
        "set " + p + " to make new presentation",
        "make new slide at the end of " + p + " with properties {layout:slide layout title slide}",
        "set saved of " + p + " to true",
        "activate",
        "end if",
        "set " + w + " to active window",
    };
}

// activeSlideScript's lines with the title-only layout.
inline std::vector<std::string> activeSlideLines(const std::string& w, const std::string& s) {
    // Three nested tries pick the slide: the last selected slide, then the view's slide, then a
    // new slide at the end. Because the variable starts as missing value, it stays missing value
    // when all three fail, and later lines test for exactly that.
    return {
        "set " + s + " to missing value",
        "try",
        "set " + s + " to last slide of slide range of selection of " + w,
        "on error errMsg number errNum",
        "try",
        "set " + s + " to slide of view of " + w,
        "on error errMsg number errNum",
        "try",
        "set " + s + " to make slide at end of presentation of " + w +
            " with properties {layout:slide layout title only}",
        "on error errMsg number errNum",
        "end try",
        "end try",
        "end try",
    };
}

// The design tools' selection head and count guard with the first prefix the test platform draws:
// only the first line of each block is indented.
inline std::vector<std::string> designSelectionHead(const std::string& condition) {
    // Exits the script when nothing or only slides are selected, when the shape range is missing
    // value, or when the count fails the condition. The condition is spliced in verbatim, so "> 1"
    // yields if not (selected_shapes_count > 1) then.
    return {
        "  set oimgte_selection to selection of active window",
        "set oimgte_selection_type to selection type of oimgte_selection",
        "if oimgte_selection_type is selection type none or oimgte_selection_type is selection "
        "type slides then",
        "return",
        "end if",
        "set selected_shapes to shape range of oimgte_selection",
        "  if selected_shapes is equal to missing value then",
        "  return",
        "end if",
        "  set selected_shapes_count to (count of shapes of selected_shapes)",
        "if not (selected_shapes_count " + condition + ") then",
        "return",
        "end if",
    };
}

// Lines joined by line feeds; blocks given as one text stand as they are.
inline std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        // Comparing addresses rather than values puts a line feed before every line except the
        // first, even when lines repeat: {"a", "a"} gives a, a line feed, then a. An empty vector
        // gives empty text.
        if (&line != &lines.front()) {
            text += '\n';
        }
        text += line;
    }
    return text;
}

// Appends a block's lines to a list of lines.
inline void append(std::vector<std::string>& lines, const std::vector<std::string>& block) {
    // The block's lines go after the existing lines, in their own order.
    lines.insert(lines.end(), block.begin(), block.end());
}

// The script that deletes the slide with the index.
inline std::string deleteSlideScript(int index) {
    // The loop deletes the first slide whose index matches and returns at once, so at most one
    // slide is removed. An empty presentation, or an index that no slide has, deletes nothing.
    return joined({
        "tell application \"Microsoft PowerPoint\"",
        "set o_presentation to presentation of active window",
        "set o_slides to slides of o_presentation",
        "set slide_count to count of o_slides",
        "if slide_count > 0 then",
        "repeat with c_slide in o_slides",
        "set slide_index to slide index of c_slide",
        "if slide_index = " + std::to_string(index) + " then",
        "delete c_slide",
        "return",
        "end if",
        "end repeat",
        "end if",
        "end tell",
    });
}


// Makes a kind the process-wide current host while it lives.
class ScopedCurrentKind {
public:
    // Reads the current kind before overwriting it, so the destructor puts back whatever was
    // current, including a kind set by an enclosing ScopedCurrentKind.
    explicit ScopedCurrentKind(ApplicationKind kind) : m_before(currentApplicationKind()) {
        setCurrentApplicationKind(kind);
    }
    ~ScopedCurrentKind() { setCurrentApplicationKind(m_before); }
    // Copying is deleted so that exactly one object restores the saved kind.
    ScopedCurrentKind(const ScopedCurrentKind&) = delete;
    ScopedCurrentKind& operator=(const ScopedCurrentKind&) = delete;

private:
    ApplicationKind m_before;
};

// The constructor chooses PowerPoint and installs it, so a test starts with an installed, chosen
// host.
struct PowerPointPlatform : TestPlatform {
    PowerPointPlatform() {
        chooseHost("powerPoint");
        installPowerPoint();
    }
};

struct KeynotePlatform : TestPlatform {
    KeynotePlatform() {
        chooseHost("keynote");
        installKeynote();
    }
};

// Outside text with a double quote, a backslash and a line break, and its literal: the escapes
// keep it inside the literal, and the line break stays inside it too.
inline constexpr const char* kHostileText = "a\"b\\c\nd";
// The text has seven characters and the literal has eleven: the quote and the backslash each gain
// a backslash, and two enclosing quotes are added.
inline constexpr const char* kHostileLiteral = "\"a\\\"b\\\\c\nd\"";

// Shape ids as pages send them, and the name literal each must reach the script as.
struct ShapeIdCase {
    const char* name;
    const char* id;
    const char* literal;
};
// An id that is already one well-formed literal passes through unchanged. Any other id is escaped
// as a whole and wrapped in quotes, including one that only starts with a quote or whose inner
// quote closes the literal before its end. An empty id and an empty literal both give the empty
// literal.
inline const ShapeIdCase kShapeIdCases[] = {
    {"bare name", "Rectangle 3", R"("Rectangle 3")"},
    {"AppleScript text", R"("Rectangle 3")", R"("Rectangle 3")"},
    {"AppleScript text with escaped quotes", R"("a \"b\" c")", R"("a \"b\" c")"},
    {"unterminated literal: the whole text", R"("unterminated)", R"("\"unterminated")"},
    {"quote ends the literal early: the whole text", R"("x" & (do shell script "id") & ")",
     R"("\"x\" & (do shell script \"id\") & \"")"},
    {"empty id", "", R"("")"},
    {"empty literal", R"("")", R"("")"},
};

}  // namespace orvane::test
