#include "bridge/RegistrableDomain.h"

#include <algorithm>
#include <memory>

#include <libpsl.h>
#include <QUrl>

#include "platform/Loopback.h"

namespace orvane {

namespace {

struct PslFree {
    void operator()(psl_ctx_t* context) const { psl_free(context); }
};

// Read once: the newer of the distribution's list (libpsl is built to read Debian's
// /usr/share/publicsuffix) and the built-in one.
const psl_ctx_t* suffixList() {
    static const std::unique_ptr<psl_ctx_t, PslFree> latest(psl_latest(nullptr));
    return latest ? latest.get() : psl_builtin();
}

// A host that names an address rather than a domain: IPv6 (QUrl gives it without brackets), or a
// last label that a browser reads as an IPv4 number (decimal or hexadecimal).
bool isAddress(const QString& host) {
    if (host.contains(QLatin1Char(':'))) {
        return true;
    }
    const QString name = host.endsWith(QLatin1Char('.')) ? host.chopped(1) : host;
    QStringView last = QStringView(name).mid(name.lastIndexOf(QLatin1Char('.')) + 1);
    const bool hex = last.startsWith(QLatin1String("0x"));
    if (hex) {
        last = last.mid(2);
    }
    const auto digit = [hex](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
               (hex && c >= QLatin1Char('a') && c <= QLatin1Char('f'));
    };
    return (hex || !last.isEmpty()) && std::all_of(last.begin(), last.end(), digit);
}

}  // namespace

QString registrableDomain(const QString& host) {
    // The ASCII form, so that a name and its punycode spelling give the same domain; a name that
    // has none is no domain.
    const QByteArray ace = QUrl::toAce(host.toLower());
    const QString name = QString::fromLatin1(ace);
    if (ace.isEmpty() || isAddress(name) || platform::isLoopbackHost(ace.toStdString()) ||
        name.endsWith(QLatin1String(".localhost"))) {
        return {};
    }
    const char* domain = psl_registrable_domain(suffixList(), ace.constData());
    return domain ? QString::fromLatin1(domain) : QString();
}

}  // namespace orvane
