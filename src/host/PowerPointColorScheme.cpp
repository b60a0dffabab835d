// Applying a library colour scheme to the active PowerPoint presentation.
#include <fstream>
#include <sstream>

#include "host/AppleScript.h"
#include "host/ColorScheme.h"
#include "host/PowerPoint.h"
#include "host/ScriptLines.h"

namespace orvane {

bool PowerPoint::applyColorScheme(const std::string& file) const {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        return false;
    }
    std::ostringstream text;
    text << stream.rdbuf();
    if (stream.bad()) {
        return false;
    }
    const auto statements = colorSchemeStatements(text.str());
    if (!statements) {
        return false;
    }
    ScriptLines script;
    script << ScriptLines::tellApplication("Microsoft PowerPoint")
           << activePresentationScript("o_pres")
           << "set o_color_scheme to theme color scheme of theme of slide master of o_pres";
    for (const auto& line : *statements) {
        script << line;
    }
    // Answered only when every colour was set.
    script << "return true"
           << "end tell";
    return AppleScript::executeToString(script.text()) == "true";
}

}  // namespace orvane
