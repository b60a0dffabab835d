#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/AppleScriptBase.h"

namespace orvane {

// File checks shared by the two export jobs. The hosts' answers say little about what they wrote
// (a PDF export answers the same whether or not the file was saved, and the renderer lists a page
// whether or not its PNG was written), so the jobs judge success by the files themselves.
namespace exportjob {

// A new UUID in canonical upper-case text form.
std::string newUuidText();

// A file as it was before a step that may replace it.
struct FileStamp {
    bool exists = false;
    std::filesystem::file_time_type time{};
};
FileStamp stamp(const std::filesystem::path& path);
// Whether the file is there and was written since its stamp was taken.
bool writtenSince(const std::filesystem::path& path, const FileStamp& before);

// Whether the page map lists every page and each page's file (at `expected`, the name the renderer
// gives it) was written since its stamp.
bool allPagesWritten(const std::optional<AppleScriptBase::PageImages>& map,
                     const std::vector<int>& pages,
                     const std::vector<std::filesystem::path>& expected,
                     const std::vector<FileStamp>& before);

// Has the host render the pages of the PDF into the folder as "<page>.png" at the scale: the page
// map, when the map lists every page and each page's file was written by this rendering.
std::optional<AppleScriptBase::PageImages> renderAllPages(const AppleScriptBase& host,
                                                          const std::string& pdf,
                                                          const std::string& folder,
                                                          const std::vector<int>& pages,
                                                          double scale);

}  // namespace exportjob

}  // namespace orvane
