#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QSizeF>

#include "host/AppleScriptBase.h"

namespace orvane::test {

// A host that runs no script: it answers the image tools' queries from what the test set, writes
// real PNG files for the pages it is asked to render, and records every call as one line of text
// (any thread).
class FakeJoinHost final : public AppleScriptBase {
public:
    FakeJoinHost();

    // What the host answers.
    bool openPresentation = true;
    std::optional<QSizeF> slideSize = QSizeF(400, 300);
    // The slides of each range kind; a kind without an entry answers none.
    std::map<SlideRangeKind, std::vector<std::int32_t>> slides{
        {SlideRangeKind::allSlides, {1, 2, 3}},
    };
    // The PDF that exportTemporaryPdf answers.
    std::string pdfPath = "/tmp/fake-presentation.pdf";
    // When set, a real PDF: exportTemporaryPdf copies it to a new file in the private temporary
    // folder, as the hosts export there, and answers that file, and convertPdfToImages renders
    // its pages with the application's renderer.
    std::optional<std::string> realPdf;
    // Pages the PDF has; convertPdfToImages renders only these (all when none).
    std::optional<std::vector<int>> pdfPages;
    // When false convertPdfToImages answers no page map at all.
    bool rendersPages = true;

    // The calls so far, one line each, and forgetting them.
    std::vector<std::string> calls() const;
    void clearCalls();
    // The colour the page of a slide is filled with.
    static QColor pageColor(int slide);

    std::string getName() const override { return "Microsoft PowerPoint"; }
    std::string getVersion() const override { return "16"; }
    std::string getType() const override { return "PowerPoint"; }
    void autoLayout(QWindow*, double, bool) const override {}
    QRectF getWindowRect() const override { return {}; }
    void setWindowRect(double, double, double, double) const override {}
    bool hasOpenPresentation() const override;
    std::optional<QSizeF> getSlideSize() const override;
    std::optional<std::vector<std::int32_t>> getSlideIndices(
        SlideRangeKind range, bool includeHiddenSlides, const std::vector<std::int64_t>& slideRange,
        bool sorted) const override;
    std::string exportTemporaryPdf() const override;
    std::optional<PageImages> convertPdfToImages(const std::string& pdfPath,
                                                 const std::string& folder,
                                                 const std::optional<std::vector<int>>& pages,
                                                 const std::string& filePrefix,
                                                 double scale) const override;
    bool openAsNewPresentation(const std::string&) const override { return false; }

private:
    void record(std::string line) const;

    mutable std::mutex m_mutex;
    mutable std::vector<std::string> m_calls;
};

}  // namespace orvane::test
