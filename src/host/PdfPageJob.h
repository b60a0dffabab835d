#pragma once

#include <optional>
#include <string>

#include "platform/Json.h"

namespace orvane {

// What one conversion of PDF pages renders: the PDF, the folder and file prefix of the PNG files,
// and the pixels per point. It travels as JSON to the render worker processes.
struct PdfPageJob {
    std::string pdfPath;
    std::string folder;
    std::string filePrefix;
    // Written with enough digits to read back the same value, so a worker renders exactly the
    // pixel size the caller asked for.
    double scale = 1;

    // "<folder>/<filePrefix><page>.png".
    std::string pagePath(int page) const;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("pdfPath", &PdfPageJob::pdfPath),
                          json::field("folder", &PdfPageJob::folder),
                          json::field("filePrefix", &PdfPageJob::filePrefix),
                          json::field("scale", &PdfPageJob::scale)};
    }
    ORVANE_JSON_RECORD(PdfPageJob)
};

}  // namespace orvane
