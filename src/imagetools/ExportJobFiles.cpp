#include "imagetools/ExportJobFiles.h"

#include <algorithm>
#include <system_error>

#include <QUuid>

namespace orvane::exportjob {

std::string newUuidText() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
}

FileStamp stamp(const std::filesystem::path& path) {
    std::error_code error;
    FileStamp result;
    result.exists = std::filesystem::is_regular_file(path, error);
    if (result.exists) {
        result.time = std::filesystem::last_write_time(path, error);
        if (error) {
            result.exists = false;
        }
    }
    return result;
}

bool writtenSince(const std::filesystem::path& path, const FileStamp& before) {
    const FileStamp after = stamp(path);
    return after.exists && (!before.exists || after.time != before.time);
}

bool allPagesWritten(const std::optional<AppleScriptBase::PageImages>& map,
                     const std::vector<int>& pages,
                     const std::vector<std::filesystem::path>& expected,
                     const std::vector<FileStamp>& before) {
    if (!map) {
        return false;
    }
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const auto entry = std::find_if(map->begin(), map->end(),
                                        [&](const auto& item) { return item.first == pages[i]; });
        if (entry == map->end() || !writtenSince(expected[i], before[i])) {
            return false;
        }
    }
    return true;
}

std::optional<AppleScriptBase::PageImages> renderAllPages(const AppleScriptBase& host,
                                                          const std::string& pdf,
                                                          const std::string& folder,
                                                          const std::vector<int>& pages,
                                                          double scale) {
    std::vector<std::filesystem::path> files;
    std::vector<FileStamp> before;
    for (const int page : pages) {
        files.push_back(std::filesystem::path(folder) / (std::to_string(page) + ".png"));
        before.push_back(stamp(files.back()));
    }
    auto map = host.convertPdfToImages(pdf, folder, pages, "", scale);
    if (!allPagesWritten(map, pages, files, before)) {
        return std::nullopt;
    }
    return map;
}

}  // namespace orvane::exportjob
