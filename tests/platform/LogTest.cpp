#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Log.h"
#include "support/LogCapture.h"

namespace platform = orvane::platform;

namespace {

std::vector<std::string> linesOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> logLines() {
    return linesOf(platform::logFilePath());
}

// The messages of the lines, after " - ".
std::vector<std::string> logMessages() {
    return orvane::test::messagesOf(logLines());
}

mode_t permissions(const std::filesystem::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 0777;
}

// A log of its own for one test: no destination before, the file destination while it lives.
class LogFile {
public:
    explicit LogFile(const platform::FileLogOptions& options = {}) {
        platform::shutdownLogging();
        removeFiles();
        platform::addFileLogTarget(options);
    }
    ~LogFile() {
        platform::shutdownLogging();
        platform::setLogClock(nullptr);
    }
    static void removeFiles() {
        std::error_code error;
        for (const auto& item :
             std::filesystem::directory_iterator(platform::logFilePath().parent_path(), error)) {
            std::filesystem::remove(item.path(), error);
        }
    }
};

TEST(Log, FileLineHasDateTimeLevelOriginAndMessage) {
    LogFile file;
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
    const std::string time = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d\d\d )";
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
    platform::shutdownLogging();
    LogFile::removeFiles();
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

// The folder and the file are the user's alone, also when an earlier run left them open to
// others; a link where the folder should be gets no log file at all.
TEST(Log, TheLogIsPrivate) {
    platform::shutdownLogging();
    const auto file = platform::logFilePath();
    const auto folder = file.parent_path();
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), 0755);
    std::ofstream(file) << "";
    ::chmod(file.c_str(), 0644);
    {
        LogFile log;
        ORVANE_LOG_ERROR("private");
    }
    EXPECT_EQ(permissions(folder), 0700u);
    EXPECT_EQ(permissions(file), 0600u);

    std::filesystem::remove(file);
    {
        LogFile log;
        ORVANE_LOG_ERROR("made afresh");
    }
    EXPECT_EQ(permissions(file), 0600u);

    const auto moved = folder.parent_path() / "moved-aside";
    std::filesystem::rename(folder, moved);
    std::filesystem::create_directory_symlink(moved, folder);
    {
        platform::shutdownLogging();
        platform::addFileLogTarget();
        ORVANE_LOG_ERROR("through the link");
        platform::shutdownLogging();
    }
    EXPECT_EQ(linesOf(moved / file.filename()).size(), 1u);
    std::filesystem::remove(folder);
    std::filesystem::rename(moved, folder);
}

TEST(Log, PayloadExcerptTable) {
    const std::string euro = "\xE2\x82\xAC";  // three bytes
    struct Case {
        const char* name;
        std::string payload;
        std::size_t limit;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"short", "abc", 4, "abc"},
        {"the limit", "abcd", 4, "abcd"},
        {"one over", "abcde", 4, "abcd\u2026 (5 bytes)"},
        {"a character across the limit is left out whole", "ab" + euro, 4, "ab\u2026 (5 bytes)"},
        {"a character ending at the limit stays", "a" + euro + "b", 4,
         "a" + euro + "\u2026 (5 bytes)"},
        {"the default limit", std::string(1024, 'x'), platform::kLoggedPayloadBytes,
         std::string(1024, 'x')},
        {"over the default limit", std::string(1025, 'x'), platform::kLoggedPayloadBytes,
         std::string(1024, 'x') + "\u2026 (1025 bytes)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::payloadExcerpt(c.payload, c.limit), c.expected) << c.name;
    }
}

// Whoever logs a whole payload, the line holds a bounded excerpt and the payload's length; an
// error description (a parser's, which repeats its input) is cut like a payload.
TEST(Log, LongMessagesAndDescriptionsAreCut) {
    LogFile file;
    const std::string huge(2'000'000, 'j');
    ORVANE_LOG_ERROR(huge);
    ORVANE_LOG_ERROR(std::string(platform::kLoggedMessageBytes, 'k'));
    ORVANE_LOG_ERROR(platform::formatErrorMessage("fail to encode request",
                                                  "syntax error; last read: '" + huge + "'"));
    platform::shutdownLogging();
    EXPECT_EQ(logMessages(),
              (std::vector<std::string>{
                  std::string(platform::kLoggedMessageBytes, 'j') + "\u2026 (2000000 bytes)",
                  std::string(platform::kLoggedMessageBytes, 'k'),
                  "fail to encode request: syntax error; last read: '" + std::string(998, 'j') +
                      "\u2026 (2000027 bytes)",
              }));
    EXPECT_EQ(platform::formatErrorMessage("fail", std::runtime_error("why")), "fail: why");
    EXPECT_EQ(platform::formatErrorMessage("fail to decode response", "bad key"),
              "fail to decode response: bad key");
}

// The file stays within a few times its size limit: when a line would take it past the limit it
// moves to "orvane.1.log", the older ones up, the oldest beyond the count is dropped.
TEST(Log, TheFileRotatesAtItsSizeLimit) {
    // Each line is 54 bytes: date and time (24), "ERROR Origin.f:1 - " (19), the message (10) and
    // the line feed.
    const std::string message = "abcdefghij";
    const std::size_t lineBytes = 24 + 19 + message.size() + 1;
    const auto folder = platform::logFilePath().parent_path();
    const auto rotated = [&](int index) {
        return folder / ("orvane." + std::to_string(index) + ".log");
    };
    struct Case {
        const char* name;
        std::size_t lines;
        std::vector<std::size_t> linesPerFile;  // orvane.log, orvane.1.log, ...
    };
    const std::vector<Case> cases{
        {"up to the limit", 4, {4}},
        {"one line over", 5, {1, 4}},
        {"many times over, two kept", 40, {4, 4, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            LogFile file({.maximumFileBytes = 4 * lineBytes, .rotatedFiles = 2});
            for (std::size_t i = 0; i < c.lines; ++i) {
                platform::log(platform::LogLevel::Error,
                              {"Origin", "f", static_cast<int>(1 + i % 9)}, message);
            }
        }
        std::vector<std::size_t> counts{linesOf(platform::logFilePath()).size()};
        for (int index = 1; std::filesystem::exists(rotated(index)); ++index) {
            counts.push_back(linesOf(rotated(index)).size());
            EXPECT_LE(std::filesystem::file_size(rotated(index)), 4 * lineBytes);
            EXPECT_EQ(permissions(rotated(index)), 0600u);
        }
        EXPECT_EQ(counts, c.linesPerFile);
    }
    LogFile::removeFiles();
}

// A page that sends thousands of refused messages gets a bounded number of lines: per origin
// only the first ones in each window, then the count of those left out.
TEST(Log, LinesOfOneOriginAreLimitedPerWindow) {
    auto now = std::chrono::steady_clock::time_point();
    LogFile file;
    platform::setLogClock([&now] { return now; });
    const platform::LogOrigin refused{"Native", "dispatch(_:message:id:)", 70};
    const platform::LogOrigin other{"Native", "dispatch(_:message:id:)", 71};
    for (int i = 0; i < platform::kLinesPerOrigin + 25; ++i) {
        platform::log(platform::LogLevel::Error, refused, "refuse " + std::to_string(i));
    }
    platform::log(platform::LogLevel::Error, other, "another origin");
    now += platform::kLogWindow - std::chrono::seconds(1);
    platform::log(platform::LogLevel::Error, refused, "still in the window");
    now += std::chrono::seconds(1);
    platform::log(platform::LogLevel::Error, refused, "the next window");
    platform::shutdownLogging();

    std::vector<std::string> expected;
    for (int i = 0; i < platform::kLinesPerOrigin; ++i) {
        expected.push_back("refuse " + std::to_string(i));
    }
    expected.push_back("another origin");
    expected.push_back("26 more lines from here were left out");
    expected.push_back("the next window");
    EXPECT_EQ(logMessages(), expected);
}

// Every line left out is counted, and the count comes without waiting for its own origin: once
// the window is over, with the next line from anywhere, and at exit for a window still open (an
// export that leaves its pages out logs one line per page from one place, then maybe nothing
// more). The count stands before the line it came with; one written at exit stands last.
TEST(Log, TheCountOfLinesLeftOutComesAfterTheWindowOrAtExit) {
    using std::chrono::seconds;
    const platform::LogOrigin pages{"PdfRenderWorkers", "render", 649};
    const platform::LogOrigin other{"Settings", "load()", 12};
    const std::string counted = "WARNING PdfRenderWorkers.render:649 - ";
    const std::string otherLine = "ERROR Settings.load():12 - another place";
    struct Case {
        const char* name;
        int lines;  // from one place, all at the start of the window
        // A line from another place this long after the window began; none: no other line.
        std::optional<seconds> otherAfter;
        // What follows the first lines of that place, up to the exit.
        std::vector<std::string> then;
    };
    const std::vector<Case> cases{
        {"as many as are written, then the exit", platform::kLinesPerOrigin, std::nullopt, {}},
        {"one more, then the exit",
         platform::kLinesPerOrigin + 1,
         std::nullopt,
         {counted + "1 more lines from here were left out"}},
        {"sixty, then the exit",
         60,
         std::nullopt,
         {counted + "10 more lines from here were left out"}},
        {"sixty, then another place within the window",
         60,
         seconds(59),
         {otherLine, counted + "10 more lines from here were left out"}},
        {"sixty, then another place as the window ends",
         60,
         seconds(60),
         {counted + "10 more lines from here were left out", otherLine}},
        {"sixty, then another place a minute later",
         60,
         seconds(119),
         {counted + "10 more lines from here were left out", otherLine}},
        {"as many as are written, then another place after the window",
         platform::kLinesPerOrigin,
         seconds(61),
         {otherLine}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto now = std::chrono::steady_clock::time_point();
        {
            LogFile file;
            platform::setLogClock([&now] { return now; });
            for (int i = 0; i < c.lines; ++i) {
                platform::log(platform::LogLevel::Warning, pages,
                              "page " + std::to_string(i + 1) + " left out");
            }
            if (c.otherAfter) {
                now += *c.otherAfter;
                platform::log(platform::LogLevel::Error, other, "another place");
            }
        }
        std::vector<std::string> lines;
        for (const auto& line : logLines()) {
            // Without the date and the time.
            lines.push_back(line.substr(line.find(' ', line.find(' ') + 1) + 1));
        }
        const auto written = static_cast<std::size_t>(std::min(c.lines, platform::kLinesPerOrigin));
        ASSERT_GE(lines.size(), written);
        for (std::size_t i = 0; i < written; ++i) {
            EXPECT_EQ(lines[i], counted + "page " + std::to_string(i + 1) + " left out");
        }
        EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(written),
                                           lines.end()),
                  c.then);
    }
}

// Lines from before the log is set up (the settings are read before it is) reach the
// destinations added afterwards, the first ones with their own time.
TEST(Log, LinesFromBeforeTheSetUpReachTheLaterDestinations) {
    struct Case {
        const char* name;
        std::size_t early;
        std::size_t kept;
        bool leftOutLine;
    };
    const std::vector<Case> cases{
        {"as many as are kept", platform::kEarlyLines, platform::kEarlyLines, false},
        {"one more", platform::kEarlyLines + 1, platform::kEarlyLines, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::shutdownLogging();
        LogFile::removeFiles();
        for (std::size_t i = 0; i < c.early; ++i) {
            platform::log(platform::LogLevel::Error, {"Settings", "load()", static_cast<int>(i)},
                          "early " + std::to_string(i));
        }
        platform::addFileLogTarget();
        ORVANE_LOG_ERROR("after the set-up");
        platform::shutdownLogging();
        const auto messages = logMessages();
        ASSERT_EQ(messages.size(), c.kept + (c.leftOutLine ? 1 : 0) + 1);
        for (std::size_t i = 0; i < c.kept; ++i) {
            EXPECT_EQ(messages[i], "early " + std::to_string(i));
        }
        if (c.leftOutLine) {
            EXPECT_EQ(messages[c.kept],
                      "1 more lines from before the log was set up were left out");
        }
        EXPECT_EQ(messages.back(), "after the set-up");
    }
    // Lines written while a destination exists are not kept for later ones.
    platform::shutdownLogging();
    LogFile::removeFiles();
    platform::addConsoleLogTarget();
    ORVANE_LOG_ERROR("console only");
    platform::addFileLogTarget();
    platform::shutdownLogging();
    EXPECT_TRUE(logLines().empty());
}

// A line for the user (logAndTell) is a plain sentence on the console, in its place among the
// others, and a log line like any other in the file; also when it is written before the set-up.
TEST(Log, ALineForTheUserIsAPlainSentenceOnTheConsole) {
    for (const bool early : {false, true}) {
        SCOPED_TRACE(early ? "before the set-up" : "after the set-up");
        platform::shutdownLogging();
        LogFile::removeFiles();
        // The console writes to the standard output: to a file for the test.
        char name[] = "/tmp/orvane-log-console-XXXXXX";
        const int captured = ::mkstemp(name);
        ASSERT_GE(captured, 0);
        std::fflush(stdout);
        const int saved = ::dup(STDOUT_FILENO);
        ::dup2(captured, STDOUT_FILENO);
        if (!early) {
            platform::addConsoleLogTarget();
            platform::addFileLogTarget();
        }
        platform::log(platform::LogLevel::Error, {"Before", "f()", 1}, "a line before");
        platform::logAndTell({"Told", "g()", 2},
                             "the address is refused; the built-in one is used");
        platform::log(platform::LogLevel::Error, {"After", "h()", 3}, "a line after");
        if (early) {
            platform::addConsoleLogTarget();
            platform::addFileLogTarget();
        }
        platform::shutdownLogging();
        std::fflush(stdout);
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
        ::close(captured);
        std::ifstream file(name);
        std::vector<std::string> console;
        for (std::string line; std::getline(file, line);) {
            console.push_back(line);
        }
        ::unlink(name);
        ASSERT_EQ(console.size(), 3u);
        EXPECT_TRUE(std::regex_search(console[0],
                                      std::regex(R"(^\d{4}-.* Before\.f\(\):1 - a line before)")))
            << console[0];
        EXPECT_EQ(console[1], "orvane: the address is refused; the built-in one is used");
        EXPECT_TRUE(
            std::regex_search(console[2], std::regex(R"(^\d{4}-.* After\.h\(\):3 - a line after)")))
            << console[2];
        EXPECT_EQ(logMessages(),
                  (std::vector<std::string>{"a line before",
                                            "the address is refused; the built-in one is used",
                                            "a line after"}));
        const auto lines = logLines();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_NE(lines[1].find(" ERROR Told.g():2 - the address"), std::string::npos) << lines[1];
    }
}

}  // namespace
