/*
 * Sorts a page's navigation URLs into three outcomes: message URLs are refused but carry their
 * decoded "message" query value, a fixed set of schemes is allowed, and every other scheme is
 * refused. isWebAddress is a separate, stricter test that accepts only valid http or https URLs
 * with a host.
 */
#include "bridge/NavigationPolicy.h"

#include <QStringList>

namespace orvane::navigation {

namespace {
bool isWebScheme(const QString& scheme) {
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}
}  // namespace

bool isMessageUrl(const QUrl& url) {
    const QString scheme = url.scheme();
    return !scheme.isEmpty() && !isWebScheme(scheme) && url.host() == QLatin1String("message") &&
           url.path() == QLatin1String("/send");
}

std::optional<std::string> messageOf(const QUrl& url) {
    if (!url.hasQuery()) {
        return std::nullopt;
    }
    // Items without "=" have no value and are skipped; the first value of a name counts.
    const QStringList items = url.query(QUrl::FullyEncoded).split(QLatin1Char('&'));
    for (const QString& item : items) {
        const auto equals = item.indexOf(QLatin1Char('='));
        if (equals < 0) {
            continue;
        }
        const QString name = QUrl::fromPercentEncoding(item.left(equals).toUtf8());
        if (name == QLatin1String("message")) {
            return QUrl::fromPercentEncoding(item.mid(equals + 1).toUtf8()).toStdString();
        }
    }
    return std::nullopt;
}

Decision decide(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    // An empty URL or one without a scheme gets the default Decision: allowed, with no message.
    if (url.isEmpty() || scheme.isEmpty()) {
        return {};
    }
    if (isMessageUrl(url)) {
        // The message URL is refused even when messageOf finds no value.
        return Decision{false, messageOf(url)};
    }
    // The scheme was lowercased above, so "HTTPS" matches here.
    static const QStringList allowed{"http", "https", "about", "data", "blob"};
    return Decision{allowed.contains(scheme), std::nullopt};
}

bool isWebAddress(const QUrl& url) {
    return url.isValid() && isWebScheme(url.scheme().toLower()) && !url.host().isEmpty();
}

QUrl blankPage() {
    return QUrl(QStringLiteral("about:blank"));
}

}  // namespace orvane::navigation
