#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/AppleScriptBase.h"

namespace orvane {

// Apple Keynote.
class Keynote final : public AppleScriptBase {
public:
    static const Keynote& shared();
    // An item exists at "/Applications/Keynote.app".
    static bool isInstalled();

    std::string getName() const override;
    std::string getVersion() const override;
    // Its name, with no script.
    std::string getType() const override;
    void autoLayout(QWindow* window, double top, bool useDefaultTop) const override;
    QRectF getWindowRect() const override;
    void setWindowRect(double x, double y, double width, double height) const override;
    bool hasOpenPresentation() const override;
    // Width and height of the front document.
    std::optional<QSizeF> getSlideSize() const override;
    // Moves every slide of the downloaded file into a new document of the same size and closes
    // the file unsaved. Keynote shows its own alert for a failure other than a cancel. True when
    // the slides were moved.
    bool openAsNewPresentation(const std::string& file) const override;
    // The file's first slide moved in after the current slide of the front document, or into a
    // new document when that cannot take it. Only presentation files are accepted (no script
    // otherwise); `autoNewSlide` is not used. True when the slide was moved.
    bool insertSlidesFromFile(const std::string& file, bool autoNewSlide) const override;
    // The same move, for any file.
    bool insertShapeFromFile(const std::string& file) const override;
    // The picture as a new image on the current slide, or on the first slide of a new document.
    // A file that is not a readable picture sends no script. True when the image was made.
    bool insertPictureFromFile(const std::string& file) const override;

    // The image tools' slide numbers, PDF export and presentation of pictures; the PDF pages
    // become PNG files through PdfPageRenderer, as for every host.
    std::optional<std::vector<std::int32_t>> getSlideIndices(
        SlideRangeKind range, bool includeHiddenSlides, const std::vector<std::int64_t>& slideRange,
        bool sorted) const override;
    // The path is returned even when the export failed; nothing removes the file.
    std::string exportTemporaryPdf() const override;
    // True when the PDF was written.
    bool exportPdf(const std::string& path) const override;
    std::optional<PageImages> convertPdfToImages(const std::string& pdfPath,
                                                 const std::string& folder,
                                                 const std::optional<std::vector<int>>& pages,
                                                 const std::string& filePrefix,
                                                 double scale) const override;
    // True when the presentation was written at the path.
    bool createPresentationFromImages(const std::vector<std::string>& pictures,
                                      const std::string& path) const override;

private:
    Keynote();

    bool moveFirstSlideOf(const std::string& file) const;
};

}  // namespace orvane
