#include "host/PdfPageRenderer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <system_error>

#include <QImage>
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

// The page as opaque pixels: where it is transparent the paper shows, white. Blended here rather
// than with a painter, which would hand large images to the shared thread pool.
QImage onWhite(const QImage& page) {
    if (page.isNull()) {
        return {};
    }
    const QImage source = page.format() == QImage::Format_ARGB32_Premultiplied
                              ? page
                              : page.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage opaque(source.size(), QImage::Format_RGB32);
    if (source.isNull() || opaque.isNull()) {
        return {};
    }
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(opaque.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            // Premultiplied: each channel already carries its alpha, the rest is paper.
            const int paper = 255 - qAlpha(in[x]);
            out[x] = qRgb(qRed(in[x]) + paper, qGreen(in[x]) + paper, qBlue(in[x]) + paper);
        }
    }
    return opaque;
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
    // The usual failure is a host that wrote no PDF; the document reader is not asked then, as
    // it keeps some memory for every file it fails to open.
    std::error_code error;
    if (!std::filesystem::is_regular_file(pdfPath, error)) {
        return images;
    }
    // The PDF library is one process-wide engine: one job at a time reads, renders and finally
    // closes its document under the lock. Turning pixels into files needs no lock.
    static std::mutex pdfLibrary;
    std::unique_lock lock(pdfLibrary);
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
        lock.unlock();
        const QImage opaque = onWhite(rendered);
        const std::string path =
            (std::filesystem::path(folder) / (filePrefix + std::to_string(page) + ".png")).string();
        if (!opaque.isNull() && writePng(opaque, path)) {
            images.emplace_back(page, path);
        }
        lock.lock();
    }
    return images;
}

}  // namespace orvane
