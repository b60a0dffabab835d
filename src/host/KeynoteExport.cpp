// Keynote's part in the slide image tools: slide numbers, PDF export and a presentation made of
// pictures.
#include "host/AppleScript.h"
#include "host/Keynote.h"
#include "host/PdfPageRenderer.h"
#include "host/ScriptLines.h"
#include "host/SlideExportScripts.h"

namespace orvane {

// The old skipped flags are kept in o_slides_hides by position. With every flag cleared, a slide's
// number equals its position, which lets slide_index look up its old flag. A slide is kept when
// hidden slides are wanted or that flag was false. For example, four slides with slide 3 skipped,
// hidden slides not wanted and slides 2 and 3 selected give {2}.
std::optional<std::vector<std::int32_t>> Keynote::getSlideIndices(
    SlideRangeKind range, bool includeHiddenSlides, const std::vector<std::int64_t>& slideRange,
    bool sorted) const {
    // Keynote numbers only the slides it plays, so the skipped flags are cleared while the
    // numbers are read and put back before the answer.
    ScriptLines script;
    // A missing front document returns search_slide_range before any flag is changed. The
    // selection is walked from its last item to its first, so results are built in that reversed
    // order; `sorted` is handed to runSlideQuery with the script.
    script << SlideExportScripts::slideQueryOpening(tellLine(), range, includeHiddenSlides,
                                                    slideRange)
           << "  set active_presentation to front document"
           << "  if active_presentation is missing value then"
           << "    return search_slide_range"
           << "  end if"
           << "" << SlideExportScripts::allSlidesGuard() << "set o_slides_hides to {}"
           << "repeat with i from 1 to all_slides_count"
           << "    set o_slide to item i of all_slides"
           << "    set o_slide_hides to skipped of o_slide"
           << "    set o_slides_hides to o_slides_hides & {o_slide_hides}"
           << "    if o_slide_hides then"
           << "        set skipped of o_slide to false"
           << "    end if"
           << "end repeat"
           << "" << SlideExportScripts::rangeBranchesOpening() << "    try"
           << "      set selected_slide_range to selection of active_presentation"
           << "      set selected_slide_count to count of selected_slide_range"
           << "      repeat with i from selected_slide_count to 1 by -1"
           << "        set selected_slide to item i of selected_slide_range"
           << "        set search_slide_range to search_slide_range & {selected_slide}"
           << "      end repeat"
           << "    end try" << SlideExportScripts::listedSlidesBranch() << "    set results to {}"
           << "    repeat with search_slide in search_slide_range"
           << "        set slide_index to slide number of search_slide"
           << "        if is_include_hidden_slides or {item slide_index of o_slides_hides is "
              "false} then"
           << "            set results to results & slide_index"
           << "        end if"
           << "    end repeat"
           << ""
           << "    repeat with i from 1 to all_slides_count"
           << "        set o_slide to item i of all_slides"
           << "        set o_slide_hides to item i of o_slides_hides"
           << "        set skipped of o_slide to o_slide_hides"
           << "    end repeat"
           << ""
           << "    return results"
           << "end tell";
    return SlideExportScripts::runSlideQuery(script.text(), sorted);
}

std::string Keynote::exportTemporaryPdf() const {
    auto path = SlideExportScripts::temporaryPdfPath();
    // The answer of exportPdf is dropped; a failed export shows only as no file at the returned
    // path.
    exportPdf(path);
    return path;
}

bool Keynote::exportPdf(const std::string& path) const {
    // These are Keynote's parts of the shared export script: the front document, its skipped flag
    // as the hidden test, and an export command that uses active_presentation and o_file without
    // setting them.
    return SlideExportScripts::runWritingScript(
        SlideExportScripts::exportPdfScript(tellLine(), path, "front document",
                                            "skipped of o_slide",
                                            "export active_presentation to file o_file as PDF"),
        path);
}

std::optional<AppleScriptBase::PageImages> Keynote::convertPdfToImages(
    const std::string& pdfPath, const std::string& folder,
    const std::optional<std::vector<int>>& pages, const std::string& filePrefix,
    double scale) const {
    // render drops page numbers below 1 and duplicates. It answers an empty list when the PDF is
    // missing or the scale is not a positive finite number, so this optional always holds a list.
    return PdfPageRenderer::render(pdfPath, folder, pages, filePrefix, scale);
}

bool Keynote::createPresentationFromImages(const std::vector<std::string>& pictures,
                                           const std::string& path) const {
    ScriptLines script;
    // The new document takes the front document's slide size. Each picture goes on a slide of its
    // own, set to exactly that size at {0, 0}, whatever its own proportions. The first slide is
    // deleted after the loop, so three pictures make four slides, then three. picture_files and
    // target_file are used here but not set.
    script << SlideExportScripts::picturesOpening(tellLine(), pictures, path)
           << "  set source_pres to front document"
           << "  set source_slide_width to width of source_pres"
           << "  set source_slide_height to height of source_pres"
           << ""
           << "  set props to {width:source_slide_width, height:source_slide_height}"
           << "  set target_pres to make new document with properties props"
           << "  tell target_pres"
           << "    repeat with i from 1 to count of picture_files"
           << "      set picture_file to item i of picture_files"
           << "      set new_slide to make new slide"
           << "      tell new_slide"
           << "          make new image with properties {file:picture_file, "
              "width:source_slide_width, height:source_slide_height, position:{0, 0}}"
           << "      end tell"
           << "    end repeat"
           << "    delete slide 1"
           << "    save target_pres in target_file"
           << "  end tell"
           << "end tell";
    return SlideExportScripts::runWritingScript(script.text(), path);
}

}  // namespace orvane
