#pragma once

#include <functional>
#include <set>

#include <QString>
#include <QUrl>

namespace orvane {

// The origins whose pages the bridge answers: the service's own. That is the origin of the
// content service's address in effect (read at every check, so it follows the portal the client
// discovers) with every https host of its registrable domain (the service's account and help
// hosts beside its API host; public suffixes such as co.uk are never merged), and the exact
// origins of the pages the service itself names for the library (its start page, the pages it
// embeds). A named page's domain is not trusted: it may be shared hosting whose suffix the public
// list lacks, where every other tenant would gain the bridge. IP and loopback hosts count as
// their exact origin only. Pages never add to them: what a page opens is shown without the
// bridge. Only https origins qualify, and loopback http origins while the service's own address
// is loopback (the local stand-in service). Main thread only.
class TrustedOrigins {
public:
    using AddressSource = std::function<QUrl()>;

    // Where the service's address in effect is read; none trusts no service address.
    void setServiceAddress(AddressSource source);
    void setServiceAddress(const QUrl& address);

    // Trusts the origin of a page that the service named; false when the address can never be
    // trusted (another scheme, plain http off loopback).
    bool trust(const QUrl& url);
    bool isTrusted(const QUrl& url) const;

    // "scheme://host:port" with the scheme's default port filled in; empty for addresses without
    // a host (file, data, about and the like).
    static QString originOf(const QUrl& url);
    static bool isLoopbackHost(const QString& host);
    // The address as log lines show it: without user, query and fragment.
    static QString loggable(const QUrl& url);

private:
    QUrl serviceAddress() const;
    static bool canTrust(const QUrl& url, const QUrl& service);
    static bool isSecure(const QUrl& url);

    AddressSource m_serviceAddress;
    std::set<QString> m_origins;
};

}  // namespace orvane
