/*
 * Parses an externally opened URL by hand without resolving it: it checks the scheme, requires
 * "//", drops the fragment, splits off the query, then compares the percent-decoded host and path
 * before scanning the query items in order for the first one named "message". Each comparison
 * works on decoded text, so an encoded host, path or item name still matches.
 */
#include "app/MessageUrl.h"

#include <cctype>

#include <QByteArray>

namespace orvane {

namespace {

// Only %XX escapes are decoded; a '+' stays a plus rather than becoming a space.
std::string percentDecoded(std::string_view text) {
    return QByteArray::fromPercentEncoding(
               QByteArray(text.data(), static_cast<qsizetype>(text.size())))
        .toStdString();
}

// An empty scheme fails, so a text starting with ':' is rejected.
bool isScheme(std::string_view text) {
    if (text.empty() || std::isalpha(static_cast<unsigned char>(text.front())) == 0) {
        return false;
    }
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

// The host of an authority: without the user information and the port.
std::string_view hostOf(std::string_view authority) {
    // rfind takes the last '@', so "a@b@message" yields the host "message".
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    // A bracketed literal keeps its brackets, so colons inside it are not read as a port; an
    // unclosed '[' returns the rest unchanged.
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        return close == std::string_view::npos ? authority : authority.substr(0, close + 1);
    }
    return authority.substr(0, authority.find(':'));
}

}  // namespace

std::optional<std::string> messageOfOpenedUrl(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || !isScheme(text.substr(0, colon))) {
        return std::nullopt;
    }
    auto rest = text.substr(colon + 1);
    if (!rest.starts_with("//")) {
        return std::nullopt;
    }
    rest.remove_prefix(2);
    // The fragment is cut before the query is looked for, so a '?' inside the fragment never
    // starts a query.
    if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
        rest = rest.substr(0, hash);
    }
    std::optional<std::string_view> query;
    if (const auto question = rest.find('?'); question != std::string_view::npos) {
        query = rest.substr(question + 1);
        rest = rest.substr(0, question);
    }
    const auto slash = rest.find('/');
    const auto authority = rest.substr(0, slash);
    const auto path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    if (percentDecoded(hostOf(authority)) != "message" || percentDecoded(path) != "/send" ||
        !query) {
        return std::nullopt;
    }

    std::string_view items = *query;
    while (true) {
        const auto amp = items.find('&');
        const auto item = items.substr(0, amp);
        const auto equals = item.find('=');
        // A matching item without '=' ends the search with none rather than looking further.
        if (percentDecoded(item.substr(0, equals)) == "message") {
            if (equals == std::string_view::npos) {
                return std::nullopt;
            }
            // Only the first match counts: "message=a&message=b" gives "a", and "message=" gives
            // an empty string, not none.
            return percentDecoded(item.substr(equals + 1));
        }
        if (amp == std::string_view::npos) {
            return std::nullopt;
        }
        items.remove_prefix(amp + 1);
    }
}

}  // namespace orvane
