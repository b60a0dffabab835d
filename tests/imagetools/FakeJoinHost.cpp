/*
 * Stands in for the PowerPoint host in the image-tool tests: each query appends one text line to a
 * mutex-guarded call log and answers from the public fields the test set. With realPdf set, the
 * PDF path goes through the real export folder and the application's page renderer. Otherwise
 * convertPdfToImages writes solid-colour PNGs itself, one per wanted page, coloured by pageColor
 * so tests can tell pages apart by pixel.
 */
#include "FakeJoinHost.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include <filesystem>
#include <system_error>

#include <QImage>

#include "host/PdfPageRenderer.h"
#include "host/SlideExportScripts.h"

namespace orvane::test {

namespace {

// Joins values with commas inside brackets, with no spaces, so {1, 2} gives "[1,2]" and an empty
// vector gives "[]".
template <typename T>
std::string listText(const std::vector<T>& values) {
    std::ostringstream out;
    out << '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        out << (i ? "," : "") << values[i];
    }
    out << ']';
    return out.str();
}

}  // namespace

FakeJoinHost::FakeJoinHost() : AppleScriptBase(ApplicationKind::powerPoint, "Microsoft PowerPoint") {}

std::vector<std::string> FakeJoinHost::calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

void FakeJoinHost::clearCalls() {
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

QColor FakeJoinHost::pageColor(int slide) {
    static const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
    // Slides below 1 are clamped to 1 before cycling through the six colours, so slides 0, 1 and 7
    // all give red and slide 2 gives green.
    return colors[(std::max(slide, 1) - 1) % 6];
}

// Takes the line by value and moves it into the log under the lock, so concurrent calls from
// worker threads never interleave inside the vector.
void FakeJoinHost::record(std::string line) const {
    std::lock_guard lock(m_mutex);
    m_calls.push_back(std::move(line));
}

bool FakeJoinHost::hasOpenPresentation() const {
    record("hasOpenPresentation");
    return openPresentation;
}

std::optional<QSizeF> FakeJoinHost::getSlideSize() const {
    record("getSlideSize");
    return slideSize;
}

std::optional<std::vector<std::int32_t>> FakeJoinHost::getSlideIndices(
    SlideRangeKind range, bool includeHiddenSlides, const std::vector<std::int64_t>& slideRange,
    bool sorted) const {
    // The line holds every argument, so a test can check the range kind, hidden flag, explicit
    // range and sort flag that the tool passed.
    record("getSlideIndices " + std::string(rawValue(range)) +
           (includeHiddenSlides ? " hidden " : " visible ") + listText(slideRange) +
           (sorted ? " sorted" : " unsorted"));
    // The answer ignores every argument but the range kind; a kind with no map entry answers
    // nullopt rather than an empty list.
    const auto found = slides.find(range);
    if (found == slides.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::string FakeJoinHost::exportTemporaryPdf() const {
    record("exportTemporaryPdf");
    if (!realPdf) {
        return pdfPath;
    }
    const std::string exported = SlideExportScripts::temporaryPdfPath();
    std::error_code error;
    // The error_code overload keeps copy_file from throwing.
    std::filesystem::copy_file(*realPdf, exported, error);
    return exported;
}

std::optional<AppleScriptBase::PageImages> FakeJoinHost::convertPdfToImages(
    const std::string& pdf, const std::string& folder,
    const std::optional<std::vector<int>>& pages, const std::string& filePrefix,
    double scale) const {
    std::ostringstream line;
    line << "convertPdfToImages " << pdf << ' ' << folder << ' '
         << (pages ? listText(*pages) : std::string("all")) << " '" << filePrefix << "' "
         << scale;
    record(line.str());
    // Recorded before this check, so a call that answers no page map still shows in the log.
    if (!rendersPages) {
        return std::nullopt;
    }
    if (realPdf) {
        return PdfPageRenderer::render(pdf, folder, pages, filePrefix, scale);
    }
    // Explicit pages win; without them every page the PDF has is wanted; with neither, no image is
    // written and an empty map is answered.
    std::vector<int> wanted = pages.value_or(pdfPages.value_or(std::vector<int>{}));
    std::sort(wanted.begin(), wanted.end());
    // Sorting then removing duplicates writes each page once and in ascending order, so {3,1,3}
    // becomes {1,3}.
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    PageImages images;
    // Without a slide size the pages default to 400 by 300 points.
    const QSizeF size = slideSize.value_or(QSizeF(400, 300));
    for (const int page : wanted) {
        // Requested pages the PDF lacks are skipped silently rather than failing the whole call.
        if (pdfPages && std::find(pdfPages->begin(), pdfPages->end(), page) == pdfPages->end()) {
            continue;
        }
        // Each side is the slide side times the scale, rounded to the nearest pixel: 400 by 300 at
        // scale 0.5 gives 200 by 150.
        QImage image(static_cast<int>(std::lround(size.width() * scale)),
                     static_cast<int>(std::lround(size.height() * scale)), QImage::Format_RGB32);
        image.fill(pageColor(page));
        // The file name is the prefix followed by the page number, such as folder/img3.png for
        // prefix "img" and page 3.
        const std::string path = folder + "/" + filePrefix + std::to_string(page) + ".png";
        image.save(QString::fromStdString(path), "PNG");
        images.emplace_back(page, path);
    }
    return images;
}

}  // namespace orvane::test
