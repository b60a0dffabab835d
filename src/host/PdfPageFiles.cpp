#include "host/PdfPageFiles.h"

#include <cmath>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>

#include <QImage>
#include <QPdfDocument>
#include <QSize>
#include <QSizeF>
#include <QString>

#include "host/PagePng.h"

namespace orvane {

namespace {

// Beyond this a page's bitmap would not fit the painter's coordinates.
constexpr double kMaxSide = 32767;

// PDF producers write page sizes to about a thousandth of a point (362.835 for 362.83465), and
// the library keeps them in single precision (362.834991): a page that is meant to come out at a
// whole number of pixels can fall that little short of it. Shortfalls up to this are noise.
constexpr double kPageSizeNoisePoints = 0.001;

std::mutex& pdfLibrary() {
    static std::mutex lock;
    return lock;
}

double truncatedSide(double points, double scale) {
    return std::trunc((points + kPageSizeNoisePoints) * scale);
}

// The pixel size of a page of `points` at `scale`, each side truncated toward zero; none when it
// is empty or too large.
std::optional<QSize> pixelSize(QSizeF points, double scale, std::uint64_t maxPixels) {
    const double width = truncatedSide(points.width(), scale);
    const double height = truncatedSide(points.height(), scale);
    // Written so that NaN fails too.
    if (!(width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide &&
          width * height <= static_cast<double>(maxPixels))) {
        return std::nullopt;
    }
    return QSize(static_cast<int>(width), static_cast<int>(height));
}

}  // namespace

PdfPageFiles::PdfPageFiles(PdfPageJob job, std::uint64_t pagePixels)
    : m_job(std::move(job)), m_pagePixels(pagePixels) {
    // The usual failure is a host that wrote no PDF; the library is not asked then, as it keeps
    // some memory for every file it fails to open.
    std::error_code error;
    if (!std::filesystem::is_regular_file(m_job.pdfPath, error)) {
        return;
    }
    std::lock_guard lock(pdfLibrary());
    auto document = std::make_unique<QPdfDocument>();
    if (document->load(QString::fromStdString(m_job.pdfPath)) == QPdfDocument::Error::None) {
        m_document = std::move(document);
    }
}

PdfPageFiles::~PdfPageFiles() {
    std::lock_guard lock(pdfLibrary());
    m_document.reset();
}

bool PdfPageFiles::isOpen() const {
    return m_document != nullptr;
}

int PdfPageFiles::pageCount() const {
    return m_document ? m_document->pageCount() : 0;
}

bool PdfPageFiles::write(int page) {
    if (page < 1 || page > pageCount()) {
        return false;
    }
    QImage rendered;
    {
        std::lock_guard lock(pdfLibrary());
        const auto size = pixelSize(m_document->pagePointSize(page - 1), m_job.scale, m_pagePixels);
        if (!size) {
            return false;
        }
        rendered = m_document->render(page - 1, *size);
    }
    return writePagePng(rendered, m_job.pagePath(page));
}

}  // namespace orvane
