// PowerPoint's part in the slide image tools: slide numbers, PDF export and a presentation made
// of pictures.
#include "host/AppleScript.h"
#include "host/PdfPageRenderer.h"
#include "host/PowerPoint.h"
#include "host/ScriptLines.h"
#include "host/SlideExportScripts.h"

namespace orvane {

// Asks PowerPoint for the slide index of each slide in the chosen range, and runSlideQuery turns
// the answer into numbers, with `sorted` passed through. Without an active presentation or window
// the script answers search_slide_range as the opening set it. The selection branch walks the
// selected slides from last to first, so unsorted indices come back in that reversed order; hidden
// slides are dropped unless includeHiddenSlides is set.
std::optional<std::vector<std::int32_t>> PowerPoint::getSlideIndices(
    SlideRangeKind range, bool includeHiddenSlides, const std::vector<std::int64_t>& slideRange,
    bool sorted) const {
    ScriptLines script;
    script << SlideExportScripts::slideQueryOpening(tellLine(), range, includeHiddenSlides,
                                                    slideRange)
           << "  set active_presentation to active presentation"
           << "  set active_window to active window"
           << "  if active_presentation is missing value or active_window is missing value then"
           << "    return search_slide_range"
           << "  end if"
           << "" << SlideExportScripts::allSlidesGuard()
           << SlideExportScripts::rangeBranchesOpening()
           << "    set selected_slide_range to slide range of selection of active_window"
           << "    set selected_slide_count to count of slides of selected_slide_range"
           << "    repeat with i from selected_slide_count to 1 by -1"
           << "      set selected_slide to slide i of selected_slide_range"
           << "      set search_slide_range to search_slide_range & {selected_slide}"
           << "    end repeat" << SlideExportScripts::listedSlidesBranch() << "  set results to {}"
           << "  repeat with search_slide in search_slide_range"
           << "    if is_include_hidden_slides or (hidden of slide show transition of "
              "search_slide is false) then"
           << "      set results to results & {slide index of search_slide}"
           << "    end if"
           << "  end repeat"
           << "  return results"
           << "end tell";
    return SlideExportScripts::runSlideQuery(script.text(), sorted);
}

// Writes the active presentation to the path temporaryPdfPath gives and returns that path.
std::string PowerPoint::exportTemporaryPdf() const {
    auto path = SlideExportScripts::temporaryPdfPath();
    exportPdf(path);
    return path;
}

// Fills the shared export script with PowerPoint's pieces: the presentation to save, the test that
// marks a slide o_slide hidden, and the save-as-PDF statement; runWritingScript runs it for
// `path`.
bool PowerPoint::exportPdf(const std::string& path) const {
    return SlideExportScripts::runWritingScript(
        SlideExportScripts::exportPdfScript(tellLine(), path, "active presentation",
                                            "hidden of slide show transition of o_slide",
                                            "save active_presentation in o_file as save as PDF"),
        path);
}

// Rendering involves no PowerPoint: PdfPageRenderer turns the given pages of the PDF into images
// in `folder`.
std::optional<AppleScriptBase::PageImages> PowerPoint::convertPdfToImages(
    const std::string& pdfPath, const std::string& folder,
    const std::optional<std::vector<int>>& pages, const std::string& filePrefix,
    double scale) const {
    return PdfPageRenderer::render(pdfPath, folder, pages, filePrefix, scale);
}

// Makes a new presentation with the active one's slide size and one blank slide per picture, in
// list order. Each picture sits at 0,0, stretched to the master's width and height, so it fills
// the slide whatever its own ratio. The result is saved as an Open XML presentation, and closing
// each access handle sits inside try so a failed close does not end the script.
bool PowerPoint::createPresentationFromImages(const std::vector<std::string>& pictures,
                                              const std::string& path) const {
    ScriptLines script;
    script << SlideExportScripts::picturesOpening(tellLine(), pictures, path)
           << "  set source_pres to active presentation"
           << "  set source_slide_size to slide size of page setup of source_pres"
           << "  set source_slide_master to slide master of source_pres"
           << "  set source_slide_width to width of source_slide_master"
           << "  set source_slide_height to height of source_slide_master"
           << ""
           << "  set target_pres to make presentation"
           << "  tell target_pres"
           << "    set slide size of page setup of it to source_slide_size"
           << "    repeat with i from 1 to count of picture_files"
           << "      set new_slide to make slide at end of it with properties {layout:slide "
              "layout blank}"
           << "      set picture_file to item i of picture_files"
           << "      set picture_file_ref to open for access picture_file"
           << "      make picture at new_slide with properties {file name:picture_file, left "
              "position:0, top:0, width:source_slide_width, height:source_slide_height}"
           << "      try"
           << "        close access picture_file_ref"
           << "      end try"
           << "    end repeat"
           << "    set target_file_ref to open for access target_file"
           << "    save it in target_file as save as Open XML presentation"
           << "    try"
           << "      close access target_file_ref"
           << "    end try"
           << "  end tell"
           << "end tell";
    return SlideExportScripts::runWritingScript(script.text(), path);
}

}  // namespace orvane
