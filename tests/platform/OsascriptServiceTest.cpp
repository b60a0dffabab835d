/*
 * Tests the osascript bridge from three sides. parseScriptResult turns the text osascript prints
 * into a ScriptValue tree, and parseScriptError splits an error line into a message, number and
 * range. OsascriptService is checked by pointing it at FakeOsascript, a shell script in a
 * temporary folder. The script refuses any arguments but "-s s -", saves its standard input next
 * to itself as "received", and then runs the body it was given.
 */
#include <fstream>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/ScriptService.h"

namespace platform = orvane::platform;
using platform::ScriptValue;

namespace {

// Each case pairs printed output with the value it must parse to. Quoted text may hold escapes,
// literal line breaks, braces and commas without ending early. Record keys may be bare or set
// between bars. An unknown construct such as a date is kept as its source text.
TEST(ScriptResultParser, ReadsEveryKindOfValue) {
    using V = ScriptValue;
    struct Case {
        const char* name;
        std::string output;
        V expected;
    };
    const std::vector<Case> cases{
        {"text", "\"hello\"\n", V::text("hello")},
        {"escaped quote and backslash", R"("say \"hi\" C:\\x")", V::text(R"(say "hi" C:\x)")},
        {"escaped line break and tab", R"("a\nb\tc")", V::text("a\nb\tc")},
        {"literal line break", "\"a\nb\"\n", V::text("a\nb")},
        {"integer", "-42", V::integer(-42)},
        {"real", "120.0", V::real(120.0)},
        {"real with exponent", "1.0E+20", V::real(1.0e20)},
        {"booleans", "{true, false}", V::list({V::boolean(true), V::boolean(false)})},
        {"missing value", "missing value", V::missing()},
        {"empty list", "{}", V::list({})},
        {"nested lists", R"({1, {2.5, "x"}, {}})",
         V::list({V::integer(1), V::list({V::real(2.5), V::text("x")}), V::list({})})},
        {"record", R"({name:"a", |odd key|:{1, 2}, size:missing value})",
         V::record({{"name", V::text("a")},
                    {"odd key", V::list({V::integer(1), V::integer(2)})},
                    {"size", V::missing()}})},
        {"text holding braces and commas", R"({"a, b}", "{c"})",
         V::list({V::text("a, b}"), V::text("{c")})},
        {"unknown kept as source", R"({date "Monday", 3})",
         V::list({V::text(R"(date "Monday")"), V::integer(3)})},
    };
    for (const auto& c : cases) {
        const auto value = platform::parseScriptResult(c.output);
        ASSERT_TRUE(value) << c.name;
        EXPECT_EQ(*value, c.expected) << c.name << ": " << value->description();
    }
    // Output that is empty, or only a line break, gives no value at all.
    EXPECT_FALSE(platform::parseScriptResult(""));
    EXPECT_FALSE(platform::parseScriptResult("\n"));
}

// Unbalanced braces, an open quote, a dangling record key or 100000 nested open braces must still
// give some value rather than failing. The deep case checks that nesting depth does not overrun
// the parser.
TEST(ScriptResultParser, SurvivesBrokenAndDeepInput) {
    for (const std::string& output :
         {std::string("{1, 2"), std::string("\"open"), std::string("{a:"), std::string("}}}"),
          std::string(100000, '{'), std::string("{|x") }) {
        EXPECT_TRUE(platform::parseScriptResult(output).has_value()) << output.substr(0, 20);
    }
}

TEST(ScriptErrorParser, ReadsMessageNumberAndRange) {
    // The "-:31:47:" prefix becomes the range {31, 47}. The message is the text after "execution
    // error: ", and the number is taken from the closing parentheses.
    const auto info = platform::parseScriptError(
        "-:31:47: execution error: Microsoft PowerPoint got an error: Can’t get shape 1. (-1728)\n");
    const platform::ScriptErrorInfo expected{
        {"NSAppleScriptErrorMessage", "Microsoft PowerPoint got an error: Can’t get shape 1."},
        {"NSAppleScriptErrorNumber", "-1728"},
        {"NSAppleScriptErrorRange", "{31, 47}"}};
    EXPECT_EQ(info, expected);

    // A line without the usual shape is kept whole as the message, with -2700 as its number and no
    // range entry.
    const platform::ScriptErrorInfo plain{{"NSAppleScriptErrorMessage", "something odd"},
                                          {"NSAppleScriptErrorNumber", "-2700"}};
    EXPECT_EQ(platform::parseScriptError("something odd"), plain);
}

// A stand-in for osascript: a shell script that checks its arguments and answers as told.
class FakeOsascript {
public:
    // The script is written into the temporary folder and made executable by its owner, or the
    // service could not start it. Because it compares its first three arguments joined by spaces,
    // any other way of calling it exits 9.
    explicit FakeOsascript(const std::string& body) {
        m_path = m_folder.path().toStdString() + "/osascript";
        std::ofstream(m_path) << "#!/bin/sh\n"
                                 "[ \"$1 $2 $3\" = \"-s s -\" ] || { echo 'bad arguments' >&2; exit 9; }\n"
                                 "cat > \"$(dirname \"$0\")/received\"\n"
                              << body << "\n";
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all);
    }
    const std::string& path() const { return m_path; }
    // Reads back the whole source the script got on its standard input. If the script never ran,
    // the file is missing and this gives an empty string.
    std::string received() const {
        std::ifstream file(m_folder.path().toStdString() + "/received");
        return std::string((std::istreambuf_iterator<char>(file)), {});
    }

private:
    // The folder and both files in it are deleted when the fake goes away.
    QTemporaryDir m_folder;
    std::string m_path;
};

// The source must reach the program on its standard input exactly as given, with nothing added.
// The printed result is then parsed into the outcome.
TEST(OsascriptService, PipesTheSourceAndReadsTheResult) {
    FakeOsascript program(R"(printf '{1, "two"}\n')");
    platform::OsascriptService service(program.path());
    const auto compiled = service.compile("return {1, \"two\"}");
    ASSERT_TRUE(compiled);
    const auto outcome = service.execute(*compiled);
    EXPECT_FALSE(outcome.error);
    ASSERT_TRUE(outcome.result);
    EXPECT_EQ(*outcome.result, ScriptValue::list({ScriptValue::integer(1), ScriptValue::text("two")}));
    EXPECT_EQ(program.received(), "return {1, \"two\"}");
}

// A nonzero exit with an error line on standard error gives no result. Instead it gives an error
// dictionary whose first entry is the message and second the number.
TEST(OsascriptService, FailedRunGivesTheErrorDictionary) {
    FakeOsascript program("echo '-:0:5: execution error: boom (-2753)' >&2; exit 1");
    platform::OsascriptService service(program.path());
    // execute also takes a script value built in place, without going through compile.
    const auto outcome = service.execute({"error \"boom\""});
    EXPECT_FALSE(outcome.result);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->at(0).second, "boom");
    EXPECT_EQ(outcome.error->at(1).second, "-2753");
}

// A path with no program behind it gives an error saying it is not available, and canRun is false.
// Any executable at the path makes canRun true, even one that only exits.
TEST(OsascriptService, MissingProgramReportsThatItCannotRun) {
    platform::OsascriptService service("/nonexistent/osascript");
    const auto outcome = service.execute({"return 1"});
    ASSERT_TRUE(outcome.error);
    EXPECT_NE(outcome.error->at(0).second.find("not available"), std::string::npos);
    EXPECT_FALSE(service.canRun());
    FakeOsascript present("exit 0");
    EXPECT_TRUE(platform::OsascriptService(present.path()).canRun());
}

}  // namespace
