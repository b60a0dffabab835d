#include "bridge/BrowserWindowCommandConfig.h"

namespace orvane {

namespace {
bool isIdentifierStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}
bool isIdentifierPart(char c) {
    return isIdentifierStart(c) || (c >= '0' && c <= '9');
}
}  // namespace

bool BrowserWindowCommandConfig::callsAFunction() const {
    if (!callback) {
        return true;
    }
    // Every part between the points is an identifier: none is empty, none starts with a digit.
    bool atPartStart = true;
    for (const char c : *callback) {
        if (c == '.' && !atPartStart) {
            atPartStart = true;
        } else if (atPartStart ? isIdentifierStart(c) : isIdentifierPart(c)) {
            atPartStart = false;
        } else {
            return false;
        }
    }
    return !atPartStart;
}

}  // namespace orvane
