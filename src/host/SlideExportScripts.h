#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/SlideRangeKind.h"

namespace orvane {

// The parts of the slide export scripts that PowerPoint and Keynote share, and the running and
// reading of those scripts. Stateless; any thread. Every path goes into a script as an escaped
// literal and every number through the number helper, so no outside text can change a script.
class SlideExportScripts {
public:
    // The slide query's opening: the tell line, its three inputs and the empty result. Listed
    // numbers below 1 name no slide and are left out: the host would fail on them, Keynote after
    // it has cleared the skipped flags it restores only at the end.
    static std::string slideQueryOpening(std::string_view tellLine, SlideRangeKind range,
                                         bool includeHiddenSlides,
                                         const std::vector<std::int64_t>& slideRange);
    // Keeps every slide of `active_presentation` in `all_slides`, and returns the empty result
    // when there are none.
    static std::string allSlidesGuard();
    // The branch for all slides and the start of the one for selected slides.
    static std::string rangeBranchesOpening();
    // The branch for listed slide numbers and the end of the branches.
    static std::string listedSlidesBranch();
    // Runs a slide query; no value when it fails or answers no list.
    static std::optional<std::vector<std::int32_t>> runSlideQuery(const std::string& script,
                                                                  bool sorted);

    // The PDF export: makes the PDF's folder, shows the slides that `hiddenFlag` (an expression
    // of `o_slide`) hides, runs `exportCommand` (which writes `o_file`) and hides them again.
    static std::string exportPdfScript(std::string_view tellLine, const std::string& pdfPath,
                                       std::string_view presentation, std::string_view hiddenFlag,
                                       std::string_view exportCommand);

    // The opening of the presentation-from-pictures scripts: the tell line, the picture files and
    // the target file.
    static std::string picturesOpening(std::string_view tellLine,
                                       const std::vector<std::string>& pictures,
                                       const std::string& targetPath);

    // Runs a script that writes the file at `output`. True only when the script ran and the file
    // is there afterwards with content, written by this run: the scripts swallow their own save
    // failures, and a runner that declines (no host, host not installed) writes nothing.
    static bool runWritingScript(const std::string& script, const std::string& output);

    // A new path in the private temporary folder: an upper-case UUID and ".pdf"; empty when there
    // is no private temporary folder.
    static std::string temporaryPdfPath();
};

}  // namespace orvane
