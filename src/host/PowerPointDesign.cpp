// The design tools' own arrangement scripts: rotate, flip, exchange, match size and stretch to a
// common edge. Their texts keep the indentation PowerPoint has always been sent.
#include <optional>
#include <string>
#include <vector>

#include "host/AppleScript.h"
#include "host/HostReadiness.h"
#include "host/PowerPoint.h"
#include "host/ScriptLines.h"
#include "platform/ScriptText.h"

namespace orvane {

namespace {

// Match size and stretch always name PowerPoint itself.
constexpr const char* kFixedTellLine = "tell application \"Microsoft PowerPoint\"";

// The statement that gives a shape its new width or height; nothing for the kinds that are no
// size. Each begins with four blanks of its own; the second line of `size` stands unindented.
std::optional<std::string> sameSizeEdit(PowerPointResizeMode kind) {
    // size yields two statements joined by a newline, so the caller's extra blanks land before the
    // first only; edge kinds and exchange yield nothing.
    switch (kind) {
        case PowerPointResizeMode::width:
            return "    set width of item_shape to target_width";
        case PowerPointResizeMode::height:
            return "    set height of item_shape to target_height";
        case PowerPointResizeMode::size:
            return "    set width of item_shape to target_width\n"
                   "set height of item_shape to target_height";
        default:
            return std::nullopt;
    }
}

// The statements that move one edge of a shape to the enclosing rectangle's edge while the
// opposite edge stays; nothing for the kinds that are no edge.
std::optional<std::string> sameEdgeEdit(PowerPointResizeMode kind) {
    // Left and top first grow the size by the distance to the target edge and then move the shape,
    // so the far edge stays; the size has to be computed while the old position is still set.
    // Example: left 50, width 100 (right edge 150) and target_left 20 give width 130 and left 20,
    // right edge still 150. Right and bottom only resize: left 50 and target_right 300 give width
    // 250.
    switch (kind) {
        case PowerPointResizeMode::left:
            return "    set width of item_shape to ((width of item_shape) + (left position of "
                   "item_shape) - target_left)\n"
                   "set left position of item_shape to target_left";
        case PowerPointResizeMode::right:
            return "    set width of item_shape to (target_right - (left position of item_shape))";
        case PowerPointResizeMode::top:
            return "    set height of item_shape to ((height of item_shape) + (top of item_shape) "
                   "- "
                   "target_top)\n"
                   "set top of item_shape to target_top";
        case PowerPointResizeMode::bottom:
            return "    set height of item_shape to (target_bottom - (top of item_shape))";
        default:
            return std::nullopt;
    }
}

// The handlers that find the rectangle enclosing a list of {left, top, right, bottom} areas.
void enclosingAreaHandlers(ScriptLines& lines) {
    // calc_shapes_area seeds the result from item 1 and widens it with each later area, so the
    // list needs at least one item. Example: {10, 20, 110, 70} and {50, 0, 90, 100} give {10, 0,
    // 110, 100}.
    lines << "on calc_minimum(value1, value2)"
          << "  if value1 < value2 then"
          << "    return value1"
          << "  else"
          << "    return value2"
          << "  end if"
          << "end calc_minimum"
          << ""
          << "on calc_maximum(value1, value2)"
          << "  if value1 > value2 then"
          << "    return value1"
          << "  else"
          << "    return value2"
          << "  end if"
          << "end calc_maximum"
          << ""
          << "on calc_shapes_area(areas)"
          << "  set {target_left, target_top, target_right, target_bottom} to item 1 of areas"
          << "  repeat with i from 2 to count of areas"
          << "    set {item_left, item_top, item_right, item_bottom} to item i of areas"
          << "    set target_left to my calc_minimum(target_left, item_left)"
          << "    set target_top to my calc_minimum(target_top, item_top)"
          << "    set target_right to my calc_maximum(target_right, item_right)"
          << "    set target_bottom to my calc_maximum(target_bottom, item_bottom)"
          << "  end repeat"
          << "  return {target_left, target_top, target_right, target_bottom}"
          << "end calc_shapes_area";
}

std::string trueOrFalse(bool value) {
    return value ? "true" : "false";
}

// The answer means nothing to the design tools; the runner logs failed runs itself.
void run(const ScriptLines& script) {
    (void)AppleScript::executeToNSAppleEventDescriptor(script.text());
}

}  // namespace

// Adds `degrees` to each selected shape's own rotation, so shapes at 10 and 40 turned by 15 end at
// 25 and 55; numberText writes the integer into the script. Runs once PowerPoint is ready, and
// `done` goes to runWhenReady.
void PowerPoint::rotate(std::int64_t degrees, std::function<void()> done) const {
    HostReadiness::runWhenReady(
        ApplicationKind::powerPoint,
        [this, degrees] {
            ScriptLines script;
            script << tellLine();
            script << selectedShapesOpening("> 0", "  ");
            script << "  repeat with i from 1 to selected_shapes_count"
                   << "    set item_shape to shape i of selected_shapes"
                   << "    set rotation of item_shape to ((rotation of item_shape) + " +
                          platform::numberText(degrees) + ")"
                   << "  end repeat"
                   << "end tell";
            run(script);
        },
        std::move(done));
}

// One flip command covers the whole selection; rawValue(mode) is the direction token.
void PowerPoint::flip(FlipMode mode, std::function<void()> done) const {
    HostReadiness::runWhenReady(
        ApplicationKind::powerPoint,
        [this, mode] {
            ScriptLines script;
            script << tellLine();
            script << selectedShapesOpening("> 0", "  ");
            script << "  flip selected_shapes direction " + std::string(rawValue(mode))
                   << "end tell";
            run(script);
        },
        std::move(done));
}

// Works only on exactly two selected shapes, through the " = 2" guard. The mode's raw value is
// quoted so the script compares strings, and a raw value matching none of the three names leaves
// both shapes with only their aspect ratio locks switched off.
void PowerPoint::exchange(ExchangeMode mode, bool lockAspectRatio) const {
    // The branches compare the mode's name with each case's inside the script.
    const std::string modeLiteral = platform::appleScriptString(rawValue(mode));
    ScriptLines script;
    script << tellLine() << "  set lockAspectRatio to " + trueOrFalse(lockAspectRatio);
    script << selectedShapesOpening(" = 2", "  ");
    // Every value is read before any is written, so each shape takes the other's old ones; the
    // lock is switched off so that a width or height lands as given.
    script << ""
           << "  set first_shape to first shape of selected_shapes"
           << "  set second_shape to second shape of selected_shapes"
           << ""
           << "  set first_left to left position of first_shape"
           << "  set first_top to top of first_shape"
           << "  set first_width to width of first_shape"
           << "  set first_height to height of first_shape"
           << "  set second_left to left position of second_shape"
           << "  set second_top to top of second_shape"
           << "  set second_width to width of second_shape"
           << "  set second_height to height of second_shape"
           << "  set lock aspect ratio of first_shape to false"
           << "  set lock aspect ratio of second_shape to false"
           << ""
           << "  if " + modeLiteral + " is \"exchangePosition\" then"
           << "    set left position of first_shape to second_left"
           << "    set top of first_shape to second_top"
           << "    set left position of second_shape to first_left"
           << "    set top of second_shape to first_top"
           << "  else if " + modeLiteral + " is \"exchangeSize\" then"
           << "    set width of first_shape to second_width"
           << "    set height of first_shape to second_height"
           << "    set width of second_shape to first_width"
           << "    set height of second_shape to first_height"
           << "  else if " + modeLiteral + " is \"exchangePositionAndSize\" then"
           << "    set left position of first_shape to second_left"
           << "    set top of first_shape to second_top"
           << "    set width of first_shape to second_width"
           << "    set height of first_shape to second_height"
           << "    set left position of second_shape to first_left"
           << "    set top of second_shape to first_top"
           << "    set width of second_shape to first_width"
           << "    set height of second_shape to first_height"
           << "  end if"
           << "end tell";
    run(script);
}

// The last selected shape is the pattern: each other shape gets its aspect ratio lock set and then
// takes the pattern's width, height or both. The loop stops at count - 1 so the pattern itself is
// left as it is.
void PowerPoint::resizeSameSize(PowerPointResizeMode kind, bool lockAspectRatio) const {
    // A kind that names no size would only change the shapes' aspect ratio locks.
    const auto edit = sameSizeEdit(kind);
    if (!edit) {
        return;
    }
    ScriptLines script;
    script << kFixedTellLine;
    script << selectedShapesOpening(" > 1", "  ");
    script << "  set target_shape to last shape of selected_shapes"
           << "  set target_height to height of target_shape"
           << "  set target_width to width of target_shape"
           << "  set target_left to left position of target_shape"
           << "  set target_top to top of target_shape"
           << "  repeat with i from 1 to selected_shapes_count - 1"
           << "    set item_shape to shape i of selected_shapes"
           << "    " + lockAspectRatioStatement("item_shape", lockAspectRatio) << "    " + *edit
           << "  end repeat"
           << "end tell";
    run(script);
}

// Each shape is stretched to the edge of the rectangle enclosing the whole selection, including a
// shape already on that edge, whose edit changes nothing: with left equal to target_left the width
// stays the same. The handlers precede the tell block so `my calc_shapes_area` reaches them.
void PowerPoint::resizeSameEdge(PowerPointResizeMode kind, bool lockAspectRatio) const {
    // A kind that names no edge would only change the shapes' aspect ratio locks.
    const auto edit = sameEdgeEdit(kind);
    if (!edit) {
        return;
    }
    ScriptLines script;
    enclosingAreaHandlers(script);
    script << "" << kFixedTellLine;
    script << selectedShapesOpening(" > 1", "  ");
    // Each area is {left, top, right, bottom}, with right = left + width and bottom = top +
    // height; the double braces append one list item instead of four separate numbers.
    script << "  set shape_areas to {}"
           << "  repeat with i from 1 to selected_shapes_count"
           << "    set item_shape to shape i of selected_shapes"
           << "    set item_shape_left to left position of item_shape"
           << "    set item_shape_top to top of item_shape"
           << "    set item_shape_width to width of item_shape"
           << "    set item_shape_height to height of item_shape"
           << "        set shape_areas to shape_areas & {{item_shape_left, item_shape_top, "
              "item_shape_left + item_shape_width, item_shape_top + item_shape_height}}"
           << "  end repeat"
           << "  set {target_left, target_top, target_right, target_bottom} to my "
              "calc_shapes_area(shape_areas)"
           << ""
           << "  repeat with i from 1 to selected_shapes_count"
           << "    set item_shape to shape i of selected_shapes"
           << "    " + lockAspectRatioStatement("item_shape", lockAspectRatio) << "    " + *edit
           << "  end repeat"
           << "end tell";
    run(script);
}

// Dispatches by kind: the four edges, the three sizes, and exchange, which swaps both position and
// size of two shapes.
void PowerPoint::resize(PowerPointResizeMode kind, bool lockAspectRatio) const {
    switch (kind) {
        case PowerPointResizeMode::left:
        case PowerPointResizeMode::right:
        case PowerPointResizeMode::top:
        case PowerPointResizeMode::bottom:
            resizeSameEdge(kind, lockAspectRatio);
            return;
        case PowerPointResizeMode::width:
        case PowerPointResizeMode::height:
        case PowerPointResizeMode::size:
            resizeSameSize(kind, lockAspectRatio);
            return;
        case PowerPointResizeMode::exchange:
            exchange(ExchangeMode::exchangePositionAndSize, lockAspectRatio);
            return;
    }
}

// Gives one unindented statement, e.g. "set lock aspect ratio of item_shape to true"; callers put
// their own blanks before it.
std::string PowerPoint::lockAspectRatioStatement(std::string_view shape, bool locked) {
    return "set lock aspect ratio of " + std::string(shape) + " to " + trueOrFalse(locked);
}

}  // namespace orvane
