// Applying a library colour scheme to the active PowerPoint presentation.
#include <fstream>
#include <string>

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
    // One byte past the limit tells a file that is too long, without reading the rest of it.
    std::string text(kMaximumSchemeFileBytes + 1, '\0');
    stream.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (stream.bad()) {
        return false;
    }
    text.resize(static_cast<std::size_t>(stream.gcount()));
    const auto statements = colorSchemeStatements(text);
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
