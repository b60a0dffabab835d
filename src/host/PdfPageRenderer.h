#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/AppleScriptBase.h"
#include "host/PdfRenderWorkers.h"

namespace orvane {

// Turns pages of a PDF that a host exported into PNG files, the same way for every host. Any
// thread. Until worker processes are set, pages are rendered in this process, where calls on
// several threads take turns in the PDF library; once they are set, in those (the application
// sets them at start). A job for which not one worker can be started is rendered in this process
// as well; the first such job after the workers were set logs it.
class PdfPageRenderer {
public:
    // Renders each listed page (1-based) that the document has to
    // "<folder>/<filePrefix><page>.png", replacing a file of that name. A page is `scale` pixels
    // per point, each side truncated (a page a thousandth of a point short of a whole pixel count
    // reaches it: producers round page sizes), on white where the page is transparent. Only pages
    // whose file was written are in the answer, in ascending page order; with no list, or a PDF
    // that cannot be opened, it is empty. Pages whose pixel size is empty or too large to hold are
    // skipped.
    static AppleScriptBase::PageImages render(const std::string& pdfPath, const std::string& folder,
                                              const std::optional<std::vector<int>>& pages,
                                              const std::string& filePrefix, double scale);

    // From now on renders in worker processes with these options, or in this process with none.
    // Any thread; calls already running finish as they started.
    static void setWorkers(std::optional<PdfRenderWorkers::Options> workers);
};

}  // namespace orvane
