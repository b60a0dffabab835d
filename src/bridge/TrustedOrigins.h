#pragma once

#include <set>

#include <QString>
#include <QUrl>

namespace orvane {

// The origins whose pages the bridge answers: those of the addresses the application itself loads
// into its web views (the service's start page and action URLs, and pages that a trusted page
// opens through the bridge). Only https origins qualify, and loopback http origins where the
// service's own address is loopback (the local stand-in service). Main thread only.
class TrustedOrigins {
public:
    // The content service's address; decides whether loopback http can be trusted.
    void setServiceAddress(const QUrl& address);

    // Trusts the origin of an address that the application loads; false when the address can
    // never be trusted (another scheme, plain http off loopback).
    bool trust(const QUrl& url);
    bool isTrusted(const QUrl& url) const;
    void clear();

    // "scheme://host:port" with the scheme's default port filled in; empty for addresses without
    // a host (file, data, about and the like).
    static QString originOf(const QUrl& url);
    static bool isLoopbackHost(const QString& host);

private:
    bool canTrust(const QUrl& url) const;

    bool m_serviceIsLoopback = false;
    std::set<QString> m_origins;
};

}  // namespace orvane
