#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QSize>
#include <QSizeF>

#include "host/AppleScriptBase.h"

namespace orvane::test {

// A host that runs no script: it answers the image tools' queries from what the test set, writes
// real files where the real hosts would (a PDF stand-in, PNG images of the page size times the
// scale, a presentation stand-in listing its pictures), answers as the real hosts do (true, or a
// page in the map, only for a file it wrote) and records every call. Calls may come
// from any thread.
class FakeExportHost final : public AppleScriptBase {
public:
    struct Call {
        std::string operation;
        // The arguments as text, in the order of the operation's parameters.
        std::vector<std::string> arguments;
        bool operator==(const Call&) const = default;
    };

    explicit FakeExportHost(ApplicationKind kind = ApplicationKind::powerPoint);

    // What the host answers and does. Defaults: an open 960 by 540 presentation whose slides the
    // query answers 1, 2, 3; every export step works.
    bool openPresentation = true;
    std::optional<QSizeF> slideSize = QSizeF(960, 540);
    std::optional<std::vector<std::int32_t>> slideIndices = std::vector<std::int32_t>{1, 2, 3};
    QSizeF pageSize{960, 540};
    bool writesPdf = true;
    bool rendersPages = true;
    // Pages whose image the renderer fails to write (and so leaves out of its map).
    std::vector<int> unwrittenPages;
    bool writesPresentation = true;

    std::vector<Call> calls() const;
    std::vector<std::string> operations() const;
    // The pictures the last presentation was made of, and their pixel sizes then.
    std::vector<std::string> lastPictures() const;
    std::vector<QSize> lastPictureSizes() const;

    std::string getName() const override { return name(); }
    std::string getVersion() const override { return "16.0"; }
    std::string getType() const override { return "Fake"; }
    void autoLayout(QWindow*, double, bool) const override {}
    QRectF getWindowRect() const override { return {}; }
    void setWindowRect(double, double, double, double) const override {}
    bool openAsNewPresentation(const std::string&) const override { return false; }

    bool hasOpenPresentation() const override;
    std::optional<QSizeF> getSlideSize() const override;
    std::optional<std::vector<std::int32_t>> getSlideIndices(
        SlideRangeKind range, bool includeHiddenSlides, const std::vector<std::int64_t>& slideRange,
        bool sorted) const override;
    std::string exportTemporaryPdf() const override;
    bool exportPdf(const std::string& path) const override;
    std::optional<PageImages> convertPdfToImages(const std::string& pdfPath,
                                                 const std::string& folder,
                                                 const std::optional<std::vector<int>>& pages,
                                                 const std::string& filePrefix,
                                                 double scale) const override;
    bool createPresentationFromImages(const std::vector<std::string>& pictures,
                                      const std::string& path) const override;

private:
    void record(std::string operation, std::vector<std::string> arguments) const;
    bool exportPdfUnrecorded(const std::string& path) const;

    mutable std::mutex m_mutex;
    mutable std::vector<Call> m_calls;
    mutable std::vector<std::string> m_lastPictures;
    mutable std::vector<QSize> m_lastPictureSizes;
};

// "1,2,3" for a list of numbers.
template <class Number>
std::string joined(const std::vector<Number>& numbers) {
    std::string text;
    for (const auto number : numbers) {
        text += (text.empty() ? "" : ",") + std::to_string(number);
    }
    return text;
}

}  // namespace orvane::test
