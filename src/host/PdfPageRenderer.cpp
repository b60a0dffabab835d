#include "host/PdfPageRenderer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QSaveFile>
#include <QString>

namespace orvane {

namespace {

// Beyond these a page's bitmap would not fit the painter's coordinates or a sane share of memory.
constexpr double kMaxSide = 32767;
constexpr double kMaxPixels = 1 << 28;

// The pixel size of a page of this many points at the scale, each side truncated toward zero;
// none when it is empty or too large.
std::optional<QSize> pixelSize(QSizeF points, double scale) {
    const double width = std::trunc(points.width() * scale);
    const double height = std::trunc(points.height() * scale);
    // Written so that NaN fails too.
    if (!(width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide &&
          width * height <= kMaxPixels)) {
        return std::nullopt;
    }
    return QSize(static_cast<int>(width), static_cast<int>(height));
}

bool writePng(const QImage& image, const std::string& path) {
    // Written beside the target and renamed over it, so a failed write leaves no half file.
    QSaveFile file(QString::fromStdString(path));
    return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
}

}  // namespace

AppleScriptBase::PageImages PdfPageRenderer::render(const std::string& pdfPath,
                                                    const std::string& folder,
                                                    const std::optional<std::vector<int>>& pages,
                                                    const std::string& filePrefix, double scale) {
    AppleScriptBase::PageImages images;
    QPdfDocument document;
    if (document.load(QString::fromStdString(pdfPath)) != QPdfDocument::Error::None) {
        return images;
    }
    const auto listed = [&](int page) {
        return pages && std::find(pages->begin(), pages->end(), page) != pages->end();
    };
    for (int page = 1; page <= document.pageCount(); ++page) {
        if (!listed(page)) {
            continue;
        }
        const auto size = pixelSize(document.pagePointSize(page - 1), scale);
        if (!size) {
            continue;
        }
        const QImage rendered = document.render(page - 1, *size);
        if (rendered.isNull()) {
            continue;
        }
        QImage opaque(*size, QImage::Format_RGB32);
        if (opaque.isNull()) {
            continue;
        }
        opaque.fill(Qt::white);
        {
            QPainter painter(&opaque);
            painter.drawImage(QPoint(0, 0), rendered);
        }
        const std::string path =
            (std::filesystem::path(folder) / (filePrefix + std::to_string(page) + ".png")).string();
        if (writePng(opaque, path)) {
            images.emplace_back(page, path);
        }
    }
    return images;
}

}  // namespace orvane
