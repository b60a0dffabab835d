#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/PdfPageJob.h"

class QPdfDocument;

namespace orvane {

// One opened PDF whose pages become PNG files. One thread at a time per object. The PDF library
// is one engine per process: the document is opened, its pages rendered and the document closed
// under one process-wide lock, so objects on several threads take turns there; the files are
// written outside the lock.
class PdfPageFiles {
public:
    // The most pixels a page may have: beyond them its bitmap would not be a sane share of memory.
    static constexpr std::uint64_t maxPixels = std::uint64_t(1) << 28;

    // Pages with more than `pagePixels` pixels are not rendered.
    explicit PdfPageFiles(PdfPageJob job, std::uint64_t pagePixels = maxPixels);
    ~PdfPageFiles();
    PdfPageFiles(const PdfPageFiles&) = delete;
    PdfPageFiles& operator=(const PdfPageFiles&) = delete;

    // False when the file is not a PDF the library can read.
    bool isOpen() const;
    int pageCount() const;

    enum class Result {
        written,
        // The document has no such page, its pixel size is empty or too large for a bitmap, or
        // the file could not be written.
        failed,
        // The page has more pixels than this object may render.
        tooManyPixels,
    };

    // Renders page `page` (1-based) at the job's scale onto white and writes it to the job's
    // path for that page, replacing a file of that name.
    Result write(int page);

    // A page a job did not write is one line of the log, which says why: these are its words.
    // The line for the page, and why by what write() answered (not `written`) where a page may
    // have `pagePixels` pixels.
    static std::string leftOutLine(int page, std::string_view why);
    static std::string whyNotWritten(Result result, std::uint64_t pagePixels);

private:
    PdfPageJob m_job;
    std::uint64_t m_pagePixels;
    std::unique_ptr<QPdfDocument> m_document;
};

}  // namespace orvane
