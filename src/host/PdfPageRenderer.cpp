#include "host/PdfPageRenderer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "host/PdfPageFiles.h"

namespace orvane {

namespace {

std::mutex g_workersLock;
std::optional<PdfRenderWorkers::Options> g_workers;

std::optional<PdfRenderWorkers::Options> workers() {
    std::lock_guard lock(g_workersLock);
    return g_workers;
}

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
    // A host that wrote no PDF, or a scale that gives no pixels, needs no worker.
    std::error_code error;
    if (wanted.empty() || !std::filesystem::is_regular_file(pdfPath, error) ||
        !(std::isfinite(scale) && scale > 0)) {
        return images;
    }
    const PdfPageJob job{pdfPath, folder, filePrefix, scale};
    const auto options = workers();
    for (const int page :
         options ? PdfRenderWorkers::render(*options, job, wanted) : renderHere(job, wanted)) {
        images.emplace_back(page, job.pagePath(page));
    }
    return images;
}

void PdfPageRenderer::setWorkers(std::optional<PdfRenderWorkers::Options> workers) {
    std::lock_guard lock(g_workersLock);
    g_workers = std::move(workers);
}

}  // namespace orvane
