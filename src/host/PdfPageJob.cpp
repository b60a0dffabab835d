/*
 * Builds the PNG file path for one page of a job.
 */
#include "host/PdfPageJob.h"

#include <filesystem>

namespace orvane {

std::string PdfPageJob::pagePath(int page) const {
    return (std::filesystem::path(folder) / (filePrefix + std::to_string(page) + ".png")).string();
}

}  // namespace orvane
