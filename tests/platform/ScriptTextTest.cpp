/*
 * Tests the helpers that put text and numbers into AppleScript source. appleScriptString wraps
 * text in double quotes, escaping only quote and backslash. appleScriptStringContent gives back
 * the text of a source that is exactly one such literal. numberText writes integers plainly and
 * reals always with a fractional part.
 */
#include <gtest/gtest.h>

#include "platform/ScriptText.h"

using orvane::platform::appleScriptString;
using orvane::platform::appleScriptStringContent;
using orvane::platform::numberText;

// Escaping every quote keeps injected script text inside the literal. Line breaks and non-ASCII
// characters pass through unchanged.
TEST(ScriptText, StringLiteral_EscapesQuoteAndBackslashOnly) {
    struct Case {
        const char* name;
        std::string input;
        std::string literal;
    };
    const std::vector<Case> cases{
        {"plain", "Slide 1", R"("Slide 1")"},
        {"empty", "", R"("")"},
        {"quote", R"(a"b)", R"("a\"b")"},
        {"backslash", R"(C:\x)", R"("C:\\x")"},
        {"quote that would end the literal", R"(x" & (do shell script "rm") & ")",
         R"("x\" & (do shell script \"rm\") & \"")"},
        {"line break stays inside", "a\nb", "\"a\nb\""},
        {"non-ASCII", "Präsentation ≤", "\"Präsentation ≤\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(appleScriptString(c.input), c.literal) << c.name;
    }
}

// Only a source that is one whole literal gives text. Anything before or after it, a quote ending
// it early, an escaped closing quote or an unknown escape such as \q gives nullopt.
TEST(ScriptText, StringContent_OnlyOfExactlyOneLiteral) {
    struct Case {
        const char* name;
        std::string source;
        std::optional<std::string> content;
    };
    const std::vector<Case> cases{
        {"plain", R"("Rectangle 3")", "Rectangle 3"},
        {"empty literal", R"("")", ""},
        {"escaped quotes and backslash", R"("a \"b\" c\\d")", R"(a "b" c\d)"},
        {"line escapes", R"("a\tb\nc\rd")", "a\tb\nc\rd"},
        {"bare text", "Rectangle 3", std::nullopt},
        {"empty", "", std::nullopt},
        {"a lone quote", R"(")", std::nullopt},
        {"unterminated", R"("unterminated)", std::nullopt},
        {"closing quote escaped", R"("a\")", std::nullopt},
        {"quote inside ends it early", R"("x" & (do shell script "id") & ")", std::nullopt},
        {"text after the literal", R"("a" b)", std::nullopt},
        {"text before the literal", R"(b "a")", std::nullopt},
        {"unknown escape", R"("a\qb")", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(appleScriptStringContent(c.source), c.content) << c.name;
    }
    // Reading back what the escaping helper wrote gives the text again.
    for (const std::string text : {"", "a\"b\\c\nd", R"(x" & (do shell script "rm") & ")"}) {
        EXPECT_EQ(appleScriptStringContent(appleScriptString(text)), text);
    }
}

// A whole-valued real still ends in ".0", so AppleScript reads it as a real rather than an
// integer. NaN is written as 0.0.
TEST(ScriptText, Numbers_IntegersPlainRealsAlwaysWithFraction) {
    EXPECT_EQ(numberText(120), "120");
    EXPECT_EQ(numberText(-7), "-7");
    EXPECT_EQ(numberText(std::int64_t{1} << 40), "1099511627776");
    EXPECT_EQ(numberText(120.0), "120.0");
    EXPECT_EQ(numberText(7.2), "7.2");
    EXPECT_EQ(numberText(0.1), "0.1");
    EXPECT_EQ(numberText(-0.5), "-0.5");
    EXPECT_EQ(numberText(0.0), "0.0");
    EXPECT_EQ(numberText(1.0 / 3.0), "0.3333333333333333");
    EXPECT_EQ(numberText(std::numeric_limits<double>::quiet_NaN()), "0.0");
}

// Under a locale whose decimal separator is a comma, a point must still be written. The test is
// skipped if that locale is not installed, and the saved locale is restored afterwards.
TEST(ScriptText, Numbers_IgnoreTheProcessLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "German locale not installed";
    }
    EXPECT_EQ(numberText(7.25), "7.25");
    std::setlocale(LC_NUMERIC, saved.c_str());
}
