#include "bridge/TrustedOrigins.h"

#include "bridge/RegistrableDomain.h"
#include "platform/Loopback.h"

namespace orvane {

void TrustedOrigins::setServiceAddress(AddressSource source) {
    m_serviceAddress = std::move(source);
}

void TrustedOrigins::setServiceAddress(const QUrl& address) {
    setServiceAddress([address] { return address; });
}

bool TrustedOrigins::trust(const QUrl& url) {
    if (!canTrust(url, serviceAddress())) {
        return false;
    }
    m_origins.insert(originOf(url));
    if (isSecure(url)) {
        const QString domain = registrableDomain(url.host());
        if (!domain.isEmpty()) {
            m_domains.insert(domain);
        }
    }
    return true;
}

bool TrustedOrigins::isTrusted(const QUrl& url) const {
    const QUrl service = serviceAddress();
    if (!canTrust(url, service)) {
        return false;
    }
    const QString origin = originOf(url);
    if (origin == originOf(service) || m_origins.count(origin) > 0) {
        return true;
    }
    // The service's other https hosts: those of its registrable domain, or of the domain of a
    // page it named. Addresses and loopback names have no domain and stay exact origins.
    if (!isSecure(url)) {
        return false;
    }
    const QString domain = registrableDomain(url.host());
    if (domain.isEmpty()) {
        return false;
    }
    return (isSecure(service) && registrableDomain(service.host()) == domain) ||
           m_domains.count(domain) > 0;
}

bool TrustedOrigins::isSecure(const QUrl& url) {
    return url.scheme().toLower() == QLatin1String("https");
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

QString TrustedOrigins::loggable(const QUrl& url) {
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

QUrl TrustedOrigins::serviceAddress() const {
    return m_serviceAddress ? m_serviceAddress() : QUrl();
}

bool TrustedOrigins::canTrust(const QUrl& url, const QUrl& service) {
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) {
        return true;
    }
    return scheme == QLatin1String("http") && isLoopbackHost(service.host()) &&
           isLoopbackHost(url.host());
}

}  // namespace orvane
