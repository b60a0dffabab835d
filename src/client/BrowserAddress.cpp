/*
 * Decides which text may go to the desktop browser and hands it over. permitted parses strictly
 * and keeps only http or https addresses with a host, returning them fully encoded; open sends
 * that encoded form to the GUI thread.
 */
#include "client/BrowserAddress.h"

#include <QUrl>

#include "client/ClientShell.h"
#include "platform/Services.h"

namespace orvane::browseraddress {

std::optional<std::string> permitted(std::string_view text) {
    const QUrl url(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                   QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return std::nullopt;
    }
    const QString scheme = url.scheme();
    if (scheme != "http" && scheme != "https") {
        return std::nullopt;
    }
    return url.toString(QUrl::FullyEncoded).toStdString();
}

bool open(std::string_view text) {
    auto address = permitted(text);
    if (!address) {
        return false;
    }
    // open reports true once the address is handed on, not once a browser has actually opened it.
    runOnGuiThread([address = std::move(*address)] { platform::workspace().openUrl(address); });
    return true;
}

}  // namespace orvane::browseraddress
