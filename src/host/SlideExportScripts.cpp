/*
 * Builds the shared slide export script pieces as plain text and runs and checks them. A slide
 * query is assembled from slideQueryOpening, allSlidesGuard, rangeBranchesOpening, the caller's
 * own lines for selected slides and listedSlidesBranch, in that order. runSlideQuery then runs it.
 * Writing scripts such as exportPdfScript go through runWritingScript, which judges success by the
 * output file's time and size rather than by the script's answer.
 */
#include "host/SlideExportScripts.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "host/AppleScript.h"
#include "host/ScriptLines.h"
#include "platform/ScriptText.h"
#include "platform/StandardPaths.h"
#include "platform/Uuid.h"

namespace orvane {

namespace {

using platform::appleScriptString;

// The range kind's script word as a quoted text literal, so the script compares slide_range_kind
// with text.
std::string rangeWord(SlideRangeKind range) {
    return appleScriptString(scriptWord(range));
}

}  // namespace

std::string SlideExportScripts::slideQueryOpening(std::string_view tellLine, SlideRangeKind range,
                                                  bool includeHiddenSlides,
                                                  const std::vector<std::int64_t>& slideRange) {
    // Numbers below 1 are dropped and the rest are joined by commas. For {0, 3, -1, 5} the script
    // line becomes "set slide_range_array to {3,5}", and an empty vector gives "{}".
    std::string listed;
    for (const auto number : slideRange) {
        if (number < 1) {
            continue;
        }
        if (!listed.empty()) {
            listed += ',';
        }
        listed += platform::numberText(number);
    }
    ScriptLines script;
    script << tellLine << "  set slide_range_kind to " + rangeWord(range)
           << std::string("  set is_include_hidden_slides to ") +
                  (includeHiddenSlides ? "true" : "false")
           << "  set slide_range_array to {" + listed + "}"
           << ""
           << "  set search_slide_range to {}"
           << "";
    return script.text();
}

// Returns search_slide_range, still the empty list at that point, so slideQueryOpening must come
// first.
std::string SlideExportScripts::allSlidesGuard() {
    ScriptLines script;
    script << "  set all_slides to slides of active_presentation"
           << "  set all_slides_count to count of all_slides"
           << "  if all_slides_count = 0 then"
           << "    return search_slide_range"
           << "  end if"
           << "";
    return script.text();
}

// Ends just after the `else if` for selected slides, so the caller must add that branch's body
// before listedSlidesBranch closes the block.
std::string SlideExportScripts::rangeBranchesOpening() {
    ScriptLines script;
    script << "  if slide_range_kind is " + rangeWord(SlideRangeKind::allSlides) + " then"
           << "    set search_slide_range to all_slides"
           << "  else if slide_range_kind is " + rangeWord(SlideRangeKind::selectedSlides) +
                  " then";
    return script.text();
}

std::string SlideExportScripts::listedSlidesBranch() {
    ScriptLines script;
    // Listed numbers are 1-based slide positions. Numbers above the slide count are skipped, so
    // with 4 slides and {3,5} only the third slide is kept.
    script << "  else if slide_range_kind is " + rangeWord(SlideRangeKind::arraySlides) + " then"
           << "    repeat with slide_index in slide_range_array"
           << "      if slide_index ≤ all_slides_count then"
           << "        set search_slide_range to search_slide_range & {item slide_index of "
              "all_slides}"
           << "      end if"
           << "    end repeat"
           << "  end if";
    return script.text();
}

// Sorts ascending only when asked. A failed query passes through as none.
std::optional<std::vector<std::int32_t>> SlideExportScripts::runSlideQuery(
    const std::string& script, bool sorted) {
    auto numbers = AppleScript::executeToInt32Array(script);
    if (numbers && sorted) {
        std::sort(numbers->begin(), numbers->end());
    }
    return numbers;
}

std::string SlideExportScripts::exportPdfScript(std::string_view tellLine,
                                                const std::string& pdfPath,
                                                std::string_view presentation,
                                                std::string_view hiddenFlag,
                                                std::string_view exportCommand) {
    // The flag expression is both read and assigned, so it has to name a settable property of
    // o_slide.
    const std::string flag(hiddenFlag);
    // The PDF's folder comes from the path's parent: "a/b.pdf" gives "a".
    const std::string folder = std::filesystem::path(pdfPath).parent_path().string();
    ScriptLines script;
    // Opening the file for access before the tell block creates the file when it is missing, so
    // the export command writes into an existing file.
    script << "set o_folder to " + appleScriptString(folder)
           << "set o_file to POSIX file " + appleScriptString(pdfPath)
           // The shell gets the folder as one quoted word, whatever characters it holds.
           << "do shell script (\"mkdir -p \" & quoted form of o_folder)"
           << "try"
           << "  set o_ref to (open for access o_file)"
           << "  " + std::string(tellLine)
           << "    set active_presentation to " + std::string(presentation)
           << "    set o_slides to slides of active_presentation"
           << "    set o_slides_hides to {}"
           << "    repeat with i from 1 to count of o_slides"
           << "      set o_slide to item i of o_slides"
           << "      set o_slide_hides to " + flag
           << "      set o_slides_hides to o_slides_hides & {o_slide_hides}"
           << "      if o_slide_hides then"
           << "        set " + flag + " to false"
           << "      end if"
           << "    end repeat"
           << "    try"
           << "      " + std::string(exportCommand) << "    end try"
           << "    repeat with i from 1 to count of o_slides"
           << "      set o_slide to item i of o_slides"
           << "      set o_slide_hides to item i of o_slides_hides"
           << "      set " + flag + " to o_slide_hides"
           << "    end repeat"
           << "  end tell"
           << "  close access o_ref"
           << "on error"
           << "  try"
           << "    close access o_file"
           << "  end try"
           << "end try";
    return script.text();
}

std::string SlideExportScripts::picturesOpening(std::string_view tellLine,
                                                const std::vector<std::string>& pictures,
                                                const std::string& targetPath) {
    // Each picture becomes a POSIX file literal, and the literals are joined by commas. No
    // pictures gives "{}".
    std::string items;
    for (const auto& picture : pictures) {
        if (!items.empty()) {
            items += ',';
        }
        items += "POSIX file " + appleScriptString(picture);
    }
    ScriptLines script;
    script << tellLine << "  set picture_files to {" + items + "}"
           << "  set target_file to POSIX file " + appleScriptString(targetPath) << "";
    return script.text();
}

bool SlideExportScripts::runWritingScript(const std::string& script, const std::string& output) {
    namespace fs = std::filesystem;
    // No place to write (no private temporary folder): the host is not asked at all.
    if (output.empty()) {
        return false;
    }
    std::error_code error;
    // A missing file gives an error here, and that counts as "not there before".
    const auto before = fs::last_write_time(output, error);
    const bool existed = !error;
    // A script that fails to run counts as no file, whatever is on disk.
    const auto result = AppleScript::executeToNSAppleEventDescriptor(script);
    if (!result) {
        return false;
    }
    const auto after = fs::last_write_time(output, error);
    // A file that is still missing afterwards, or that existed before and kept its time, was not
    // written by this run.
    if (error || (existed && after == before)) {
        return false;
    }
    // A file the script opened for access but never saved into stays empty.
    if (fs::is_directory(output, error)) {
        return true;
    }
    const auto size = fs::file_size(output, error);
    return !error && size > 0;
}

std::string SlideExportScripts::temporaryPdfPath() {
    const auto folder = platform::temporaryDirectory();
    // Without a private folder there is no place for the PDF: no path, and the export fails.
    if (folder.empty()) {
        return {};
    }
    // A fresh UUID for each call keeps every PDF path distinct within the folder.
    return (folder / (platform::newUuidText() + ".pdf")).string();
}

}  // namespace orvane
