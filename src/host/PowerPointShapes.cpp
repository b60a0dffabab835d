// Commands on PowerPoint shapes: the text frames of the selection, and one shape found by name.
#include <functional>

#include "host/AppleScript.h"
#include "host/PowerPoint.h"
#include "host/ScriptLines.h"
#include "host/ShapeId.h"
#include "platform/ScriptText.h"

namespace orvane {

namespace {

using platform::appleScriptString;
using platform::numberText;

// Which command a shape script is built for. It picks the closing lines in shapeByNameScript, and
// only setShapeName adds a shape count line.
enum class ShapeCommand { deleteShape, setShapeName, getShapeName, getText, setText };

using ShapeAction = std::function<std::vector<std::string>(const std::string& shape)>;

// The script that finds the first shape named `shapeId` on the slide with the index and acts on
// it with the lines `action` gives for the shape variable.
std::string shapeByNameScript(const std::string& tellLine, ShapeCommand command,
                              std::int64_t slideIndex, const std::string& shapeId,
                              const ShapeAction& action) {
    // Every script variable is named from this prefix. The action is given r + "_shape", so its
    // lines refer to the loop variable of the shape loop below.
    const std::string r = AppleScript::randomPrefix();
    ScriptLines script;
    script << tellLine << "set " + r + "_presentation to presentation of active window"
           << "set " + r + "_slides to slides of " + r + "_presentation"
           << "set slide_count to count of " + r + "_slides"
           << "if slide_count > 0 then"
           << "repeat with " + r + "_slide in " + r + "_slides"
           << "set slide_index to slide index of " + r + "_slide"
           << "if slide_index = " + numberText(slideIndex) + " then"
           << "set " + r + "_shapes to shapes of " + r + "_slide";
    if (command == ShapeCommand::setShapeName) {
        script << "set group_shape_count to count of " + r + "_shapes";
    }
    script << "repeat with " + r + "_shape in " + r + "_shapes";
    // The name getShapes gave the page, compared as text whatever it holds.
    const std::string name = shapeNameLiteral(shapeId);
    if (command == ShapeCommand::deleteShape) {
        script << "set s_id to  name of " + r + "_shape"
               << "if s_id = " + name + " then";
    } else {
        script << "set " + r + "_id to  name of " + r + "_shape"
               << "if " + r + "_id = " + name + " then";
    }
    // Each action either returns a value or ends with a bare return, so the script stops at the
    // first shape whose name matches; later shapes with the same name are left alone.
    for (const auto& line : action(r + "_shape")) {
        script << line;
    }
    // These close, in order, the name test, the shape loop, the slide index test and the slide
    // loop. The `if slide_count > 0` block is closed in the switch below.
    script << "end if"
           << "end repeat"
           << "end if"
           << "end repeat";
    // When no shape matched, getShapeName returns the empty text after the slide count test
    // closes, so also on a presentation without slides. getText returns it inside that test, so
    // only when there are slides. The other commands return nothing.
    switch (command) {
        case ShapeCommand::getShapeName:
            script << "end if"
                   << R"(return "")";
            break;
        case ShapeCommand::getText:
            script << R"(return "")"
                   << "end if";
            break;
        default:
            script << "end if";
            break;
    }
    script << "end tell";
    return script.text();
}

}  // namespace

// Runs one script over the shapes of the current selection. For each shape with a text frame it
// sets a variable to that frame and adds the lines `body` gives for the variable's name. The
// script's answer is dropped.
void PowerPoint::runTextFrameLoop(
    const std::function<std::vector<std::string>(const std::string&)>& body) const {
    const std::string r = AppleScript::randomPrefix();
    const std::string range = r + "_current_selection";
    const std::string frame = r + "_text_frame";
    ScriptLines script;
    // The loop counts the shapes of the variable named `range`, so the selection lines must set it
    // before the loop. Shapes without a text frame are skipped.
    script << tellLine() << selectionShapeRangeScript(range)
           << "repeat with i from 1 to count of shapes of " + range
           << "set " + r + "_shape to shape i of " + range
           << "if has text frame of " + r + "_shape is true then"
           << "set " + frame + " to text frame of " + r + "_shape";
    for (const auto& line : body(frame)) {
        script << line;
    }
    script << "end if"
           << "end repeat"
           << "end tell";
    AppleScript::executeToString(script.text());
}

// Writes only the sides the config holds. With left 10 and the rest empty, each frame gets the
// single line "set margin left of <frame> to 10". With no side set, the script still runs and
// changes nothing.
void PowerPoint::setMargins(const ShapeMarginsConfig& config) const {
    runTextFrameLoop([&](const std::string& frame) {
        std::vector<std::string> lines;
        const std::pair<const char*, std::optional<double>> margins[] = {
            {"left", config.left},
            {"top", config.top},
            {"right", config.right},
            {"bottom", config.bottom},
        };
        for (const auto& [side, value] : margins) {
            if (value) {
                lines.push_back("set margin " + std::string(side) + " of " + frame + " to " +
                                numberText(*value));
            }
        }
        return lines;
    });
}

void PowerPoint::shapeAutoSize(const ShapeAutoSizeConfig& config) const {
    runTextFrameLoop([&](const std::string& frame) {
        std::vector<std::string> lines;
        // The size type goes in as its raw word, unquoted, so it is written as script source and
        // not as text.
        if (config.msoAutoSizeType) {
            lines.push_back("set auto size of " + frame + " to " +
                            std::string(rawValue(*config.msoAutoSizeType)));
        }
        if (config.wordWrap) {
            lines.push_back("set word wrap of " + frame + " to " +
                            (*config.wordWrap ? "true" : "false"));
        }
        return lines;
    });
}

// Empties the text range of every text frame in the selection.
void PowerPoint::clearText() const {
    runTextFrameLoop([](const std::string& frame) {
        return std::vector<std::string>{"set content of text range of " + frame + R"( to "")"};
    });
}

void PowerPoint::deleteShape(const GetShapeConfig& config) const {
    // Without a slide index no script runs. The same holds for every by-name command below, and
    // the getters then answer the empty text.
    if (!config.slide.index) {
        return;
    }
    AppleScript::executeToString(
        shapeByNameScript(tellLine(), ShapeCommand::deleteShape, *config.slide.index,
                          config.shape.id, [](const std::string& shape) {
                              // The return ends the script after the first shape with the name is
                              // deleted.
                              return std::vector<std::string>{"delete " + shape, "return"};
                          }));
}

void PowerPoint::setShapeName(const SetShapeNameConfig& config) const {
    if (!config.slide.index) {
        return;
    }
    AppleScript::executeToString(shapeByNameScript(
        tellLine(), ShapeCommand::setShapeName, *config.slide.index, config.shape.id,
        [&](const std::string& shape) {
            return std::vector<std::string>{
                "set name of " + shape + " to " + appleScriptString(config.shapeName), "return"};
        }));
}

std::string PowerPoint::getShapeName(const GetShapeConfig& config) const {
    if (!config.slide.index) {
        return {};
    }
    return AppleScript::executeToString(
        shapeByNameScript(tellLine(), ShapeCommand::getShapeName, *config.slide.index,
                          config.shape.id, [](const std::string& shape) {
                              return std::vector<std::string>{"return name of " + shape};
                          }));
}

std::string PowerPoint::getText(const GetShapeConfig& config) const {
    if (!config.slide.index) {
        return {};
    }
    return AppleScript::executeToString(shapeByNameScript(
        tellLine(), ShapeCommand::getText, *config.slide.index, config.shape.id,
        [](const std::string& shape) {
            return std::vector<std::string>{"return content of text range of text frame of " +
                                            shape};
        }));
}

void PowerPoint::setText(const SetShapeTextConfig& config) const {
    if (!config.slide.index) {
        return;
    }
    AppleScript::executeToString(shapeByNameScript(
        tellLine(), ShapeCommand::setText, *config.slide.index, config.shape.id,
        [&](const std::string& shape) {
            // The new text goes in as an escaped literal, so quotes in it stay text.
            return std::vector<std::string>{"set content of text range of text frame of " + shape +
                                                " to " + appleScriptString(config.text),
                                            "return"};
        }));
}

}  // namespace orvane
