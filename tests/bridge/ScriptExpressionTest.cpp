#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QString>

#include "bridge/ScriptExpression.h"

namespace orvane {
namespace {

// What pages send as callbacks stays a call of one expression; any text that could leave the
// parentheses put around it, or that this check cannot read as the engine reads it, is refused.
TEST(ScriptExpression, AcceptsOnlyTextsThatStayOneExpression) {
    struct Case {
        const char* text;
        bool accepted;
    };
    const std::vector<Case> cases{
        {"cb", true},
        {"console.log", true},
        {"app.commands.run", true},
        {"window['x']", true},
        {"window[\"x\"].y", true},
        {"function (answer) { window.got = answer; }", true},
        {"(function (answer) { window.ran = '//}' + document.title + answer.answer; })", true},
        {"answer => { window.got = answer; }", true},
        {"function (a) { var x = a; return x; }", true},
        {"class { static take(a) {} }.take", true},
        {"handlers[0]", true},
        {"a ? b : c", true},
        {"'it\\'s' && cb", true},
        {"\"\\\"\" && cb", true},
        {"'}' && cb", true},
        {"'\u00e9' && cb", true},
        {"f(\n1)", true},
        // Empty, or blank.
        {"", false},
        {" \n\t", false},
        // Out of its braces or parentheses.
        {"} catch (e) {}\nfunction reportHere() {}\ntry { //", false},
        {"0 } throw window.ran = document.title; { //", false},
        {"a) (b", false},
        {"a]", false},
        {"(a", false},
        {"{a)", false},
        // Statements.
        {"let JSON; cb", false},
        {"a;b", false},
        // What reads differently to the engine: comments, regular expressions, templates.
        {"cb // x", false},
        {"cb /* x */", false},
        {"a / b", false},
        {"cb<!--", false},
        {"cb\n--> x", false},
        {"`${x}`", false},
        {"caf\u00e9", false},
        {"a\u2028b", false},
        {"\\u0061", false},
        {"#x", false},
        {"@x", false},
        // Strings that do not end, or end a line.
        {"'abc", false},
        {"'a\\'", false},
        {"'a\nb'", false},
        {"'a\u2028b'", false},
        {"\"a\rb\"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(script::isOneExpression(QString::fromUtf8(c.text)), c.accepted) << c.text;
    }
}

TEST(ScriptExpression, QuotesAnyTextAsAnAsciiStringLiteral) {
    EXPECT_EQ(script::quoted(QStringLiteral("a'b\\c")), QStringLiteral("'a\\u0027b\\u005cc'"));
    EXPECT_EQ(script::quoted(QString::fromUtf8("\n\u2028\u00e9")),
              QStringLiteral("'\\u000a\\u2028\\u00e9'"));
    // A lone surrogate stays what it was.
    EXPECT_EQ(script::quoted(QString(QChar(0xD800))), QStringLiteral("'\\ud800'"));
    EXPECT_EQ(script::quoted(QString()), QStringLiteral("''"));
}

}  // namespace
}  // namespace orvane
