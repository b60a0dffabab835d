/*
 * Reads a picture's pixel size from its header, decoding the whole picture only when a side is
 * missing, and turns any unknown side into 0.
 */
#include "host/ImagePixelSize.h"

#include <algorithm>

#include <QImage>
#include <QImageReader>

namespace orvane {

QSizeF imagePixelSize(const std::string& path) {
    const QString file = QString::fromStdString(path);
    QSize size = QImageReader(file).size();
    if (size.width() <= 0 || size.height() <= 0) {
        // Some formats give their size only by reading the picture.
        const QSize read = QImageReader(file).read().size();
        // Keeps each side the header gave. For example, header (800, -1) and decoded (800, 600)
        // give (800, 600); a file that does not decode gives 0 for the side it needed.
        size = QSize(size.width() > 0 ? size.width() : read.width(),
                     size.height() > 0 ? size.height() : read.height());
    }
    return QSizeF(std::max(size.width(), 0), std::max(size.height(), 0));
}

}  // namespace orvane
