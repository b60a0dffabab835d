#pragma once

#include <QString>

namespace orvane {

// The registrable domain of a host name under the public-suffix rule ("account.example.com"
// gives "example.com", "api.a.co.uk" gives "a.co.uk"), from Debian's public suffix list, or the
// list built into libpsl when that cannot be read. Empty for a host that has none: an IP address,
// a loopback name, a public suffix itself, no host. Any thread.
QString registrableDomain(const QString& host);

}  // namespace orvane
