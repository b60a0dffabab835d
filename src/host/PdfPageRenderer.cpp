#include "host/PdfPageRenderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "host/PdfPageFiles.h"
#include "platform/Log.h"

namespace orvane {

namespace {

std::mutex g_workersLock;
std::optional<PdfRenderWorkers::Options> g_workers;
// Whether it was logged that the workers set could not be started; every job then says so again.
std::atomic<bool> g_noWorkerLogged = false;

std::optional<PdfRenderWorkers::Options> workers() {
    std::lock_guard lock(g_workersLock);
    return g_workers;
}

// As the workers do, every page left out is one line of the log.
std::vector<int> renderHere(const PdfPageJob& job, const std::vector<int>& pages) {
    std::vector<int> written;
    PdfPageFiles files(job);
    for (const int page : pages) {
        const auto result = files.write(page);
        if (result == PdfPageFiles::Result::written) {
            written.push_back(page);
        } else {
            ORVANE_LOG_ERROR(PdfPageFiles::leftOutLine(
                page, PdfPageFiles::whyNotWritten(result, PdfPageFiles::maxPixels)));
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
    std::optional<std::vector<int>> written;
    if (options) {
        written = PdfRenderWorkers::render(*options, job, wanted);
        // Rendering here is what there was before the workers: a PDF that crashes the library
        // takes the application with it, but pages still come out.
        if (!written && !g_noWorkerLogged.exchange(true)) {
            ORVANE_LOG_ERROR("no render worker could be started (" + options->program +
                             "): rendering PDF pages in the application");
        }
    }
    if (!written) {
        written = renderHere(job, wanted);
    }
    for (const int page : *written) {
        images.emplace_back(page, job.pagePath(page));
    }
    return images;
}

void PdfPageRenderer::setWorkers(std::optional<PdfRenderWorkers::Options> workers) {
    std::lock_guard lock(g_workersLock);
    g_workers = std::move(workers);
    g_noWorkerLogged = false;
}

}  // namespace orvane
