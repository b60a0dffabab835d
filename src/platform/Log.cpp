#include "platform/Log.h"

#include <mutex>
#include <vector>

#include <QCoreApplication>
#include <QFileInfo>
#include <spdlog/async.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "platform/StandardPaths.h"

namespace orvane::platform {

namespace {

struct Target {
    std::string name;
    std::shared_ptr<spdlog::details::thread_pool> queue;
    std::shared_ptr<spdlog::async_logger> logger;
};

std::mutex& targetsMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<Target>& targets() {
    static std::vector<Target> list;
    return list;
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
    const auto path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                    : QString();
    const auto name = QFileInfo(path).fileName();
    return name.isEmpty() ? std::string("orvane") : name.toStdString();
}

void addTarget(const std::string& name, spdlog::sink_ptr sink, const std::string& pattern) {
    std::lock_guard lock(targetsMutex());
    for (const auto& target : targets()) {
        if (target.name == name) {
            return;
        }
    }
    // Each destination gets a queue with one worker, so its lines keep their call order.
    auto queue = std::make_shared<spdlog::details::thread_pool>(8192, 1);
    sink->set_pattern(pattern);
    auto logger = std::make_shared<spdlog::async_logger>(
        name, std::move(sink), queue, spdlog::async_overflow_policy::block);
    logger->set_level(spdlog::level::trace);
    logger->flush_on(spdlog::level::trace);
    targets().push_back({name, std::move(queue), std::move(logger)});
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

void log(LogLevel level, const LogOrigin& origin, std::string_view message) {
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

    std::lock_guard lock(targetsMutex());
    for (const auto& target : targets()) {
        target.logger->log(spdlogLevel(level), text);
    }
}

void addConsoleLogTarget() {
    addTarget("console", std::make_shared<spdlog::sinks::stdout_color_sink_mt>(),
              "%H:%M:%S.%e %^%v%$");
}

void addFileLogTarget() {
    try {
        addTarget("file",
                  std::make_shared<spdlog::sinks::basic_file_sink_mt>(logFilePath().string()),
                  "%H:%M:%S.%e %v");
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
        std::lock_guard lock(targetsMutex());
        removed.swap(targets());
    }
    // Dropping the logger and then its queue makes the worker write out what is queued and stop.
    for (auto& target : removed) {
        target.logger->flush();
        target.logger.reset();
        target.queue.reset();
    }
}

std::string formatErrorMessage(std::string_view text, std::string_view description) {
    std::string message(text);
    message += ": ";
    message += description;
    return message;
}

std::string formatErrorMessage(std::string_view text, const std::exception& error) {
    return formatErrorMessage(text, std::string_view(error.what()));
}

}  // namespace orvane::platform
