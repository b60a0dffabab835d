#pragma once

#include <functional>
#include <future>
#include <optional>

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

#include "imagetools/WatermarkDrawing.h"

class QIODevice;

namespace orvane {

// The width of the join tool's preview thumbnail, in points (pixels of the thumbnail).
inline constexpr double previewImageWidth = 308;

// Everything a composition reads, copied at one moment, so that a full-size composition can run
// on a background thread while the page goes on changing the live settings.
struct JoinLayout {
    int imageWidth = 0;
    int innerMarginValue = 0;
    int outerMarginValue = 0;
    QColor background;
    bool fillWithBlank = true;
    bool hasHeader = false;
    bool hasFooter = false;
    double imageHeight = 0;
    double itemWidth = 0;
    double itemHeight = 0;
    int targetWidth = 0;
    int targetHeight = 0;
    int itemsCount = 0;
    int validHorizontalCount = 0;
    int verticalCount = 0;
    // Present when a watermark is chosen and has something to draw.
    std::optional<WatermarkTiles> watermark;
};

// The layout arithmetic and the composition of a joined image, apart from the live settings: it
// splits a page list into header, grid and footer, works out the page, cell and target sizes,
// and composes the joined image, whole (a QImage, for the preview) or strip by strip straight into
// a JPEG file (the export, which never holds the whole image or the whole file). It keeps the
// decoded page images of the preview between compositions.
//
// Owned by JoinImagesSettings, which feeds it the appearance values; GUI thread. The static
// compositions work on a JoinLayout and may run on any thread.
class JoinComposer {
public:
    // The longest side of a joined image: the longest a JPEG file can have.
    static constexpr int imageSizeMaximum = jpegSideLimit;
    // Rows of the joined image composed and encoded at a time by writeJpeg().
    static constexpr int stripRows = 256;

    // Takes the page list; with header or footer asked for and pages left, the first page becomes
    // the header and the last the footer. Answers the number of grid pages. Without a list only
    // header and footer are cleared and the grid figures stay.
    std::optional<int> setItems(const std::optional<QStringList>& items, bool includeHeader,
                                bool includeFooter);
    // Takes the number of columns the grid really has and derives its rows.
    void setColumns(int validHorizontalCount);
    // Computes page, cell and target sizes from the last setItems() and setColumns().
    void calculateSize(double imageWidth, double innerMargin, double outerMargin);
    // A side is above imageSizeMaximum.
    bool isTooLarge() const;
    // A page that the layout draws (the header and footer when there are any, the grid's cells
    // when there are grid pages) is less than one pixel wide or high: the width is too small
    // for the columns and margins, or the slide too thin.
    bool hasPagesBelowOnePixel(double imageWidth) const;
    // The layout figures in a layout whose appearance values are left to the caller.
    const JoinLayout& figures() const { return m_figures; }

    const std::optional<QStringList>& items() const { return m_items; }
    bool hasHeader() const { return m_figures.hasHeader; }
    bool hasFooter() const { return m_figures.hasFooter; }
    int itemsCount() const { return m_figures.itemsCount; }
    int validHorizontalCount() const { return m_figures.validHorizontalCount; }
    int verticalCount() const { return m_figures.verticalCount; }
    double heightDivideWidth() const { return m_heightDivideWidth; }
    void setHeightDivideWidth(double value) { m_heightDivideWidth = value; }
    double imageHeight() const { return m_figures.imageHeight; }
    double itemWidth() const { return m_figures.itemWidth; }
    double itemHeight() const { return m_figures.itemHeight; }
    int targetWidth() const { return m_figures.targetWidth; }
    int targetHeight() const { return m_figures.targetHeight; }

    // The joined image of the pages (the list the layout was made for, or one as long of the same
    // pages): a 308-wide thumbnail or full size; a null image when no canvas can be made. A page
    // that cannot be read, or is missing from a short list, leaves the background showing.
    static QImage composeImage(const JoinLayout& layout, const QStringList& items, bool thumbnail);
    // The same, with the pages decoded once and kept (the preview is recomposed on every edit).
    QImage composeCachedImage(const JoinLayout& layout, const QStringList& items,
                              bool thumbnail) const;
    // Writes the full-size joined image to `device` as the JPEG file that
    // jpegData(composeImage(layout, items, false)) holds, the same pixels, composed `rows` rows
    // at a time. The page images are decoded on worker threads a few pages ahead of the strip that
    // needs them and dropped once it is past them. False when no canvas can be made, a side is
    // above the JPEG limit or the device fails.
    // Also false when no thread can be started for the decoding.
    static bool writeJpeg(const JoinLayout& layout, const QStringList& items, QIODevice& device,
                          int rows = stripRows);

    // Starts the decoding of one page image on a thread of its own; throws std::system_error
    // when the system starts no more threads, as std::async does.
    using PageDecodeStart = std::function<std::future<QImage>(std::function<QImage()> decode)>;
    // The start writeJpeg() uses from now on; none: std::async. Any thread (tests act out a
    // system without threads to spare); an export already running keeps the start it took.
    static void setPageDecodeStart(PageDecodeStart start);

    // The decoded image of a file, kept between compositions while the file keeps its size and
    // modification time; a null image when it cannot be read.
    QImage cachedImage(const QString& path) const;
    // Forgets every decoded image, for when the page images are rendered anew.
    void dropCachedImages() { m_imageCache.clear(); }

private:
    struct CachedImage {
        QDateTime modified;
        qint64 size = 0;
        QImage image;
    };

    mutable QHash<QString, CachedImage> m_imageCache;
    std::optional<QStringList> m_items = QStringList();
    double m_heightDivideWidth = 0;
    JoinLayout m_figures;
};

}  // namespace orvane
