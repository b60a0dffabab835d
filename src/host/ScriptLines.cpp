/*
 * Appends script lines with a line feed before every line but the first, and builds a tell line
 * with the application name escaped as text.
 */
#include "host/ScriptLines.h"

#include "platform/ScriptText.h"

namespace orvane {

ScriptLines& ScriptLines::operator<<(std::string_view line) {
    if (!m_text.empty()) {
        m_text += '\n';
    }
    m_text += line;
    return *this;
}

std::string ScriptLines::tellApplication(std::string_view application) {
    return "tell application " + platform::appleScriptString(application);
}

}  // namespace orvane
