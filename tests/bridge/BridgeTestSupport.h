#pragma once

#include <chrono>
#include <regex>
#include <string>

#include <QCoreApplication>
#include <QStringList>

namespace orvane::test {

inline std::uint32_t nowSeconds() {
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                          .count());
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
