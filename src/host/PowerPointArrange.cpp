// Arrangement of the shapes selected in PowerPoint.
#include "host/AppleScript.h"
#include "host/HostReadiness.h"
#include "host/PowerPoint.h"
#include "host/ScriptLines.h"

namespace orvane {

namespace {

// Brings x into 0 ≤ x < 360 and turns it into radians.
void degreesToRadians(ScriptLines& lines) {
    // Adds or subtracts 360 until x lies in range, so any angle works: 725 becomes 5 after two
    // passes and -30 becomes 330. The last line then scales by 2π/360, so 90 becomes about 1.5708.
    // The lines read x, so they must follow an `on ... (x as number)` line directly.
    lines << "repeat until x ≥ 0 and x < 360"
          << "if x ≥ 360 then"
          << "set x to x - 360"
          << "end if"
          << "if x < 0 then"
          << "set x to x + 360"
          << "end if"
          << "end repeat"
          << "--convert from degrees to radians"
          << "set x to x * (2 * pi) / 360";
}

// Sine and cosine as Taylor series (AppleScript has neither), and the size of the box a rotated
// shape covers on the slide.
std::string dockHandlers() {
    // The handlers are plain text; dockShape puts them ahead of its tell block so the loop can
    // call them with `my`.
    ScriptLines lines;
    lines << "on sin_of(x as number)";
    degreesToRadians(lines);
    // Each pass adds numerator/denominator and prepares the next odd term. After the first pass
    // numerator is -x³ and denominator 1·3·2 = 6, after the second x⁵ and 120, so the passes for i
    // = 3 to 39 sum the terms x¹ to x³⁷ on an x already reduced to at most 2π.
    lines << "set answer to 0"
          << "set numerator to x"
          << "set denominator to 1"
          << "set factor to -(x ^ 2)"
          << "repeat with i from 3 to 40 by 2"
          << "set answer to answer + numerator / denominator"
          << "set numerator to numerator * factor"
          << "set denominator to denominator * i * (i - 1)"
          << "end repeat"
          << "return answer"
          << "end sin_of";
    lines << "on cos_of(x as number)";
    degreesToRadians(lines);
    // Same scheme for cosine, starting from the term 1: the passes for i = 2 to 40 add 1, -x²/2,
    // x⁴/24 and so on up to the x³⁸ term.
    lines << "set answer to 0"
          << "set numerator to 1"
          << "set denominator to 1"
          << "set factor to -(x ^ 2)"
          << "repeat with i from 2 to 40 by 2"
          << "set answer to answer + numerator / denominator"
          << "set numerator to numerator * factor"
          << "set denominator to denominator * i * (i - 1)"
          << "end repeat"
          << "return answer"
          << "end cos_of";
    // Gives the upright box a rotated shape covers, taking |sin| and |cos| so every quadrant
    // yields positive sizes. Example: width 100 and height 50 at 30 degrees give sin 0.5 and cos ≈
    // 0.866, so actual_width ≈ 50·0.5 + 100·0.866 = 111.6 and actual_height ≈ 50·0.866 + 100·0.5 =
    // 93.3.
    lines << "on get_actual_size(width_value as number, height_value as number, rotation_value as "
             "number)"
          << "set sin_value to my sin_of(rotation_value)"
          << "set cos_value to my cos_of(rotation_value)"
          << "if sin_value < 0 then"
          << "set sin_value to -sin_value"
          << "end if"
          << "if cos_value < 0 then"
          << "set cos_value to -cos_value"
          << "end if"
          << "return {actual_width:height_value * sin_value + width_value * cos_value, "
             "actual_height:height_value * cos_value + width_value * sin_value}"
          << "end get_actual_size";
    return lines.text();
}

// Left and top describe the unrotated frame, and the covered box sticks out past it by (actual -
// plain)/2 on each side, so each formula adds or removes these halves to make the two covered
// boxes touch.
std::vector<std::string> dockPlacement(DockMode mode) {
    switch (mode) {
        // The current covered box starts at the right edge of the previous one. Example with both
        // unrotated: last_left 100 and last_width 100 give calc_left 100 + (100 + 100)/2 + 0 =
        // 200.
        case DockMode::left:
            return {
                "set calc_left to (last_left + ((actual_width of last_size) + last_width) / 2 "
                "+ ((actual_width of current_size) - current_width) / 2)",
                "set left position of current_shape to calc_left"};
        // The current covered box ends at the left edge of the previous one. Example with both
        // unrotated: last_left 300 and current_width 80 give calc_left 300 - 0 - (80 + 80)/2 =
        // 220.
        case DockMode::right:
            return {
                "set calc_left to (last_left - ((actual_width of last_size) - last_width) / 2 "
                "- ((actual_width of current_size) + current_width) / 2)",
                "set left position of current_shape to calc_left"};
        // The current covered box starts at the bottom edge of the previous one, worked as for
        // left but with heights.
        case DockMode::top:
            return {
                "set calc_top to (last_top + ((actual_height of last_size) + last_height) / 2 "
                "+ ((actual_height of current_size) - current_height) / 2)",
                "set top  of current_shape to calc_top"};
        // Leaving the switch sends bottom, and any value the cases above don't name, to the
        // statements below, which put the current covered box above the previous one.
        case DockMode::bottom:
            break;
    }
    return {
        "set calc_top to (last_top - ((actual_height of last_size) - last_height) / 2 - "
        "((actual_height of current_size) + current_height) / 2)",
        "set top of current_shape to calc_top"};
}

// The keyword switches AppleScript's `relative to slide` parameter on or off.
std::string withOrWithout(bool relativeToSlide) {
    return relativeToSlide ? "with" : "without";
}

}  // namespace

// Fetches the selection's shape range and leaves the script when there is none. Only with a
// condition such as "> 1" is the guard added and the name selected_shapes_count handed to it, so
// callers whose loops use that name pass a condition.
std::string PowerPoint::selectedShapesOpening(std::optional<std::string_view> countCondition,
                                              std::string_view indent) {
    const std::string in(indent);
    ScriptLines lines;
    lines << in + selectionShapeRangeScript("selected_shapes")
          << in + "if selected_shapes is equal to missing value then" << in + "return"
          << "end if";
    if (countCondition) {
        lines << in + shapeCountGuardScript("selected_shapes", "selected_shapes_count",
                                            *countCondition);
    }
    return lines.text();
}

// One align command covers the whole selection; rawValue(mode) is spliced in as the align type
// token, and the flag decides whether alignment is relative to the slide.
void PowerPoint::align(AlignMode mode, bool relativeToSlide) const {
    ScriptLines script;
    script << tellLine() << selectedShapesOpening(std::nullopt)
           << "align selected_shapes align type " + std::string(rawValue(mode)) + " " +
                  withOrWithout(relativeToSlide) + " relative to slide"
           << "end tell";
    AppleScript::executeToString(script.text());
}

// Built like align, with the distribute command and a distribute type token.
void PowerPoint::distribute(DistributeMode mode, bool relativeToSlide) const {
    ScriptLines script;
    script << tellLine() << selectedShapesOpening(std::nullopt)
           << "distribute selected_shapes distribute type " + std::string(rawValue(mode)) + " " +
                  withOrWithout(relativeToSlide) + " relative to slide"
           << "end tell";
    AppleScript::executeToString(script.text());
}

// "> 1" makes the count guard ask for at least two shapes.
void PowerPoint::group() const {
    ScriptLines script;
    script << tellLine() << selectedShapesOpening("> 1") << "group selected_shapes"
           << "end tell";
    AppleScript::executeToString(script.text());
}

void PowerPoint::ungroup() const {
    ScriptLines script;
    // From the last shape to the first, so that the shapes still to visit keep their indices.
    script << tellLine() << selectedShapesOpening("> 0")
           << "repeat with i from selected_shapes_count to 1 by -1"
           << "set item_shape to shape i of selected_shapes"
           << "if shape type of item_shape is shape type group then"
           << "ungroup item_shape"
           << "end if"
           << "end repeat"
           << "end tell";
    AppleScript::executeToString(script.text());
}

// rawValue(mode) becomes the z order position token for the whole selection at once.
void PowerPoint::zOrder(ZOrderMode mode) const {
    ScriptLines script;
    script << tellLine() << selectedShapesOpening("> 0")
           << "z order selected_shapes z order position " + std::string(rawValue(mode))
           << "end tell";
    AppleScript::executeToString(script.text());
}

// Acts by selection type: selected shapes are hidden and the script returns at once, so only
// another kind of selection reaches the part that makes every shape on the selected slides
// visible.
void PowerPoint::showOrHideShapes() const {
    ScriptLines script;
    script << tellLine() << "set current_selection to selection of active window"
           << "set c_selection_type to selection type of current_selection"
           << "if c_selection_type is selection type shapes then"
           << "set shape_range to shape range of current_selection"
           << "repeat with i from 1 to count of shapes of shape_range"
           << "set c_shape to shape 1 of shape_range"
           << "set visible of c_shape to false"
           << "end repeat"
           << "return"
           << "end if"
           << "set c_slide_count to count of slides of slide range of current_selection"
           << "set c_slides to slide range of current_selection"
           << "repeat with i from 1 to c_slide_count"
           << "set c_slide to slide i of c_slides"
           << "set c_shapes to shapes of c_slide"
           << "repeat with c_shape in c_shapes"
           << "set visible of c_shape to true"
           << "end repeat"
           << "end repeat"
           << "end tell";
    AppleScript::executeToString(script.text());
}

// Shapes are docked in selection order, each against the one before it. Shape i-1 was already
// moved in the previous pass and its position is read afresh, so the whole selection ends up as
// one chain. The loop starts at 2, hence the "> 1" guard; `done` is handed to runWhenReady.
void PowerPoint::dockShape(DockMode mode, std::function<void()> done) const {
    HostReadiness::runWhenReady(
        ApplicationKind::powerPoint,
        [this, mode] {
            ScriptLines script;
            script << dockHandlers() << tellLine() << selectedShapesOpening("> 1")
                   << "repeat with i from 2 to selected_shapes_count"
                   << "set last_shape to shape (i - 1) of selected_shapes"
                   << "set last_height to height of last_shape"
                   << "set last_width to width of last_shape"
                   << "set last_left to left position of last_shape"
                   << "set last_top to top of last_shape"
                   << "set last_rotation to rotation of last_shape"
                   << "set last_size to my get_actual_size(last_width, last_height, last_rotation)"
                   << "set current_shape to shape i of selected_shapes"
                   << "set current_height to height of current_shape"
                   << "set current_width to width of current_shape"
                   << "set current_left to left position of current_shape"
                   << "set current_top to top of current_shape"
                   << "set current_rotation to rotation of current_shape"
                   << "set current_size to my get_actual_size(current_width, current_height, "
                      "current_rotation)";
            for (const auto& line : dockPlacement(mode)) {
                script << line;
            }
            script << "end repeat"
                   << "end tell";
            AppleScript::executeToString(script.text());
        },
        std::move(done));
}

}  // namespace orvane
