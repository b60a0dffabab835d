/*
 * Runs scripts through an external program (the path in m_program), passing the arguments "-s s -"
 * and writing the source to its standard input. A zero exit sends standard output to
 * parseScriptResult, which reads the printed value into a ScriptValue with ResultReader; any other
 * exit sends standard error to parseScriptError, which splits it into a dictionary of message,
 * number and, when present, character range. compile does no work, so a script's errors show up
 * only from execute.
 */
#include "platform/ScriptService.h"

#include <cctype>
#include <charconv>

#include <QFileInfo>
#include <QProcess>

namespace orvane::platform {

namespace {

// The dictionary's keys; every error built here has the message and number, and only
// parseScriptError adds the range.
constexpr const char* kMessageKey = "NSAppleScriptErrorMessage";
constexpr const char* kNumberKey = "NSAppleScriptErrorNumber";
constexpr const char* kRangeKey = "NSAppleScriptErrorRange";

// A small recursive-descent reader over osascript's result text. It never fails on odd input:
// what it does not know becomes text, and nesting is bounded.
class ResultReader {
public:
    // Keeps a view, not a copy: the text must outlive the reader.
    explicit ResultReader(std::string_view text) : m_text(text) {}

    // Anything left after one value makes the whole trimmed answer plain text: "1, 2" stops at the
    // comma, and '"a" b' has " b" left after the string.
    ScriptValue readTop() {
        skipSpace();
        ScriptValue value = readValue(0);
        skipSpace();
        if (m_position < m_text.size()) {
            // Trailing text we could not place: keep the whole answer as text.
            return ScriptValue::text(std::string(trimmed(m_text)));
        }
        return value;
    }

private:
    // Past this depth a '{' is not read as braces; readRaw takes it as part of a token, so the
    // deeper value becomes text.
    static constexpr int kMaxDepth = 256;

    static std::string_view trimmed(std::string_view text) {
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
            text.remove_suffix(1);
        }
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
            text.remove_prefix(1);
        }
        return text;
    }

    bool atEnd() const { return m_position >= m_text.size(); }
    // Returns '\0' at the end, so every character test below fails there without a separate bounds
    // check.
    char peek() const { return atEnd() ? '\0' : m_text[m_position]; }

    void skipSpace() {
        while (!atEnd() && std::isspace(static_cast<unsigned char>(peek()))) {
            ++m_position;
        }
    }

    // substr clamps at the end, so near the end a shorter piece is compared and does not match.
    bool startsWith(std::string_view word) const {
        return m_text.substr(m_position, word.size()) == word;
    }

    ScriptValue readValue(int depth) {
        skipSpace();
        if (peek() == '"') {
            return ScriptValue::text(readString());
        }
        if (peek() == '{' && depth < kMaxDepth) {
            return readBraces(depth + 1);
        }
        // Words match by prefix alone: in "trueish" the "ish" is left unread, which at the top
        // turns the whole answer into text.
        if (startsWith("missing value")) {
            // The length of "missing value".
            m_position += 13;
            return ScriptValue::missing();
        }
        if (startsWith("true")) {
            m_position += 4;
            return ScriptValue::boolean(true);
        }
        if (startsWith("false")) {
            m_position += 5;
            return ScriptValue::boolean(false);
        }
        // Anything else is a raw token; a number if it reads as one whole, else text.
        const auto raw = readRaw();
        if (auto number = numberFrom(raw)) {
            return *number;
        }
        return ScriptValue::text(std::string(raw));
    }

    std::string readString() {
        ++m_position;  // opening quote
        std::string text;
        while (!atEnd()) {
            const char c = m_text[m_position++];
            if (c == '"') {
                return text;
            }
            if (c == '\\' && !atEnd()) {
                const char escaped = m_text[m_position++];
                switch (escaped) {
                    case 'n':
                        text += '\n';
                        break;
                    case 'r':
                        text += '\r';
                        break;
                    case 't':
                        text += '\t';
                        break;
                    default:
                        text += escaped;
                }
                continue;
            }
            text += c;
        }
        return text;
    }

    // A token up to the next separator at this level, quoted text and nested braces included.
    std::string_view readRaw() {
        // Quoted text is skipped with readString, so a comma or brace inside quotes does not end
        // the token; the nesting count does the same for braces.
        const std::size_t start = m_position;
        int nesting = 0;
        while (!atEnd()) {
            const char c = peek();
            if (nesting == 0 && (c == ',' || c == '}')) {
                break;
            }
            if (c == '"') {
                readString();
                continue;
            }
            if (c == '{') {
                ++nesting;
            } else if (c == '}' && nesting > 0) {
                --nesting;
            }
            ++m_position;
        }
        return trimmed(m_text.substr(start, m_position - start));
    }

    // No '.', 'e' or 'E' means integer: "12" gives 12 and "-3" gives -3, but "+3", "0x10" or a
    // value past 64 bits fails and stays text. "1.5" and "1e3" read as reals (1000 for the
    // latter). The whole token must be used.
    static std::optional<ScriptValue> numberFrom(std::string_view raw) {
        if (raw.empty()) {
            return std::nullopt;
        }
        const char* first = raw.data();
        const char* last = raw.data() + raw.size();
        const bool looksReal = raw.find_first_of(".eE") != std::string_view::npos;
        if (!looksReal) {
            std::int64_t number = 0;
            const auto [stop, error] = std::from_chars(first, last, number);
            if (error == std::errc() && stop == last) {
                return ScriptValue::integer(number);
            }
            return std::nullopt;
        }
        double number = 0;
        const auto [stop, error] = std::from_chars(first, last, number);
        if (error == std::errc() && stop == last) {
            return ScriptValue::real(number);
        }
        return std::nullopt;
    }

    // "{}" is the empty list; "{a, b}" a list; "{key:value, |odd key|:value}" a record.
    ScriptValue readBraces(int depth) {
        // Steps over the '{'.
        ++m_position;
        skipSpace();
        if (peek() == '}') {
            ++m_position;
            return ScriptValue::list({});
        }
        ScriptValue::List items;
        ScriptValue::Record fields;
        bool isRecord = false;
        bool first = true;
        while (!atEnd()) {
            skipSpace();
            if (first) {
                // The first element alone decides between record and list; every later element is
                // read the same way.
                isRecord = recordKeyAhead();
            }
            if (isRecord) {
                std::string key = readKey();
                skipSpace();
                if (peek() == ':') {
                    ++m_position;
                }
                fields.emplace_back(std::move(key), readValue(depth));
            } else {
                items.push_back(readValue(depth));
            }
            first = false;
            skipSpace();
            // Only a comma continues; a '}' is consumed, and anything else ends the braces without
            // consuming it, leaving it for readTop to find.
            if (peek() == ',') {
                ++m_position;
                continue;
            }
            if (peek() == '}') {
                ++m_position;
            }
            break;
        }
        return isRecord ? ScriptValue::record(std::move(fields)) : ScriptValue::list(std::move(items));
    }

    // A key is a '|'-quoted name, or a run of letters, digits, '_' and spaces directly followed by
    // ':': "{name:1}" and "{class name:x}" are records, "{1, 2}" is not, since the run "1" meets
    // ','.
    bool recordKeyAhead() const {
        std::size_t i = m_position;
        if (i < m_text.size() && m_text[i] == '|') {
            return true;
        }
        while (i < m_text.size() &&
               (std::isalnum(static_cast<unsigned char>(m_text[i])) || m_text[i] == '_' ||
                m_text[i] == ' ')) {
            ++i;
        }
        return i > m_position && i < m_text.size() && m_text[i] == ':';
    }

    std::string readKey() {
        if (peek() == '|') {
            ++m_position;
            // Without a closing '|' the key takes the rest of the text.
            const std::size_t end = m_text.find('|', m_position);
            const std::size_t stop = end == std::string_view::npos ? m_text.size() : end;
            std::string key(m_text.substr(m_position, stop - m_position));
            m_position = end == std::string_view::npos ? stop : stop + 1;
            return key;
        }
        const std::size_t start = m_position;
        while (!atEnd() && peek() != ':' && peek() != ',' && peek() != '}') {
            ++m_position;
        }
        return std::string(trimmed(m_text.substr(start, m_position - start)));
    }

    std::string_view m_text;
    std::size_t m_position = 0;
};

}  // namespace

// Only trailing line breaks are removed; empty output means no value at all, unlike "missing
// value", which is a value.
std::optional<ScriptValue> parseScriptResult(std::string_view output) {
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) {
        output.remove_suffix(1);
    }
    if (output.empty()) {
        return std::nullopt;
    }
    return ResultReader(output).readTop();
}

// "-:12:30: execution error: Can't get x. (-1728)" gives range "{12, 30}", message "Can't get x."
// and number "-1728". The range is taken only after the first ':' when two digit runs are followed
// by ": ".
ScriptErrorInfo parseScriptError(std::string_view output) {
    while (!output.empty() && std::isspace(static_cast<unsigned char>(output.back()))) {
        output.remove_suffix(1);
    }
    std::string_view text = output;
    std::optional<std::string> range;
    // "-:12:30: " names the failing characters.
    if (const auto colon = text.find(':'); colon != std::string_view::npos) {
        std::size_t i = colon + 1;
        const auto digitsAt = [&](std::size_t from) {
            std::size_t end = from;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) {
                ++end;
            }
            return end;
        };
        const std::size_t firstEnd = digitsAt(i);
        if (firstEnd > i && firstEnd < text.size() && text[firstEnd] == ':') {
            const std::size_t secondEnd = digitsAt(firstEnd + 1);
            if (secondEnd > firstEnd + 1 && text.substr(secondEnd, 2) == ": ") {
                range = "{" + std::string(text.substr(i, firstEnd - i)) + ", " +
                        std::string(text.substr(firstEnd + 1, secondEnd - firstEnd - 1)) + "}";
                text.remove_prefix(secondEnd + 2);
            }
        }
    }
    for (const std::string_view kind : {"execution error: ", "script error: ", "syntax error: "}) {
        if (text.substr(0, kind.size()) == kind) {
            text.remove_prefix(kind.size());
            break;
        }
    }
    // Used when the text does not end in a parenthesised integer.
    std::string number = "-2700";
    // " (-1728)" at the end is the error number.
    if (text.size() > 3 && text.back() == ')') {
        const auto open = text.rfind(" (");
        if (open != std::string_view::npos) {
            const auto inside = text.substr(open + 2, text.size() - open - 3);
            std::int64_t value = 0;
            const auto [stop, error] =
                std::from_chars(inside.data(), inside.data() + inside.size(), value);
            // A non-integer such as " (abc)" stays part of the message.
            if (!inside.empty() && error == std::errc() && stop == inside.data() + inside.size()) {
                number = std::string(inside);
                text = text.substr(0, open);
            }
        }
    }
    ScriptErrorInfo info{{kMessageKey, std::string(text)}, {kNumberKey, number}};
    if (range) {
        info.emplace_back(kRangeKey, *range);
    }
    return info;
}

OsascriptService::OsascriptService(std::string program) : m_program(std::move(program)) {}

// Never fails and keeps the source unchanged.
std::optional<CompiledScript> OsascriptService::compile(const std::string& source) {
    // osascript compiles as it runs; compile errors surface from execute as an error dictionary.
    return CompiledScript{source};
}

// Checks on each call that the program path is executable.
bool OsascriptService::canRun() const {
    return QFileInfo(QString::fromStdString(m_program)).isExecutable();
}

ScriptOutcome OsascriptService::execute(const CompiledScript& script) {
    const QString program = QString::fromStdString(m_program);
    if (!QFileInfo(program).isExecutable()) {
        return {std::nullopt,
                ScriptErrorInfo{{kMessageKey, "The scripting service " + m_program +
                                                  " is not available on this system."},
                                {kNumberKey, "-1750"}}};
    }
    // Runs with no timeout; an unstartable program becomes an error with the system's message.
    QProcess process;
    process.start(program, {"-s", "s", "-"});
    if (!process.waitForStarted(-1)) {
        return {std::nullopt, ScriptErrorInfo{{kMessageKey, process.errorString().toStdString()},
                                              {kNumberKey, "-1750"}}};
    }
    process.write(QByteArray::fromStdString(script.source));
    // Closing standard input tells the program the script is complete; without it the program
    // would keep waiting for more source.
    process.closeWriteChannel();
    // The host answers when it answers: the caller blocks, as every host operation does.
    process.waitForFinished(-1);
    const std::string output = process.readAllStandardOutput().toStdString();
    const std::string errors = process.readAllStandardError().toStdString();
    // A crash or nonzero exit reads standard error as the failure; otherwise an empty output gives
    // neither value nor error.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return {std::nullopt, parseScriptError(errors)};
    }
    return {parseScriptResult(output), std::nullopt};
}

}  // namespace orvane::platform
