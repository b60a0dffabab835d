#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/EnumText.h"
#include "platform/Expected.h"
#include "platform/ScriptValue.h"

namespace orvane {

enum class AppleScriptError { compile, execute };

template <>
struct EnumText<AppleScriptError> {
    static constexpr std::array cases{std::pair{AppleScriptError::compile, "compile"},
                                      std::pair{AppleScriptError::execute, "execute"}};
};

// "AppleScriptError.Compile" / "AppleScriptError.Execute", localised.
std::string localizedDescription(AppleScriptError error);

// The one place where script text runs. Synchronous on the caller's thread, stateless, callable
// from any thread: every call makes a fresh script object and drops it afterwards.
class AppleScript {
public:
    using Value = platform::ScriptValue;
    // No value inside a success: the script gave back nothing.
    using Result = Expected<std::optional<Value>, AppleScriptError>;

    // Makes the script object (compile error), then declines without running when an application
    // the script addresses is a host that is not installed, or when no host is chosen; declining
    // answers the empty text. A run that reports an error is logged once and answers execute.
    static Result executeToNSAppleEventDescriptor(const std::string& source);

    // Runs the source and reads the answer as a list, item by item; no value on any error or when
    // the answer is not a list. Items the reader gives nothing for are skipped.
    template <class T>
    static std::optional<std::vector<T>> executeToArray(
        const std::string& source, const std::function<std::optional<T>(const Value&)>& transform);
    static std::optional<std::vector<double>> executeToDoubleArray(const std::string& source);
    static std::optional<std::vector<std::int32_t>> executeToInt32Array(const std::string& source);
    static std::optional<std::vector<std::string>> executeToStringArray(const std::string& source);

    // Runs the source and reads the answer as text; the empty text when the script failed, was not
    // run or gave back nothing.
    static std::string executeToString(const std::string& source);

    // One character per position of [begin, end), each drawn uniformly from the alphabet.
    static std::string randomLetters(int begin, int end, std::string_view alphabet);
    // The six-letter prefix of a script's private variable names.
    static std::string randomPrefix();

    // The applications the script addresses by name (`tell application "…"`, `application "…"`,
    // `app "…"`), outside comments and string literals, in order of appearance.
    static std::vector<std::string> addressedApplications(std::string_view source);
};

template <class T>
std::optional<std::vector<T>> AppleScript::executeToArray(
    const std::string& source, const std::function<std::optional<T>(const Value&)>& transform) {
    const auto result = executeToNSAppleEventDescriptor(source);
    if (!result || !result.value()) {
        return std::nullopt;
    }
    const Value& answer = *result.value();
    if (answer.isRecord()) {
        return std::nullopt;  // a record does not coerce to a list
    }
    std::vector<T> items;
    if (answer == Value::text("")) {
        return items;  // not run: no items, rather than one empty item read as 0
    }
    for (const auto& item : answer.asList()) {
        if (auto read = transform(item)) {
            items.push_back(std::move(*read));
        }
    }
    return items;
}

}  // namespace orvane
