#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Log.h"

namespace orvane::test {

// Collects the log lines written while it lives (through the file destination).
class LogCapture {
public:
    LogCapture() {
        platform::shutdownLogging();
        std::filesystem::remove(platform::logFilePath());
        platform::addFileLogTarget();
    }
    ~LogCapture() { platform::shutdownLogging(); }

    // Every line so far, without the date and time; stops collecting.
    std::vector<std::string> lines() {
        platform::shutdownLogging();
        std::ifstream file(platform::logFilePath());
        std::vector<std::string> result;
        for (std::string line; std::getline(file, line);) {
            const auto blank = line.find(' ', line.find(' ') + 1);
            result.push_back(blank == std::string::npos ? line : line.substr(blank + 1));
        }
        return result;
    }
};

}  // namespace orvane::test
