/*
 * Decides which page addresses the bridge answers. A URL must first pass canTrust: https on any
 * host, or http only when both it and the service address are loopback. isTrusted then compares
 * the URL's normalized origin with the service's origin and with the set that trust fills. Only
 * when both sides are https does it fall back to matching the service's registrable domain. The
 * service address is read through its source at every check, so a new address applies on the next
 * call while the stored origins stay.
 */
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
    // Its exact origin only: a page the service names may live on shared hosting, whose other
    // tenants are not the service.
    m_origins.insert(originOf(url));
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
    // The service's other https hosts: those of its own registrable domain. Addresses and
    // loopback names have no domain and stay exact origins.
    if (!isSecure(url) || !isSecure(service)) {
        return false;
    }
    // The isEmpty test stops two hosts without a domain from matching on their shared empty
    // result.
    const QString domain = registrableDomain(url.host());
    return !domain.isEmpty() && registrableDomain(service.host()) == domain;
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
    // With no source, the empty address has no host, which is never loopback, so only https pages
    // can pass canTrust. Its empty origin never equals a page's, because canTrust requires a host.
    return m_serviceAddress ? m_serviceAddress() : QUrl();
}

bool TrustedOrigins::canTrust(const QUrl& url, const QUrl& service) {
    // An invalid URL or one without a host (file, data, about) is refused before its scheme is
    // looked at.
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
