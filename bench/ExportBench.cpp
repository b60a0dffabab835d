// orvane-export-bench PDF WIDTH OUTDIR
//
// Renders every page of PDF the way the export-images tool does for an image width of WIDTH
// pixels (the scale from the first page's width), writing 1.png, 2.png, ... into OUTDIR, through
// the same renderer and render program as the application.
// Exit 0 on success, 1 with a message on the standard error otherwise; nothing on the standard
// output, so that it can be timed next to `mutool draw -w WIDTH -o OUTDIR/%d.png PDF`.
//
// ORVANE_EXPORT_BENCH_PROCESSES=N renders in N worker processes (0: in this process), and
// ORVANE_EXPORT_BENCH_WORKER=PROGRAM starts PROGRAM as the worker in place of the render program.
#include <cstdlib>
#include <iostream>
#include <numeric>
#include <string>
#include <vector>

#include <QPdfDocument>
#include <QString>

#include "host/PdfPageRenderer.h"
#include "platform/WholeNumber.h"

namespace {

int fail(const std::string& message) {
    std::cerr << "orvane-export-bench: " << message << '\n';
    return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    using orvane::PdfRenderWorkers;
    if (argc != 4) {
        return fail("usage: orvane-export-bench PDF WIDTH OUTDIR");
    }
    const std::string pdf = argv[1];
    const auto width = orvane::platform::wholeNumber<int>(argv[2]);
    const std::string folder = argv[3];
    if (!width || *width < 1) {
        return fail("WIDTH must be a whole number of pixels");
    }

    // The tool takes the slide width from the host; here the first page stands in for it.
    int pageCount = 0;
    double pageWidth = 0;
    {
        QPdfDocument document;
        if (document.load(QString::fromStdString(pdf)) != QPdfDocument::Error::None ||
            document.pageCount() < 1) {
            return fail("cannot read " + pdf);
        }
        pageCount = document.pageCount();
        pageWidth = document.pagePointSize(0).width();
    }

    PdfRenderWorkers::Options workers{ORVANE_RENDER_PROGRAM, {PdfRenderWorkers::serveArgument}};
    if (const char* program = std::getenv("ORVANE_EXPORT_BENCH_WORKER")) {
        workers.program = program;
    }
    if (const char* processes = std::getenv("ORVANE_EXPORT_BENCH_PROCESSES")) {
        const auto count = orvane::platform::wholeNumber<int>(processes);
        if (!count || *count < 0) {
            return fail("ORVANE_EXPORT_BENCH_PROCESSES must be a whole number");
        }
        workers.processes = *count;
    }
    if (workers.processes > 0) {
        orvane::PdfPageRenderer::setWorkers(workers);
    }

    std::vector<int> pages(static_cast<std::size_t>(pageCount));
    std::iota(pages.begin(), pages.end(), 1);
    const auto written =
        orvane::PdfPageRenderer::render(pdf, folder, pages, "", *width / pageWidth);
    if (written.size() != pages.size()) {
        return fail(std::to_string(written.size()) + " of " + std::to_string(pages.size()) +
                    " pages written into " + folder);
    }
    return 0;
}
