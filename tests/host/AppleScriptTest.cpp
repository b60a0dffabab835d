/*
 * Tests the AppleScript runner against a test platform that records each compiled and executed
 * script and answers with queued values or errors. Every run compiles first, then passes guards on
 * the chosen host and on whether each application the script addresses is installed. A blocked
 * script yields an empty text answer rather than an error, while compile and execute failures come
 * back as errors. The list and string readers each perform one run, and the parser that finds
 * addressed applications skips comments and string literals.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "host/AppleScript.h"
#include "host/HostResultRecords.h"
#include "host/ScriptAnswer.h"
#include "platform/Log.h"
#include "support/LogCapture.h"
#include "support/TestPlatform.h"

namespace orvane {
namespace {

using Value = platform::ScriptValue;

// Each of these two scripts addresses exactly one host, so the installation guard sees one target.
const std::string kPowerPointScript =
    "tell application \"Microsoft PowerPoint\"\n    return name of active presentation\nend tell";
const std::string kKeynoteScript =
    "tell application \"Keynote\"\n    return name of front document\nend tell";
// Addresses PowerPoint; mentions Keynote only inside a file name.
const std::string kPowerPointNamingKeynote =
    "tell application \"Microsoft PowerPoint\"\n    open POSIX file \"/Users/a/Keynote "
    "notes.pptx\"\n"
    "end tell";

// Each case builds a fresh platform. A run needs a known host chosen by its exact raw value, and
// every application the script addresses must be installed. The chosen host need not match the
// addressed one, as the keynote-chosen PowerPoint case shows. A blocked script answers empty text,
// and compiling happens once in every case, blocked or not.
TEST(AppleScriptRunner, GuardsInOrder) {
    struct Case {
        const char* name;
        std::optional<std::string> chosen;
        bool powerPointInstalled;
        bool keynoteInstalled;
        std::string source;
        bool runs;
    };
    const std::vector<Case> cases{
        {"no host chosen", std::nullopt, true, true, kPowerPointScript, false},
        {"none chosen", "none", true, true, kPowerPointScript, false},
        {"unknown text chosen", "PowerPoint", true, true, kPowerPointScript, false},
        {"Keynote script without Keynote", "keynote", true, false, kKeynoteScript, false},
        {"Keynote script with Keynote", "keynote", false, true, kKeynoteScript, true},
        {"PowerPoint missing", "powerPoint", false, true, kPowerPointScript, false},
        {"PowerPoint script while keynote chosen", "keynote", true, false, kPowerPointScript, true},
        {"PowerPoint script naming a Keynote file", "powerPoint", true, false,
         kPowerPointNamingKeynote, true},
        {"host names only in comments", "powerPoint", false, false,
         "-- tell application \"Keynote\"\n(* application \"Microsoft PowerPoint\" *)\nreturn 1",
         true},
        {"script for both needs both", "powerPoint", true, false,
         kPowerPointScript + "\n" + kKeynoteScript, false},
    };
    for (const auto& c : cases) {
        test::TestPlatform platform;
        if (c.chosen) {
            platform.chooseHost(*c.chosen);
        }
        if (c.powerPointInstalled) {
            platform.installPowerPoint();
        }
        if (c.keynoteInstalled) {
            platform.installKeynote();
        }
        // One queued answer; a blocked case never consumes it and gets empty text instead.
        platform.scripts.answer(Value::text("ran"));

        const auto result = AppleScript::executeToNSAppleEventDescriptor(c.source);
        ASSERT_TRUE(result) << c.name;
        ASSERT_TRUE(result.value()) << c.name;
        EXPECT_EQ(*result.value(), Value::text(c.runs ? "ran" : "")) << c.name;
        EXPECT_EQ(platform.scripts.executed().size(), c.runs ? 1u : 0u) << c.name;
        EXPECT_EQ(platform.scripts.compiled().size(), 1u) << c.name;
    }
}

// A compile failure is reported even though no host is chosen, so compiling precedes the host and
// installation guards.
TEST(AppleScriptRunner, CompileComesBeforeEveryGuard) {
    test::TestPlatform platform;  // no host chosen, nothing installed
    platform.scripts.failCompiling(true);
    const auto result = AppleScript::executeToNSAppleEventDescriptor(kPowerPointScript);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), AppleScriptError::compile);
    EXPECT_TRUE(platform.scripts.executed().empty());
}

TEST(AppleScriptRunner, ExecuteErrorLogsOneLineAndFails) {
    test::TestPlatform platform;
    platform.chooseHost("powerPoint");
    platform.installPowerPoint();
    test::LogCapture log;

    // The error dictionary's entries are logged as key: value pairs joined by a comma and a space,
    // in the order given.
    platform.scripts.answerError({{"NSAppleScriptErrorMessage", "Can’t get shape 1."},
                                  {"NSAppleScriptErrorNumber", "-1728"}});
    const auto result = AppleScript::executeToNSAppleEventDescriptor(kPowerPointScript);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), AppleScriptError::execute);

    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string tail =
        "ERROR Extension+AppleScript.executeToNSAppleEventDescriptor(source:):";
    // The line starts with the log level and the runner's source location and ends with the joined
    // error entries.
    EXPECT_EQ(lines[0].substr(0, tail.size()), tail);
    const std::string message =
        " - fail to run applescript: NSAppleScriptErrorMessage: Can’t get shape 1., "
        "NSAppleScriptErrorNumber: -1728";
    EXPECT_EQ(lines[0].substr(lines[0].size() - message.size()), message);
}

// A script's answer that does not decode may hold a whole presentation's text: its line shows an
// excerpt and the answer's length.
TEST(AppleScriptRunner, AnUndecodableAnswerIsLoggedAsAnExcerpt) {
    test::LogCapture log;
    // 8 characters of prefix plus 100000 letters make 100008 bytes; the quote and brace are never
    // closed, so the answer cannot decode.
    const std::string answer = R"({"id": ")" + std::string(100'000, 's');
    EXPECT_FALSE(decodeAnswer<SlideResult>(answer));

    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    // The excerpt keeps 8 + 1016 = 1024 characters, then an ellipsis and the full byte count.
    const std::string expected = R"( - Optional("{"id": ")" + std::string(1016, 's') +
                                 "\u2026 (100008 bytes)\") fail to encode request: ";
    EXPECT_NE(lines[0].find(expected), std::string::npos) << lines[0].substr(0, 200);
}

TEST(AppleScriptRunner, ErrorKeysAndRawValues) {
    EXPECT_EQ(fromRawValue<AppleScriptError>("compile"), AppleScriptError::compile);
    EXPECT_EQ(fromRawValue<AppleScriptError>("execute"), AppleScriptError::execute);
    // Raw values are case-sensitive: only the lower-case spelling parses.
    EXPECT_FALSE(fromRawValue<AppleScriptError>("Execute"));
    EXPECT_EQ(displayKey("AppleScriptError", AppleScriptError::execute),
              "AppleScriptError.Execute");
    EXPECT_FALSE(localizedDescription(AppleScriptError::compile).empty());
}

TEST(AppleScriptRunner, ListReaders) {
    const auto numbers = Value::list({Value::integer(1), Value::real(2.5), Value::text("3")});
    struct Case {
        const char* name;
        std::optional<Value> answer;  // none: the run fails
        std::optional<std::vector<double>> doubles;
        std::optional<std::vector<std::int32_t>> ints;
        std::optional<std::vector<std::string>> texts;
    };
    const std::vector<Case> cases{
        {"mixed list", numbers, std::vector<double>{1, 2.5, 3}, std::vector<std::int32_t>{1, 3, 3},
         std::vector<std::string>{"1", "2.5", "3"}},
        {"short list stays short", Value::list({Value::real(4), Value::real(5), Value::real(6)}),
         std::vector<double>{4, 5, 6}, std::vector<std::int32_t>{4, 5, 6},
         std::vector<std::string>{"4.0", "5.0", "6.0"}},
        {"empty list", Value::list({}), std::vector<double>{}, std::vector<std::int32_t>{},
         std::vector<std::string>{}},
        {"items without text are skipped",
         Value::list({Value::text("a"), Value::missing(), Value::list({}), Value::text("b")}),
         std::vector<double>{0, 0, 0, 0}, std::vector<std::int32_t>{0, 0, 0, 0},
         std::vector<std::string>{"a", "b"}},
        {"single value reads as one item", Value::text("x"), std::vector<double>{0},
         std::vector<std::int32_t>{0}, std::vector<std::string>{"x"}},
        {"record is not a list", Value::record({{"a", Value::integer(1)}}), std::nullopt,
         std::nullopt, std::nullopt},
        {"failed run", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        test::TestPlatform platform;
        platform.chooseHost("powerPoint");
        platform.installPowerPoint();
        // Three answers are queued, one for each reader below, since each reader runs the script
        // once.
        for (int i = 0; i < 3; ++i) {
            if (c.answer) {
                platform.scripts.answer(*c.answer);
            } else {
                platform.scripts.answerError({{"NSAppleScriptErrorNumber", "-1"}});
            }
        }
        EXPECT_EQ(AppleScript::executeToDoubleArray(kPowerPointScript), c.doubles) << c.name;
        EXPECT_EQ(AppleScript::executeToInt32Array(kPowerPointScript), c.ints) << c.name;
        EXPECT_EQ(AppleScript::executeToStringArray(kPowerPointScript), c.texts) << c.name;
    }
}

// A script blocked by the guards still yields an empty array or empty string, while a compile
// failure gives nullopt, so callers can tell the two apart.
TEST(AppleScriptRunner, ReadersOfAScriptThatDidNotRun) {
    test::TestPlatform platform;  // no host chosen
    EXPECT_EQ(AppleScript::executeToDoubleArray(kPowerPointScript), std::vector<double>{});
    EXPECT_EQ(AppleScript::executeToString(kPowerPointScript), "");
    platform.scripts.failCompiling(true);
    EXPECT_EQ(AppleScript::executeToDoubleArray(kPowerPointScript), std::nullopt);
}

TEST(AppleScriptRunner, RandomPrefixesAreSixLowerCaseLettersAndSeeded) {
    std::string first;
    {
        // The platform is seeded with 5; a second platform with the same seed must reproduce the
        // first prefix.
        test::TestPlatform platform(5);
        first = AppleScript::randomPrefix();
        for (int i = 0; i < 200; ++i) {
            const auto prefix = AppleScript::randomPrefix();
            ASSERT_EQ(prefix.size(), 6u);
            for (char c : prefix) {
                ASSERT_TRUE(c >= 'a' && c <= 'z') << prefix;
            }
        }
    }
    test::TestPlatform again(5);
    EXPECT_EQ(AppleScript::randomPrefix(), first);
    // With x as the only letter offered, the result is xxx.
    EXPECT_EQ(AppleScript::randomLetters(0, 3, "x"), "xxx");
}

// Applications are found from tell blocks, the short app form and plain application references, in
// source order. Names inside string literals, -- and # comments or nested block comments are
// ignored, as are words that merely end in app.
TEST(AppleScriptRunner, AddressedApplications) {
    struct Case {
        const char* name;
        std::string source;
        std::vector<std::string> targets;
    };
    const std::vector<Case> cases{
        {"tell block", kPowerPointScript, {"Microsoft PowerPoint"}},
        {"short form and reference",
         "tell app \"Keynote\" to activate\nset x to application \"Finder\"",
         {"Keynote", "Finder"}},
        {"name inside a literal", "set f to \"tell application \\\"Keynote\\\"\"", {}},
        {"line and hash comments", "-- application \"Keynote\"\n# app \"Keynote\"\nreturn 1", {}},
        {"nested block comment",
         "(* outer (* inner *) application \"Keynote\" *) tell application \"Microsoft "
         "PowerPoint\"",
         {"Microsoft PowerPoint"}},
        {"word that only ends in app", "set myapp to 1\nset wrapp \"x\"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppleScript::addressedApplications(c.source), c.targets) << c.name;
    }
}

}  // namespace
}  // namespace orvane
