#pragma once

#include <QString>

namespace orvane::script {

// Whether the text is surely one script expression that stays inside the parentheses put around
// it: its brackets pair up, its strings end, and it holds nothing that could read differently to
// the engine than to this check (comments, regular expressions, template strings, escapes outside
// strings, text that is not ASCII outside strings). Inside parentheses an expression declares
// nothing in the script around it, whatever function or class it holds. Texts it cannot prove
// are refused, however harmless.
bool isOneExpression(const QString& text);

// The text as a JavaScript string literal in single quotes, in ASCII alone: every unit that is
// not printable ASCII, a quote or a backslash is written as a \u escape.
QString quoted(const QString& text);

}  // namespace orvane::script
