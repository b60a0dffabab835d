#pragma once

#include <chrono>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace orvane::platform {

// Levels, lowest first. Every level is written; the program's own messages use Error.
enum class LogLevel { Verbose, Debug, Info, Warning, Error };

std::string_view logLevelName(LogLevel level);

// Where a line comes from. Most calls take their own file, function and line (ORVANE_LOG_ORIGIN);
// a few lines of the system name a fixed source and function, which callers then spell out.
struct LogOrigin {
    std::string_view file;
    std::string_view function;
    int line = 0;
};

// Writes one line to every destination that has been added. Any thread; never waits for the write:
// each destination writes on a serial queue of its own, in call order.
//
// What outside parties can make the program log is bounded here: a message longer than
// kLoggedMessageBytes is cut like a payload; of the lines from one origin (file, function and
// line) only the first kLinesPerOrigin in each kLogWindow are written, and the number of those
// left out is one line of its own: before the first line logged from anywhere once that window is
// over, or by shutdownLogging if that comes first. Lines logged while there is no destination
// (before the log is set up) are kept, the first kEarlyLines of them, for the destinations added
// later.
void log(LogLevel level, const LogOrigin& origin, std::string_view message);

// An error the user is to read on the terminal: the file has it as a line like the others, the
// console the message alone after "orvane: ", one plain sentence without the time, the level or
// the origin. Bounded like log().
void logAndTell(const LogOrigin& origin, std::string_view message);

inline constexpr std::size_t kLoggedPayloadBytes = 1024;
inline constexpr std::size_t kLoggedMessageBytes = 4096;
inline constexpr int kLinesPerOrigin = 50;
inline constexpr std::chrono::seconds kLogWindow{60};
inline constexpr std::size_t kEarlyLines = 64;

// A payload (a page's message, a reply, a script's answer, a parser's error text) as a log line
// shows it: whole up to the limit, else its first bytes, never ending inside a UTF-8 character,
// followed by "… (N bytes)".
std::string payloadExcerpt(std::string_view payload, std::size_t limit = kLoggedPayloadBytes);

// The file destination: "orvane.log" in a folder of its own that only the user may enter, the file
// readable by the user alone. When it would grow past maximumFileBytes it is renamed to
// "orvane.1.log" (the older ones move up to "orvane.<rotatedFiles>.log", the oldest is dropped)
// and a new one is begun.
struct FileLogOptions {
    std::size_t maximumFileBytes = std::size_t{1} << 20;
    std::size_t rotatedFiles = 3;
};

// The destinations. Adding one twice keeps one. Without a private folder for it (the place is a
// link, a file, someone else's folder or one of the user's that others may change) there is no
// file destination, and a line for the user says so, naming the folder, why and what to do.
void addConsoleLogTarget();
void addFileLogTarget(const FileLogOptions& options = {});
// The file destination's file: "<caches>/<executable name>/orvane.log".
std::filesystem::path logFilePath();
// Writes the counts of the lines left out so far, also of windows still open, writes out
// everything queued and removes every destination; forgets the kept early lines (tests and
// process exit).
void shutdownLogging();

// The clock the line counts per origin go by (tests); none: the steady clock. The counts so far
// are written first.
using LogClock = std::function<std::chrono::steady_clock::time_point()>;
void setLogClock(LogClock clock);

// "text: description", the description cut like a payload (a parser's description repeats the
// text it could not read).
std::string formatErrorMessage(std::string_view text, std::string_view description);
std::string formatErrorMessage(std::string_view text, const std::exception& error);

namespace detail {

constexpr bool namesAFunction(std::string_view function) {
    return function != "operator()";
}

// Compiled where a line's origin is taken from the place it is logged at: a lambda's function is
// "operator()", which names nothing the reader can find. One instance per line of the source, so
// that every such line is reported.
template <bool named, int line>
struct NamedFunction {
    static_assert(named,
                  "a log line names the function it is logged in, and a lambda has no name: log "
                  "from a named function");
};

}  // namespace detail

}  // namespace orvane::platform

// The origin of a line logged here: this file, function and line. Not in a lambda (see
// detail::NamedFunction).
#define ORVANE_LOG_ORIGIN                                                                  \
    (static_cast<void>(::orvane::platform::detail::NamedFunction<                          \
                       ::orvane::platform::detail::namesAFunction(__func__), __LINE__>{}), \
     ::orvane::platform::LogOrigin{__FILE__, __func__, __LINE__})

#define ORVANE_LOG_ERROR(message) \
    ::orvane::platform::log(::orvane::platform::LogLevel::Error, ORVANE_LOG_ORIGIN, (message))
