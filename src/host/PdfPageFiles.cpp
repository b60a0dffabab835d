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
// is empty or a side is too long.
std::optional<QSize> pixelSize(QSizeF points, double scale) {
    const double width = truncatedSide(points.width(), scale);
    const double height = truncatedSide(points.height(), scale);
    // Written so that NaN fails too.
    if (!(width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide)) {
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

PdfPageFiles::Result PdfPageFiles::write(int page) {
    if (page < 1 || page > pageCount()) {
        return Result::failed;
    }
    QImage rendered;
    {
        std::lock_guard lock(pdfLibrary());
        const auto size = pixelSize(m_document->pagePointSize(page - 1), m_job.scale);
        if (!size) {
            return Result::failed;
        }
        if (std::uint64_t(size->width()) * std::uint64_t(size->height()) > m_pagePixels) {
            return Result::tooManyPixels;
        }
        rendered = m_document->render(page - 1, *size);
    }
    return writePagePng(rendered, m_job.pagePath(page)) ? Result::written : Result::failed;
}

std::string PdfPageFiles::leftOutLine(int page, std::string_view why) {
    return "page " + std::to_string(page) + " left out: " + std::string(why);
}

std::string PdfPageFiles::whyNotWritten(Result result, std::uint64_t pagePixels) {
    if (result == Result::tooManyPixels) {
        return "it has more than " + std::to_string(pagePixels) + " pixels";
    }
    return "it could not be rendered, or its file not written";
}

}  // namespace orvane
