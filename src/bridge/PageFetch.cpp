#include "bridge/PageFetch.h"

#include <QFile>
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

std::string fileUrlText(const std::filesystem::path& file) {
    return QUrl::fromLocalFile(QFile::decodeName(file.c_str()))
        .toString(QUrl::FullyEncoded)
        .toStdString();
}

}  // namespace orvane
