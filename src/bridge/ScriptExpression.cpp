#include "bridge/ScriptExpression.h"

#include <vector>

namespace orvane::script {

namespace {

bool isLineEnd(char16_t c) {
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

// ASCII that means the same to the engine wherever it stands outside a string: names, numbers,
// blanks, and the operators and brackets that need no look-ahead. Left out: "/" (comments and
// regular expressions), "`" (template strings), "\" (escapes in names), "#" and "@".
bool isPlain(char16_t c) {
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) {
        return true;
    }
    switch (c) {
        case u' ':
        case u'\t':
        case u'\n':
        case u'\r':
        case u'_':
        case u'$':
        case u'.':
        case u',':
        case u':':
        case u';':
        case u'?':
        case u'=':
        case u'+':
        case u'-':
        case u'*':
        case u'%':
        case u'!':
        case u'<':
        case u'>':
        case u'&':
        case u'|':
        case u'^':
        case u'~':
        case u'(':
        case u')':
        case u'[':
        case u']':
        case u'{':
        case u'}':
            return true;
        default:
            return false;
    }
}

char16_t closing(char16_t opening) {
    return opening == u'(' ? u')' : opening == u'[' ? u']' : u'}';
}

}  // namespace

bool isOneExpression(const QString& text) {
    const auto* c = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    // A classic script reads these as the start of a comment to the end of the line.
    if (text.contains(QLatin1String("<!--")) || text.contains(QLatin1String("-->"))) {
        return false;
    }
    std::vector<char16_t> open;
    bool any = false;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t here = c[i];
        if (here == u'\'' || here == u'"') {
            // To its closing quote; an escape takes the unit after it, whatever it is.
            for (++i; i < size && c[i] != here; ++i) {
                if (isLineEnd(c[i])) {
                    return false;
                }
                if (c[i] == u'\\') {
                    ++i;
                }
            }
            if (i >= size) {
                return false;
            }
            any = true;
            continue;
        }
        // A semicolon between statements reads otherwise in parentheses.
        if (!isPlain(here) || (here == u';' && open.empty())) {
            return false;
        }
        if (here == u'(' || here == u'[' || here == u'{') {
            open.push_back(here);
        } else if (here == u')' || here == u']' || here == u'}') {
            if (open.empty() || closing(open.back()) != here) {
                return false;
            }
            open.pop_back();
        }
        any = any || (here != u' ' && here != u'\t' && here != u'\n' && here != u'\r');
    }
    return any && open.empty();
}

QString quoted(const QString& text) {
    QString result;
    result.reserve(text.size() + 2);
    result += QLatin1Char('\'');
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit >= 0x20 && unit < 0x7F && unit != u'\'' && unit != u'\\') {
            result += c;
        } else {
            result += QStringLiteral("\\u%1").arg(unsigned(unit), 4, 16, QLatin1Char('0'));
        }
    }
    result += QLatin1Char('\'');
    return result;
}

}  // namespace orvane::script
