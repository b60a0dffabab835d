#include "host/PdfPageJob.h"

#include <filesystem>

namespace orvane {

std::string PdfPageJob::pagePath(int page) const {
    return (std::filesystem::path(folder) / (filePrefix + std::to_string(page) + ".png")).string();
}

std::optional<PdfPageJob> PdfPageJob::fromJson(const json::Json& value) {
    json::ObjectReader reader(value);
    PdfPageJob job;
    job.pdfPath = reader.required<std::string>("pdfPath");
    job.folder = reader.required<std::string>("folder");
    job.filePrefix = reader.required<std::string>("filePrefix");
    job.scale = reader.required<double>("scale");
    return reader.finish(job);
}

json::OrderedJson PdfPageJob::toJson() const {
    // Doubles are written with enough digits to read back the same value, so a worker renders
    // exactly the pixel size the caller asked for.
    return json::OrderedJson{
        {"pdfPath", pdfPath}, {"folder", folder}, {"filePrefix", filePrefix}, {"scale", scale}};
}

}  // namespace orvane
