/*
 * Implements the fake host. Every overridden query records its name and arguments as text under a
 * mutex, then answers from the public fields the test set. The export steps write real files: a
 * PDF at the temporary path, white PNGs sized from pageSize times the scale, and a presentation
 * file listing its pictures. Results follow the files, so a call returns true, or adds a map
 * entry, only for a file it wrote.
 */
#include "imagetools/FakeExportHost.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <QImage>
#include <QImageReader>

#include "host/SlideExportScripts.h"

namespace orvane::test {

namespace {

std::string yesNo(bool value) {
    return value ? "true" : "false";
}

// Ten significant digits: enough to tell scales apart, short enough to write in a test. Written
// with a point whatever the process's locale.
std::string number(double value) {
    char text[32];
    // General format at precision 10 gives at most ten significant digits without trailing zeros:
    // 2 becomes "2" and 104/720 becomes "0.1444444444". to_chars ignores the locale, so the point
    // never turns into a comma.
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 10);
    return std::string(text, end.ptr);
}

}  // namespace

// The base gets the application kind and the host name derived from it.
FakeExportHost::FakeExportHost(ApplicationKind kind)
    : AppleScriptBase(kind, std::string(hostApplicationName(kind))) {}

void FakeExportHost::record(std::string operation, std::vector<std::string> arguments) const {
    // Calls may come from any thread, so the list is only touched under the mutex.
    std::lock_guard lock(m_mutex);
    m_calls.push_back({std::move(operation), std::move(arguments)});
}

std::vector<FakeExportHost::Call> FakeExportHost::calls() const {
    std::lock_guard lock(m_mutex);
    // Returns a copy taken under the lock, so the caller can read it while other calls are still
    // being recorded.
    return m_calls;
}

std::vector<std::string> FakeExportHost::operations() const {
    // Takes its copy through calls(), so it needs no lock of its own.
    std::vector<std::string> names;
    for (const auto& call : calls()) {
        names.push_back(call.operation);
    }
    return names;
}

std::vector<std::string> FakeExportHost::lastPictures() const {
    std::lock_guard lock(m_mutex);
    return m_lastPictures;
}

std::vector<QSize> FakeExportHost::lastPictureSizes() const {
    std::lock_guard lock(m_mutex);
    return m_lastPictureSizes;
}

bool FakeExportHost::hasOpenPresentation() const {
    record("hasOpenPresentation", {});
    return openPresentation;
}

std::optional<QSizeF> FakeExportHost::getSlideSize() const {
    record("getSlideSize", {});
    return slideSize;
}

std::optional<std::vector<std::int32_t>> FakeExportHost::getSlideIndices(
    SlideRangeKind range, bool includeHiddenSlides, const std::vector<std::int64_t>& slideRange,
    bool sorted) const {
    record("getSlideIndices", {std::string(rawValue(range)), yesNo(includeHiddenSlides),
                               joined(slideRange), yesNo(sorted)});
    return slideIndices;
}

std::string FakeExportHost::exportTemporaryPdf() const {
    // The path is recorded and returned even when writesPdf is false and no file exists. The
    // failure shows later, when convertPdfToImages finds no PDF there.
    const auto path = SlideExportScripts::temporaryPdfPath();
    record("exportTemporaryPdf", {path});
    exportPdfUnrecorded(path);
    return path;
}

bool FakeExportHost::exportPdf(const std::string& path) const {
    record("exportPdf", {path});
    return exportPdfUnrecorded(path);
}

bool FakeExportHost::exportPdfUnrecorded(const std::string& path) const {
    if (!writesPdf) {
        return false;
    }
    // Opening the stream truncates any earlier file at the path.
    std::ofstream(path) << "%PDF-1.4 stand-in\n";
    // Like the real hosts, true only when the file was written.
    return true;
}

std::optional<AppleScriptBase::PageImages> FakeExportHost::convertPdfToImages(
    const std::string& pdfPath, const std::string& folder,
    const std::optional<std::vector<int>>& pages, const std::string& filePrefix,
    double scale) const {
    record("convertPdfToImages",
           {pdfPath, folder, pages ? joined(*pages) : "none", filePrefix, number(scale)});
    PageImages map;
    // Each of these failures returns an engaged but empty map, never nullopt.
    if (!rendersPages || !std::filesystem::exists(pdfPath) || !pages) {
        return map;
    }
    // Duplicate pages are rendered once, in ascending order.
    std::vector<int> sorted = *pages;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (const int page : sorted) {
        const auto path =
            (std::filesystem::path(folder) / (filePrefix + std::to_string(page) + ".png")).string();
        // Like the real renderer, the map lists only the pages whose image was written.
        if (std::find(unwrittenPages.begin(), unwrittenPages.end(), page) != unwrittenPages.end()) {
            continue;
        }
        // Sizes are truncated. At scale 2 the 960 by 540 page gives 1920 by 1080; at 104/720 the
        // width 138.67 gives 138.
        QImage image(int(std::trunc(pageSize.width() * scale)),
                     int(std::trunc(pageSize.height() * scale)), QImage::Format_RGB32);
        image.fill(Qt::white);
        if (image.save(QString::fromStdString(path), "PNG")) {
            // Only an image that saved joins the map, so a failed save drops the page just as
            // unwrittenPages does.
            map.emplace_back(page, path);
        }
    }
    return map;
}

bool FakeExportHost::createPresentationFromImages(const std::vector<std::string>& pictures,
                                                  const std::string& path) const {
    // The picture paths are joined with "|" into one recorded argument.
    std::string list;
    for (const auto& picture : pictures) {
        list += (list.empty() ? "" : "|") + picture;
    }
    record("createPresentationFromImages", {list, path});
    std::vector<QSize> sizes;
    for (const auto& picture : pictures) {
        // An unreadable picture gives an invalid QSize here.
        sizes.push_back(QImageReader(QString::fromStdString(picture)).size());
    }
    {
        // The pictures and sizes are kept even when writing then fails, so a test can inspect what
        // a failed call was given.
        std::lock_guard lock(m_mutex);
        m_lastPictures = pictures;
        m_lastPictureSizes = std::move(sizes);
    }
    if (!writesPresentation) {
        return false;
    }
    {
        std::ofstream file(path, std::ios::trunc);
        for (const auto& picture : pictures) {
            file << picture << '\n';
        }
    }
    // Like the real hosts, true only when the file was written with content.
    std::error_code error;
    // An empty picture list writes an empty file, so the result is false in that case too.
    const auto size = std::filesystem::file_size(path, error);
    return !error && size > 0;
}

}  // namespace orvane::test
