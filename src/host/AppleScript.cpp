/*
 * Runs AppleScript source through the platform script service and reads its answers. Each run
 * compiles first. It then declines, answering the empty text, when the script addresses a host
 * that is not installed or when no host is chosen. Otherwise it runs the script and logs any
 * error. A small scanner finds addressed application names while skipping comments, string
 * literals and quoted identifiers. The typed readers (array, text) all go through the one
 * descriptor call.
 */
#include "host/AppleScript.h"

#include <algorithm>
#include <cctype>

#include "host/ApplicationKind.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Services.h"

namespace orvane {

namespace {

// Alphabet of randomPrefix.
constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz";

bool isInstalled(ApplicationKind kind) {
    // Only /Applications/<name>.app is probed; a host installed anywhere else counts as missing.
    const std::string path = "/Applications/" + std::string(hostApplicationName(kind)) + ".app";
    return platform::fileProbe().exists(path);
}

bool isWordCharacter(char c) {
    // The cast to unsigned char keeps std::isalnum defined for bytes above 127.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Reads an AppleScript string literal starting at the opening quote; moves past its end.
std::string readLiteral(std::string_view source, std::size_t& i) {
    std::string text;
    // Steps over the opening quote.
    ++i;
    while (i < source.size() && source[i] != '"') {
        // A backslash is dropped and the next character kept as is, so \" yields a quote and does
        // not end the literal.
        if (source[i] == '\\' && i + 1 < source.size()) {
            ++i;
        }
        text += source[i++];
    }
    // Steps over the closing quote.
    ++i;
    return text;
}

std::string joinedErrorInfo(const platform::ScriptErrorInfo& info) {
    std::string text;
    for (const auto& [key, value] : info) {
        if (!text.empty()) {
            text += ", ";
        }
        // For example, two entries give "a: 1, b: 2".
        text += key + ": " + value;
    }
    return text;
}

}  // namespace

std::string localizedDescription(AppleScriptError error) {
    return platform::localized(displayKey("AppleScriptError", error));
}

// Block comments nest by depth: in "(* a (* b *) c *)" everything stays skipped until the second
// "*)".
std::vector<std::string> AppleScript::addressedApplications(std::string_view source) {
    std::vector<std::string> names;
    std::size_t i = 0;
    int blockDepth = 0;
    while (i < source.size()) {
        const char c = source[i];
        if (source.substr(i, 2) == "(*") {
            ++blockDepth;
            i += 2;
            continue;
        }
        if (blockDepth > 0) {
            if (source.substr(i, 2) == "*)") {
                --blockDepth;
                i += 2;
            } else {
                ++i;
            }
            continue;
        }
        // Both -- and # comments run to the end of the line.
        if (source.substr(i, 2) == "--" || c == '#') {
            while (i < source.size() && source[i] != '\n' && source[i] != '\r') {
                ++i;
            }
            continue;
        }
        if (c == '"') {
            // The literal is read and discarded, so a quoted name that does not follow application
            // or app is never listed.
            readLiteral(source, i);
            continue;
        }
        if (c == '|') {  // a |quoted identifier|
            const auto end = source.find('|', i + 1);
            i = end == std::string_view::npos ? source.size() : end + 1;
            continue;
        }
        // A whole word is read first, so "myapp" does not match app.
        if (isWordCharacter(c)) {
            const std::size_t start = i;
            while (i < source.size() && isWordCharacter(source[i])) {
                ++i;
            }
            const auto word = source.substr(start, i - start);
            if (word != "application" && word != "app") {
                continue;
            }
            std::size_t next = i;
            // Only spaces and tabs may separate the keyword from its literal; a line break in
            // between means no name is taken.
            while (next < source.size() && (source[next] == ' ' || source[next] == '\t')) {
                ++next;
            }
            if (next < source.size() && source[next] == '"') {
                i = next;
                names.push_back(readLiteral(source, i));
            }
            continue;
        }
        ++i;
    }
    return names;
}

// Compilation comes before the decline checks, so a script that does not compile reports compile
// even when it would have been declined.
AppleScript::Result AppleScript::executeToNSAppleEventDescriptor(const std::string& source) {
    const auto compiled = platform::scriptService().compile(source);
    if (!compiled) {
        return unexpected(AppleScriptError::compile);
    }
    // The declined answer; executeToArray recognises it and gives an empty list.
    const Value notRun = Value::text("");
    // A script is skipped for a missing host only when it addresses that host, not when its text
    // merely mentions the name (a file called "Keynote notes.pptx", say).
    const auto targets = addressedApplications(source);
    const auto addresses = [&](ApplicationKind kind) {
        return std::find(targets.begin(), targets.end(), hostApplicationName(kind)) !=
               targets.end();
    };
    if (addresses(ApplicationKind::keynote) && !isInstalled(ApplicationKind::keynote)) {
        return std::optional<Value>(notRun);
    }
    if (addresses(ApplicationKind::powerPoint) && !isInstalled(ApplicationKind::powerPoint)) {
        return std::optional<Value>(notRun);
    }
    // The stored applicationKind must be the raw value of PowerPoint or Keynote. A missing or
    // other value declines every script, even one that addresses neither host.
    const auto chosen = platform::settings().string("applicationKind");
    if (!chosen || (*chosen != rawValue(ApplicationKind::powerPoint) &&
                    *chosen != rawValue(ApplicationKind::keynote))) {
        return std::optional<Value>(notRun);
    }
    auto outcome = platform::scriptService().execute(*compiled);
    if (outcome.error) {
        platform::log(platform::LogLevel::Error,
                      {"Extension+AppleScript", "executeToNSAppleEventDescriptor(source:)", __LINE__},
                      "fail to run applescript: " + joinedErrorInfo(*outcome.error));
        return unexpected(AppleScriptError::execute);
    }
    // The result may hold no value, which is a success with nothing given back.
    return std::move(outcome.result);
}

std::optional<std::vector<double>> AppleScript::executeToDoubleArray(const std::string& source) {
    return executeToArray<double>(
        source, [](const Value& item) -> std::optional<double> { return item.doubleValue(); });
}

std::optional<std::vector<std::int32_t>> AppleScript::executeToInt32Array(
    const std::string& source) {
    return executeToArray<std::int32_t>(
        source, [](const Value& item) -> std::optional<std::int32_t> { return item.int32Value(); });
}

std::optional<std::vector<std::string>> AppleScript::executeToStringArray(
    const std::string& source) {
    return executeToArray<std::string>(
        source, [](const Value& item) { return item.stringValue(); });
}

std::string AppleScript::executeToString(const std::string& source) {
    const auto result = executeToNSAppleEventDescriptor(source);
    // Both an error and an empty success end as the empty text.
    if (!result || !result.value()) {
        return {};
    }
    // An answer without a text reading also gives the empty text.
    return result.value()->stringValue().value_or(std::string());
}

std::string AppleScript::randomLetters(int begin, int end, std::string_view alphabet) {
    std::string letters;
    if (alphabet.empty()) {
        return letters;
    }
    // When end is at or below begin, the loop draws nothing and the text is empty.
    auto& random = platform::randomSource();
    for (int position = begin; position < end; ++position) {
        letters += alphabet[random.uniformIndex(alphabet.size())];
    }
    return letters;
}

std::string AppleScript::randomPrefix() {
    // Six letters, each drawn from a to z.
    return randomLetters(0, 6, kLetters);
}

}  // namespace orvane
