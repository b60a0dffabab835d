/*
 * Builds a file URL from the absolute path, falling back to the path as given when it cannot be
 * made absolute.
 */
#include "platform/FileUrl.h"

#include <QByteArray>

namespace orvane::platform {

std::string fileUrl(const std::filesystem::path& file) {
    std::error_code error;
    auto absolute = std::filesystem::absolute(file, error);
    if (error) {
        absolute = file;
    }
    return "file://" +
           QByteArray::fromStdString(absolute.native()).toPercentEncoding("/").toStdString();
}

}  // namespace orvane::platform
