#pragma once

#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

namespace orvane::platform {

// Levels, lowest first. Every level is written; the program's own messages use Error.
enum class LogLevel { Verbose, Debug, Info, Warning, Error };

std::string_view logLevelName(LogLevel level);

// Where a line comes from. Most calls take their own file, function and line; a few lines of the
// system name a fixed source and function, which callers then spell out.
struct LogOrigin {
    std::string_view file;
    std::string_view function;
    int line = 0;
};

// Writes one line to every destination that has been added. Any thread; never waits for the write:
// each destination writes on a serial queue of its own, in call order.
void log(LogLevel level, const LogOrigin& origin, std::string_view message);

// The destinations. Adding one twice keeps one.
void addConsoleLogTarget();
void addFileLogTarget();
// The file destination's file: "<caches>/<executable name>/orvane.log".
std::filesystem::path logFilePath();
// Writes out everything queued so far and removes every destination (tests and process exit).
void shutdownLogging();

// "text: description".
std::string formatErrorMessage(std::string_view text, std::string_view description);
std::string formatErrorMessage(std::string_view text, const std::exception& error);

}  // namespace orvane::platform

#define ORVANE_LOG_ERROR(message)                                                              \
    ::orvane::platform::log(::orvane::platform::LogLevel::Error,                               \
                            ::orvane::platform::LogOrigin{__FILE__, __func__, __LINE__}, (message))
