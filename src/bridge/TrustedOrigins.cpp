#include "bridge/TrustedOrigins.h"

#include "platform/Loopback.h"

namespace orvane {

void TrustedOrigins::setServiceAddress(const QUrl& address) {
    m_serviceIsLoopback = isLoopbackHost(address.host());
}

bool TrustedOrigins::trust(const QUrl& url) {
    if (!canTrust(url)) {
        return false;
    }
    m_origins.insert(originOf(url));
    return true;
}

bool TrustedOrigins::isTrusted(const QUrl& url) const {
    return canTrust(url) && m_origins.count(originOf(url)) > 0;
}

void TrustedOrigins::clear() {
    m_origins.clear();
}

QString TrustedOrigins::originOf(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    const QString host = url.host().toLower();
    if (scheme.isEmpty() || host.isEmpty()) {
        return {};
    }
    const int defaultPort = scheme == QLatin1String("https")  ? 443
                            : scheme == QLatin1String("http") ? 80
                                                              : -1;
    return scheme + QLatin1String("://") + host + QLatin1Char(':') +
           QString::number(url.port(defaultPort));
}

bool TrustedOrigins::isLoopbackHost(const QString& host) {
    return platform::isLoopbackHost(host.toStdString());
}

bool TrustedOrigins::canTrust(const QUrl& url) const {
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) {
        return true;
    }
    return scheme == QLatin1String("http") && m_serviceIsLoopback && isLoopbackHost(url.host());
}

}  // namespace orvane
