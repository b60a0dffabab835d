#include <fstream>
#include <regex>

#include <gtest/gtest.h>

#include "platform/Log.h"

namespace platform = orvane::platform;

namespace {

std::vector<std::string> logLines() {
    std::ifstream file(platform::logFilePath());
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(Log, FileLineHasTimeLevelOriginAndMessage) {
    std::filesystem::remove(platform::logFilePath());
    platform::addFileLogTarget();
    platform::addFileLogTarget();  // a second add keeps one destination

    platform::log(platform::LogLevel::Verbose, {"/src/x/Client+Session.cpp", "start()", 7}, "v");
    platform::log(platform::LogLevel::Debug, {"Native", "f", 1}, "d");
    platform::log(platform::LogLevel::Info, {"Native", "f", 2}, "i");
    platform::log(platform::LogLevel::Warning, {"Native", "f", 3}, "w");
    platform::log(platform::LogLevel::Error,
                  {"Extension+AppleScript", "executeToNSAppleEventDescriptor(source:)", 42},
                  "fail to run applescript: a: b");
    ORVANE_LOG_ERROR("from the macro");
    platform::shutdownLogging();

    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 6u);
    const std::string time = R"(\d\d:\d\d:\d\d\.\d\d\d )";
    const std::vector<std::string> expected{
        time + R"(VERBOSE Client\+Session\.start\(\):7 - v)",
        time + R"(DEBUG Native\.f:1 - d)",
        time + R"(INFO Native\.f:2 - i)",
        time + R"(WARNING Native\.f:3 - w)",
        time + R"(ERROR Extension\+AppleScript\.executeToNSAppleEventDescriptor\(source:\):42 - )"
               R"(fail to run applescript: a: b)",
        time + R"(ERROR LogTest\.TestBody:\d+ - from the macro)",
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(expected[i]))) << lines[i];
    }
}

TEST(Log, LinesAreAppendedAcrossRestarts) {
    std::filesystem::remove(platform::logFilePath());
    for (const char* message : {"first", "second"}) {
        platform::addFileLogTarget();
        ORVANE_LOG_ERROR(message);
        platform::shutdownLogging();
    }
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(" - first"), std::string::npos);
    EXPECT_NE(lines[1].find(" - second"), std::string::npos);
}

TEST(Log, FormatErrorMessage) {
    EXPECT_EQ(platform::formatErrorMessage("fail to decode response", "bad key"),
              "fail to decode response: bad key");
    EXPECT_EQ(platform::formatErrorMessage("fail", std::runtime_error("why")), "fail: why");
}

}  // namespace
