#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Log.h"

namespace orvane::test {

// The messages of log lines: what follows " - ", or the whole line where there is none.
inline std::vector<std::string> messagesOf(const std::vector<std::string>& lines) {
    std::vector<std::string> result;
    for (const auto& line : lines) {
        const auto separator = line.find(" - ");
        result.push_back(separator == std::string::npos ? line : line.substr(separator + 3));
    }
    return result;
}

// Collects the log lines written while it lives, through the file destination; nothing logged
// before it counts.
class LogCapture {
public:
    LogCapture() {
        platform::shutdownLogging();
        std::filesystem::remove(platform::logFilePath());
        platform::addFileLogTarget();
    }
    ~LogCapture() { platform::shutdownLogging(); }

    // Every line so far, without its date and time; stops collecting.
    std::vector<std::string> lines() {
        std::vector<std::string> result;
        for (const auto& line : fileLines()) {
            const auto blank = line.find(' ', line.find(' ') + 1);
            result.push_back(blank == std::string::npos ? line : line.substr(blank + 1));
        }
        return result;
    }
    // The messages (what follows " - ") of the lines so far; stops collecting.
    std::vector<std::string> messages() { return messagesOf(fileLines()); }
    // The whole file so far; stops collecting.
    std::string text() {
        platform::shutdownLogging();
        std::ifstream file(platform::logFilePath());
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

private:
    std::vector<std::string> fileLines() {
        platform::shutdownLogging();
        std::ifstream file(platform::logFilePath());
        std::vector<std::string> result;
        for (std::string line; std::getline(file, line);) {
            result.push_back(line);
        }
        return result;
    }
};

}  // namespace orvane::test
