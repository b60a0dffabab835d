#pragma once

#include <chrono>
#include <functional>
#include <regex>
#include <string>

#include <QCoreApplication>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

namespace orvane::test {

inline std::uint32_t nowSeconds() {
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                          .count());
}

// Waits until the condition holds, for at most `ms`, running the event loop meanwhile. The loop
// blocks only while nothing is due, so what the web engine posts is done as it comes: a wait that
// sleeps between its rounds lets a page's texts through a few at a time, far slower than the
// application takes them. A condition that runs the event loop itself is not checked again from
// within it.
inline bool waitInLoop(const std::function<bool()>& condition, int ms) {
    if (condition()) {
        return true;
    }
    QEventLoop loop;
    bool checking = false;
    bool met = false;
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (checking) {
            return;
        }
        checking = true;
        met = condition();
        checking = false;
        if (met) {
            loop.quit();
        }
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start();
    limit.start(ms);
    loop.exec();
    return met || condition();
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

}  // namespace orvane::test
