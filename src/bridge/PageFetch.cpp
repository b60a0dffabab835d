/*
 * Checks a page's URL text with strict QUrl parsing and rewrites it in fully percent-encoded form;
 * empty text never counts.
 */
#include "bridge/PageFetch.h"

#include <QString>
#include <QUrl>

namespace orvane {

bool isPageUrl(const std::string& text) {
    return !text.empty() && QUrl(QString::fromStdString(text), QUrl::StrictMode).isValid();
}

std::string absoluteUrlText(const std::string& text) {
    return QUrl(QString::fromStdString(text), QUrl::StrictMode)
        .toString(QUrl::FullyEncoded)
        .toStdString();
}

}  // namespace orvane
