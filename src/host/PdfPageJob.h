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
    double scale = 1;

    // "<folder>/<filePrefix><page>.png".
    std::string pagePath(int page) const;

    static std::optional<PdfPageJob> fromJson(const json::Json& value);
    json::OrderedJson toJson() const;
};

}  // namespace orvane
