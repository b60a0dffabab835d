#pragma once

#include <string>
#include <string_view>

namespace orvane {

// Builds a script text line by line: lines are joined by line feeds, and a block of several lines
// (a shared prologue) is added as it is.
class ScriptLines {
public:
    ScriptLines& operator<<(std::string_view line);
    const std::string& text() const { return m_text; }

    // `tell application "Name"`, the name as an escaped literal.
    static std::string tellApplication(std::string_view application);

private:
    std::string m_text;
};

}  // namespace orvane
