#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

namespace orvane::test {

inline std::uint32_t nowSeconds() {
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                          .count());
}

// Waits until the condition holds, for at most `ms`, as the test library's wait does but waiting
// between its rounds for the next event rather than sleeping: what the web engine posts is done as
// it comes, where a sleep of 10 ms a round holds each step of a page load or of a page's texts up
// (a load takes seconds so). The condition is checked here only, never from within the events it
// runs, so it may run the event loop itself.
inline bool waitInLoop(const std::function<bool()>& condition, int ms) {
    QDeadlineTimer deadline(ms);
    QTimer tick;  // wakes the wait for events when nothing else comes
    tick.start(2);
    while (true) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // What was let go meanwhile is gone when checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (condition()) {
            return true;
        }
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// Runs the work queued for the main thread, answers included.
inline void drainMainQueue() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// The texts with every "time" value replaced by T, after checking that it lies in [from, to].
inline std::vector<std::string> withoutTimes(const QStringList& scripts, std::uint32_t from,
                                             std::uint32_t to, bool* inRange) {
    static const std::regex time(R"("time":(\d+))");
    std::vector<std::string> result;
    *inRange = true;
    for (const auto& script : scripts) {
        const std::string text = script.toStdString();
        for (std::sregex_iterator it(text.begin(), text.end(), time), end; it != end; ++it) {
            const auto value = std::stoull((*it)[1].str());
            *inRange = *inRange && value >= from && value <= to;
        }
        result.push_back(std::regex_replace(text, time, R"("time":T)"));
    }
    return result;
}

// The log's lines that say how many requests the application dropped from a page, and how many
// they say it dropped all together.
struct ApplicationDrops {
    std::vector<std::string> lines;
    std::int64_t requests = 0;
};

inline ApplicationDrops applicationDrops(const std::vector<std::string>& messages) {
    const std::string start = "drop page messages: the application dropped ";
    ApplicationDrops drops;
    for (const auto& message : messages) {
        if (message.starts_with(start)) {
            drops.lines.push_back(message);
            drops.requests += std::stoll(message.substr(start.size()));
        }
    }
    return drops;
}

}  // namespace orvane::test
