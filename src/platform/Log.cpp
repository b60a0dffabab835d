#include "platform/Log.h"

#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include <spdlog/async.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>
#include <QCoreApplication>
#include <QFileInfo>

#include "platform/StandardPaths.h"

namespace orvane::platform {

namespace {

constexpr const char* kLinePattern = "%Y-%m-%d %H:%M:%S.%e %v";
constexpr const char* kConsolePattern = "%Y-%m-%d %H:%M:%S.%e %^%v%$";

struct Target {
    std::string name;
    std::shared_ptr<spdlog::details::thread_pool> queue;
    std::shared_ptr<spdlog::async_logger> logger;
    // The console's lines for the user (logAndTell), on the same queue so that they keep their
    // place among the others.
    std::shared_ptr<spdlog::async_logger> plain;
};

// A line logged before any destination existed, with the time it was logged at.
struct EarlyLine {
    spdlog::log_clock::time_point time;
    spdlog::level::level_enum level;
    std::string text;
    std::optional<std::string> plain;
};

// How many lines one origin wrote in its current window, and how many it was refused.
struct OriginCount {
    std::chrono::steady_clock::time_point windowStart;
    int written = 0;
    std::size_t leftOut = 0;
    // The count's line up to the number: the level and origin of the first line left out.
    std::string countLine = {};
    LogLevel countLevel = LogLevel::Error;
};

using Origins = std::map<std::string, OriginCount>;

// Everything below is guarded by the one mutex.
struct State {
    std::mutex mutex;
    std::vector<Target> targets;
    std::vector<EarlyLine> earlyLines;
    std::size_t earlyLinesLeftOut = 0;
    Origins origins;
    // The origins whose count of lines left out is still to be written.
    std::vector<Origins::iterator> leftOut;
    LogClock clock;
};

State& state() {
    static State instance;
    return instance;
}

spdlog::level::level_enum spdlogLevel(LogLevel level) {
    switch (level) {
        case LogLevel::Verbose:
            return spdlog::level::trace;
        case LogLevel::Debug:
            return spdlog::level::debug;
        case LogLevel::Info:
            return spdlog::level::info;
        case LogLevel::Warning:
            return spdlog::level::warn;
        case LogLevel::Error:
            return spdlog::level::err;
    }
    return spdlog::level::err;
}

std::string_view sourceName(std::string_view file) {
    const auto slash = file.find_last_of('/');
    if (slash != std::string_view::npos) {
        file.remove_prefix(slash + 1);
    }
    const auto dot = file.find_last_of('.');
    if (dot != std::string_view::npos && dot > 0) {
        file = file.substr(0, dot);
    }
    return file;
}

std::string executableName() {
    const auto path =
        QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    const auto name = QFileInfo(path).fileName();
    return name.isEmpty() ? std::string("orvane") : name.toStdString();
}

std::string lineText(LogLevel level, const LogOrigin& origin, std::string_view message) {
    std::string text;
    text.reserve(message.size() + 64);
    text += logLevelName(level);
    text += ' ';
    text += sourceName(origin.file);
    text += '.';
    text += origin.function;
    text += ':';
    text += std::to_string(origin.line);
    text += " - ";
    text += message;
    return text;
}

// One line to a destination: the plain text, when there is one, to a destination that has a way
// for it.
void writeTo(const Target& target, spdlog::log_clock::time_point time,
             spdlog::level::level_enum level, const std::string& text,
             const std::optional<std::string>& plain) {
    if (plain && target.plain) {
        target.plain->log(time, spdlog::source_loc{}, level, *plain);
    } else {
        target.logger->log(time, spdlog::source_loc{}, level, text);
    }
}

void writeLocked(State& current, spdlog::log_clock::time_point time,
                 spdlog::level::level_enum level, const std::string& text,
                 const std::optional<std::string>& plain = std::nullopt) {
    if (current.targets.empty()) {
        if (current.earlyLines.size() < kEarlyLines) {
            current.earlyLines.push_back({time, level, text, plain});
        } else {
            ++current.earlyLinesLeftOut;
        }
        return;
    }
    for (const auto& target : current.targets) {
        writeTo(target, time, level, text, plain);
    }
}

std::chrono::steady_clock::time_point countNow(const State& current) {
    return current.clock ? current.clock() : std::chrono::steady_clock::now();
}

// Writes the counts of the lines left out whose window is over by `now`; without a time, every
// count still to be written (the log is shut down).
void writeCountsLocked(State& current, spdlog::log_clock::time_point time,
                       std::optional<std::chrono::steady_clock::time_point> now) {
    auto& waiting = current.leftOut;
    for (auto it = waiting.begin(); it != waiting.end();) {
        auto& count = (*it)->second;
        if (now && *now - count.windowStart < kLogWindow) {
            ++it;
            continue;
        }
        writeLocked(current, time, spdlogLevel(count.countLevel),
                    count.countLine + std::to_string(count.leftOut) +
                        " more lines from here were left out");
        count.leftOut = 0;
        it = waiting.erase(it);
    }
}

// Whether the origin may write one more line now.
bool admitLocked(State& current, LogLevel level, const LogOrigin& origin,
                 std::chrono::steady_clock::time_point now) {
    std::string key(origin.file);
    key += '\n';
    key += origin.function;
    key += '\n';
    key += std::to_string(origin.line);
    auto [entry, added] = current.origins.try_emplace(std::move(key), OriginCount{now});
    auto& count = entry->second;
    if (now - count.windowStart >= kLogWindow) {
        // Its count, if any, was written as the window ended.
        count = OriginCount{now};
    }
    if (count.written < kLinesPerOrigin) {
        ++count.written;
        return true;
    }
    if (count.leftOut++ == 0) {
        count.countLine = lineText(level, origin, {});
        count.countLevel = level;
        current.leftOut.push_back(entry);
    }
    return false;
}

void addTarget(const std::string& name, spdlog::sink_ptr sink, const std::string& pattern,
               spdlog::sink_ptr plainSink = nullptr) {
    auto& current = state();
    std::lock_guard lock(current.mutex);
    for (const auto& target : current.targets) {
        if (target.name == name) {
            return;
        }
    }
    // Each destination gets a queue with one worker, so its lines keep their call order.
    auto queue = std::make_shared<spdlog::details::thread_pool>(8192, 1);
    sink->set_pattern(pattern);
    auto logger = std::make_shared<spdlog::async_logger>(name, std::move(sink), queue,
                                                         spdlog::async_overflow_policy::block);
    logger->set_level(spdlog::level::trace);
    logger->flush_on(spdlog::level::trace);
    std::shared_ptr<spdlog::async_logger> plain;
    if (plainSink) {
        plainSink->set_pattern("%v");
        plain = std::make_shared<spdlog::async_logger>(name + " plain", std::move(plainSink), queue,
                                                       spdlog::async_overflow_policy::block);
        plain->set_level(spdlog::level::trace);
        plain->flush_on(spdlog::level::trace);
    }
    Target target{name, std::move(queue), std::move(logger), std::move(plain)};
    for (const auto& early : current.earlyLines) {
        writeTo(target, early.time, early.level, early.text, early.plain);
    }
    if (current.earlyLinesLeftOut > 0) {
        target.logger->log(
            spdlog::level::err,
            lineText(LogLevel::Error, {"Log", "log", 0},
                     std::to_string(current.earlyLinesLeftOut) +
                         " more lines from before the log was set up were left out"));
    }
    current.targets.push_back(std::move(target));
}

// The byte length of the longest start of the text up to the limit that does not end inside a
// UTF-8 character.
std::size_t utf8Prefix(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) {
        return text.size();
    }
    // Step back over continuation bytes (10xxxxxx) to the start of the character that the limit
    // cuts, unless a character starts right at the limit.
    std::size_t start = limit;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
        --start;
    }
    return start;
}

}  // namespace

std::string_view logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Verbose:
            return "VERBOSE";
        case LogLevel::Debug:
            return "DEBUG";
        case LogLevel::Info:
            return "INFO";
        case LogLevel::Warning:
            return "WARNING";
        case LogLevel::Error:
            return "ERROR";
    }
    return "ERROR";
}

std::string payloadExcerpt(std::string_view payload, std::size_t limit) {
    if (payload.size() <= limit) {
        return std::string(payload);
    }
    std::string excerpt(payload.substr(0, utf8Prefix(payload, limit)));
    excerpt += "\u2026 (";
    excerpt += std::to_string(payload.size());
    excerpt += " bytes)";
    return excerpt;
}

namespace {

void writeLine(LogLevel level, const LogOrigin& origin, std::string_view message, bool tell) {
    const auto time = spdlog::log_clock::now();
    const auto excerpt = payloadExcerpt(message, kLoggedMessageBytes);
    const auto text = lineText(level, origin, excerpt);
    const auto plain = tell ? std::optional<std::string>("orvane: " + excerpt) : std::nullopt;
    auto& current = state();
    std::lock_guard lock(current.mutex);
    const auto now = countNow(current);
    // Every count whose window is over comes first, this origin's among them: a count waits for
    // no line of its own origin, which may never come.
    writeCountsLocked(current, time, now);
    if (admitLocked(current, level, origin, now)) {
        writeLocked(current, time, spdlogLevel(level), text, plain);
    }
}

}  // namespace

void log(LogLevel level, const LogOrigin& origin, std::string_view message) {
    writeLine(level, origin, message, false);
}

void logAndTell(const LogOrigin& origin, std::string_view message) {
    writeLine(LogLevel::Error, origin, message, true);
}

void addConsoleLogTarget() {
    addTarget("console", std::make_shared<spdlog::sinks::stdout_color_sink_mt>(), kConsolePattern,
              std::make_shared<spdlog::sinks::stdout_sink_mt>());
}

void addFileLogTarget(const FileLogOptions& options) {
    const auto file = logFilePath();
    if (FolderRefusal refusal; !ensurePrivateFolder(file.parent_path(), &refusal)) {
        // No log file: the console still has every line, and says why there is no file.
        const std::string why = " (" + refusal.text() + ")";
        logAndTell(ORVANE_LOG_ORIGIN,
                   "keep the log on the terminal only: no private folder for it under " +
                       cachesDirectory().string() + why);
        return;
    }
    spdlog::file_event_handlers events;
    // Also a file an earlier version left readable by others.
    events.after_open = [](const spdlog::filename_t&, std::FILE* stream) {
        ::fchmod(::fileno(stream), 0600);
    };
    try {
        addTarget("file",
                  std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
                      file.string(), options.maximumFileBytes, options.rotatedFiles, false, events),
                  kLinePattern);
    } catch (const spdlog::spdlog_ex&) {
        // No log file: the console still has every line.
    }
}

std::filesystem::path logFilePath() {
    return cachesDirectory() / executableName() / "orvane.log";
}

void shutdownLogging() {
    std::vector<Target> removed;
    {
        auto& current = state();
        std::lock_guard lock(current.mutex);
        // Every line left out is counted, also where its window is still open.
        writeCountsLocked(current, spdlog::log_clock::now(), std::nullopt);
        removed.swap(current.targets);
        current.earlyLines.clear();
        current.earlyLinesLeftOut = 0;
        current.leftOut.clear();
        current.origins.clear();
    }
    // Dropping the logger and then its queue makes the worker write out what is queued and stop.
    for (auto& target : removed) {
        target.logger->flush();
        if (target.plain) {
            target.plain->flush();
        }
        target.logger.reset();
        target.plain.reset();
        target.queue.reset();
    }
}

void setLogClock(LogClock clock) {
    auto& current = state();
    std::lock_guard lock(current.mutex);
    // The windows begin afresh by the new clock; what the old ones left out is counted first.
    writeCountsLocked(current, spdlog::log_clock::now(), std::nullopt);
    current.clock = std::move(clock);
    current.origins.clear();
}

std::string formatErrorMessage(std::string_view text, std::string_view description) {
    std::string message(text);
    message += ": ";
    message += payloadExcerpt(description);
    return message;
}

std::string formatErrorMessage(std::string_view text, const std::exception& error) {
    return formatErrorMessage(text, std::string_view(error.what()));
}

}  // namespace orvane::platform
