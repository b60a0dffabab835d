#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ScriptValue.h"

namespace orvane::platform {

// The error dictionary of a failed run: its keys and values in their textual form, in the
// dictionary's own order.
using ScriptErrorInfo = std::vector<std::pair<std::string, std::string>>;

struct CompiledScript {
    std::string source;
};

struct ScriptOutcome {
    std::optional<ScriptValue> result;  // none: the script gave back nothing
    std::optional<ScriptErrorInfo> error;
};

// The system's scripting service: makes a script object from AppleScript source and runs it
// synchronously on the calling thread. Implementations may be called from several threads at once.
class ScriptService {
public:
    virtual ~ScriptService() = default;
    // No value when no script object can be made from the source.
    virtual std::optional<CompiledScript> compile(const std::string& source) = 0;
    virtual ScriptOutcome execute(const CompiledScript& script) = 0;
    // False where no script can run on this system at all (the runner program is missing).
    virtual bool canRun() const { return true; }
};

// Runs scripts with the system's osascript program and reads its recompilable-source answer. Where
// the program does not exist, every run fails with an error saying so.
class OsascriptService final : public ScriptService {
public:
    explicit OsascriptService(std::string program = "/usr/bin/osascript");
    std::optional<CompiledScript> compile(const std::string& source) override;
    ScriptOutcome execute(const CompiledScript& script) override;
    bool canRun() const override;

private:
    std::string m_program;
};

// Reads a result printed in recompilable-source form ("-s s"): texts with escapes, integers,
// reals, booleans, missing value, lists and records; anything else is kept as its source text.
// No value for empty output.
std::optional<ScriptValue> parseScriptResult(std::string_view output);

// Reads osascript's error output ("-:12:30: execution error: message (-1728)") into an error
// dictionary with the message, the number and the range where given.
ScriptErrorInfo parseScriptError(std::string_view output);

}  // namespace orvane::platform
