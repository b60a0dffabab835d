// The program the application starts to render PDF pages into PNG files (PdfRenderWorkers holds
// the protocol). It is a program of its own, not a mode of the application's, so that each of the
// few workers running at once loads only the PDF library and Qt's core and image code, not the
// web engine the application links.
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "host/PdfRenderWorkers.h"

namespace {

constexpr int kMappedAllocation = 1 << 20;

}  // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
    const auto limits =
        arguments.empty() || arguments.front() != orvane::PdfRenderWorkers::serveArgument
            ? std::nullopt
            : orvane::PdfRenderWorkers::readLimits({arguments.begin() + 1, arguments.end()});
    if (!limits) {
        std::fprintf(stderr, "%s: renders PDF pages for Orvane, which starts it\n",
                     argc > 0 ? argv[0] : "orvane-render");
        return 2;
    }
    // A page's pixels are megabytes. Given back to the system as soon as the page is written, they
    // do not stay in the heap of each of the workers running at once; glibc would otherwise raise
    // its threshold after the first page and keep them.
    mallopt(M_MMAP_THRESHOLD, kMappedAllocation);
    return orvane::PdfRenderWorkers::serve(*limits);
}
