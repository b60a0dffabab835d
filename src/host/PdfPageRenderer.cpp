#include "host/PdfPageRenderer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "host/PdfPageFiles.h"

namespace orvane {

namespace {

std::vector<int> renderHere(const PdfPageJob& job, const std::vector<int>& pages) {
    std::vector<int> written;
    PdfPageFiles files(job);
    for (const int page : pages) {
        if (page > files.pageCount()) {
            break;
        }
        if (files.write(page)) {
            written.push_back(page);
        }
    }
    return written;
}

}  // namespace

AppleScriptBase::PageImages PdfPageRenderer::render(const std::string& pdfPath,
                                                    const std::string& folder,
                                                    const std::optional<std::vector<int>>& pages,
                                                    const std::string& filePrefix, double scale) {
    AppleScriptBase::PageImages images;
    std::vector<int> wanted;
    if (pages) {
        std::copy_if(pages->begin(), pages->end(), std::back_inserter(wanted),
                     [](int page) { return page >= 1; });
        std::sort(wanted.begin(), wanted.end());
        wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    }
    // A host that wrote no PDF, or a scale that gives no pixels, gives no page.
    std::error_code error;
    if (wanted.empty() || !std::filesystem::is_regular_file(pdfPath, error) ||
        !(std::isfinite(scale) && scale > 0)) {
        return images;
    }
    const PdfPageJob job{pdfPath, folder, filePrefix, scale};
    for (const int page : renderHere(job, wanted)) {
        images.emplace_back(page, job.pagePath(page));
    }
    return images;
}

}  // namespace orvane
