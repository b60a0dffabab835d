#include "imagetools/JoinComposer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <future>
#include <limits>
#include <mutex>
#include <system_error>
#include <vector>

#include <QFileInfo>
#include <QPainter>

#include "imagetools/JpegStreamWriter.h"
#include "platform/Log.h"

namespace orvane {

namespace {

std::mutex g_pageDecodeStartLock;
JoinComposer::PageDecodeStart g_pageDecodeStart;

JoinComposer::PageDecodeStart pageDecodeStart() {
    std::lock_guard lock(g_pageDecodeStartLock);
    if (g_pageDecodeStart) {
        return g_pageDecodeStart;
    }
    return [](std::function<QImage()> decode) {
        return std::async(std::launch::async, std::move(decode));
    };
}

// Truncates towards zero; values beyond the integer range (only from stored settings far outside
// the controls' bounds) stop at its ends instead of wrapping.
int truncatedInt(double value) {
    if (!std::isfinite(value)) {
        return 0;
    }
    return static_cast<int>(std::clamp(std::trunc(value),
                                       static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

// The canvas of a composition before its sides are cut to whole pixels.
struct Geometry {
    double scale = 1;
    double width = 0;
    double height = 0;
};

Geometry geometryOf(const JoinLayout& layout, bool thumbnail) {
    Geometry g;
    g.scale = thumbnail ? previewImageWidth / layout.targetWidth : 1.0;
    // Multiplying before dividing keeps a thumbnail exactly 308 wide.
    g.width = thumbnail ? previewImageWidth : layout.targetWidth;
    g.height = thumbnail ? layout.targetHeight * previewImageWidth / layout.targetWidth
                         : layout.targetHeight;
    return g;
}

std::optional<QSize> canvasSizeOf(const Geometry& g) {
    return canvasSize(g.width + 1e-7, g.height + 1e-7);
}

// A page or a blank cell on the canvas, in drawing order.
struct Placement {
    QRectF target;
    // The page's index in the list; -1 for a blank cell, filled white.
    qsizetype page = -1;
};

// What the canvas shows besides its background and the watermark. A page missing from a short
// list leaves the background showing. A rectangle without area (a layout that the settings
// refuse) is left out: a negative one would be drawn mirrored over its neighbours.
std::vector<Placement> placementsOf(const JoinLayout& layout, qsizetype itemCount,
                                    const Geometry& g) {
    std::vector<Placement> placements;
    if (itemCount == 0) {
        return placements;
    }
    const double pageWidth = layout.imageWidth * g.scale;
    const double pageHeight = layout.imageHeight * g.scale;
    const double cellWidth = layout.itemWidth * g.scale;
    const double cellHeight = layout.itemHeight * g.scale;
    const double outer = layout.outerMarginValue * g.scale;
    const double inner = layout.innerMarginValue * g.scale;
    // Positions are worked out from the bottom edge upwards; the bitmap counts rows from the top.
    const auto rect = [&g](double left, double bottom, double width, double height) {
        return QRectF(left, g.height - bottom - height, width, height);
    };
    const auto hasArea = [](const QRectF& target) {
        return target.width() > 0 && target.height() > 0;
    };
    const auto addPage = [&](qsizetype index, const QRectF& target) {
        if (index < itemCount && hasArea(target)) {
            placements.push_back({target, index});
        }
    };

    double y = g.height - outer;
    qsizetype next = 0;
    if (layout.hasHeader) {
        addPage(0, rect(outer + inner, y - pageHeight - inner, pageWidth, pageHeight));
        y -= pageHeight + 2 * inner;
        next = 1;
    }
    for (int row = 0; row < layout.verticalCount; ++row) {
        y -= cellHeight;
        for (int column = 0; column < layout.validHorizontalCount; ++column) {
            const QRectF cell = rect(outer + column * (cellWidth + 2 * inner) + inner, y - inner,
                                     cellWidth, cellHeight);
            if (row * layout.validHorizontalCount + column < layout.itemsCount) {
                addPage(next, cell);
                ++next;
            } else if (layout.fillWithBlank && hasArea(cell)) {
                placements.push_back({cell, -1});
            }
        }
        y -= 2 * inner;
    }
    if (layout.hasFooter) {
        addPage(next, rect(outer + inner, y - pageHeight - inner, pageWidth, pageHeight));
    }
    return placements;
}

// Whether drawing the rectangle can change a pixel of the rows from top to bottom (exclusive):
// a smoothed edge reaches one pixel beyond the rectangle.
bool reachesRows(const QRectF& target, double top, double bottom) {
    return target.bottom() > top - 1 && target.top() < bottom + 1;
}

// Paints the pages and blank cells that reach into the canvas rows from top to bottom, then the
// watermark there. `pageAt` answers the decoded page of a placement; a null image draws nothing.
template <class PageAt>
void paintRows(QPainter& painter, const std::vector<Placement>& placements, PageAt&& pageAt,
               const std::optional<WatermarkRows>& watermark, long long top, long long bottom) {
    const QColor white = explicitColor(QColor(Qt::white));
    for (std::size_t i = 0; i < placements.size(); ++i) {
        const Placement& placement = placements[i];
        if (!reachesRows(placement.target, double(top), double(bottom))) {
            continue;
        }
        if (placement.page < 0) {
            painter.fillRect(placement.target, white);
            continue;
        }
        const QImage& page = pageAt(i);
        if (!page.isNull()) {
            painter.drawImage(placement.target, page);
        }
    }
    if (watermark) {
        watermark->paint(painter, top, bottom);
    }
}

void prepare(QPainter& painter) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
}

std::optional<WatermarkRows> watermarkOf(const JoinLayout& layout, const Geometry& g) {
    if (!layout.watermark) {
        return std::nullopt;
    }
    return layOutWatermark(*layout.watermark, layout.targetWidth * g.scale,
                           layout.targetHeight * g.scale, g.scale);
}

template <class Read>
QImage compose(const JoinLayout& layout, const QStringList& items, bool thumbnail, Read&& read) {
    if (layout.targetWidth <= 0 || layout.targetHeight <= 0) {
        return {};
    }
    const Geometry g = geometryOf(layout, thumbnail);
    QImage canvas = makeCanvas(layout.background, g.width + 1e-7, g.height + 1e-7);
    if (canvas.isNull()) {
        return {};
    }
    const std::vector<Placement> placements = placementsOf(layout, items.size(), g);
    QImage page;
    QPainter painter(&canvas);
    prepare(painter);
    paintRows(
        painter, placements,
        [&](std::size_t i) -> const QImage& {
            page = read(items.at(placements[i].page));
            return page;
        },
        watermarkOf(layout, g), std::numeric_limits<long long>::min(),
        std::numeric_limits<long long>::max());
    painter.end();
    return canvas;
}

// Decodes the pages of the placements in drawing order on worker threads, at most `ahead` pages
// beyond the one last asked for, and keeps each until it is dropped.
class PageDecoder {
public:
    // Throws std::system_error, here and in page(), when no thread can be started.
    PageDecoder(const std::vector<Placement>& placements, const QStringList& items,
                std::size_t ahead)
        : m_start(pageDecodeStart()),
          m_placements(placements),
          m_items(items),
          m_ahead(ahead),
          m_pending(placements.size()),
          m_decoded(placements.size()) {
        startThrough(0);
    }

    const QImage& page(std::size_t index) {
        startThrough(index);
        if (!m_decoded[index]) {
            m_decoded[index] = m_pending[index].get();
        }
        return *m_decoded[index];
    }

    void drop(std::size_t index) { m_decoded[index].reset(); }

private:
    // Starts the decoding of the placement's page and of the next `ahead` pages.
    void startThrough(std::size_t index) {
        std::size_t pages = 0;
        for (std::size_t i = index; i < m_placements.size() && pages <= m_ahead; ++i) {
            if (m_placements[i].page < 0) {
                continue;
            }
            ++pages;
            if (i < m_started) {
                continue;
            }
            m_started = i + 1;
            m_pending[i] =
                m_start([path = m_items.at(m_placements[i].page)] { return QImage(path); });
        }
    }

    JoinComposer::PageDecodeStart m_start;
    const std::vector<Placement>& m_placements;
    const QStringList& m_items;
    std::size_t m_ahead;
    std::size_t m_started = 0;
    std::vector<std::future<QImage>> m_pending;
    std::vector<std::optional<QImage>> m_decoded;
};

}  // namespace

std::optional<int> JoinComposer::setItems(const std::optional<QStringList>& items,
                                          bool includeHeader, bool includeFooter) {
    m_items = items;
    if (!items) {
        m_figures.hasHeader = false;
        m_figures.hasFooter = false;
        return std::nullopt;
    }
    qsizetype pages = items->size();
    m_figures.hasHeader = includeHeader && pages > 0;
    pages -= m_figures.hasHeader ? 1 : 0;
    m_figures.hasFooter = includeFooter && pages > 0;
    pages -= m_figures.hasFooter ? 1 : 0;
    m_figures.itemsCount = static_cast<int>(pages);
    return m_figures.itemsCount;
}

void JoinComposer::setColumns(int validHorizontalCount) {
    m_figures.validHorizontalCount = validHorizontalCount;
    m_figures.verticalCount = m_figures.itemsCount == 0 || m_figures.validHorizontalCount < 1
                                  ? 0
                                  : (m_figures.itemsCount + m_figures.validHorizontalCount - 1) /
                                        m_figures.validHorizontalCount;
}

void JoinComposer::calculateSize(double width, double inner, double outer) {
    const double aspect = m_heightDivideWidth;
    m_figures.imageHeight = aspect * width;
    // Before the first page list there are no columns: cells have no size rather than an
    // endless one.
    m_figures.itemWidth = m_figures.validHorizontalCount > 0
                              ? (width + 2 * inner) / m_figures.validHorizontalCount - 2 * inner
                              : 0;
    m_figures.itemHeight = aspect * m_figures.itemWidth;
    const double header = m_figures.hasHeader ? m_figures.imageHeight + 2 * inner : 0;
    const double footer = m_figures.hasFooter ? m_figures.imageHeight + 2 * inner : 0;
    m_figures.targetWidth = truncatedInt(width + 2 * inner + 2 * outer);
    m_figures.targetHeight = truncatedInt(
        header + 2 * outer + m_figures.verticalCount * (m_figures.itemHeight + 2 * inner) + footer);
}

bool JoinComposer::isTooLarge() const {
    return m_figures.targetWidth > imageSizeMaximum || m_figures.targetHeight > imageSizeMaximum;
}

bool JoinComposer::hasPagesBelowOnePixel(double imageWidth) const {
    const auto belowOnePixel = [](double width, double height) {
        return !(width >= 1) || !(height >= 1);
    };
    if ((m_figures.hasHeader || m_figures.hasFooter) &&
        belowOnePixel(imageWidth, m_figures.imageHeight)) {
        return true;
    }
    return m_figures.itemsCount > 0 && belowOnePixel(m_figures.itemWidth, m_figures.itemHeight);
}

QImage JoinComposer::composeImage(const JoinLayout& layout, const QStringList& items,
                                  bool thumbnail) {
    return compose(layout, items, thumbnail, [](const QString& path) { return QImage(path); });
}

QImage JoinComposer::composeCachedImage(const JoinLayout& layout, const QStringList& items,
                                        bool thumbnail) const {
    return compose(layout, items, thumbnail,
                   [this](const QString& path) { return cachedImage(path); });
}

bool JoinComposer::writeJpeg(const JoinLayout& layout, const QStringList& items, QIODevice& device,
                             int rows) {
    if (layout.targetWidth <= 0 || layout.targetHeight <= 0 || rows < 1) {
        return false;
    }
    const Geometry g = geometryOf(layout, false);
    const std::optional<QSize> size = canvasSizeOf(g);
    if (!size) {
        return false;
    }
    const int width = size->width();
    const int height = size->height();
    QImage strip(width, std::min(rows, height), QImage::Format_ARGB32_Premultiplied);
    if (strip.isNull()) {
        return false;
    }
    const QColor background = flattenedOverWhite(layout.background);
    JpegStreamWriter writer(device);
    if (!writer.start(width, height, strip.dotsPerMeterX(), strip.dotsPerMeterY())) {
        return false;
    }
    const std::vector<Placement> placements = placementsOf(layout, items.size(), g);
    const std::optional<WatermarkRows> watermark = watermarkOf(layout, g);
    try {
        // A page decodes in a fraction of the time its strips take to paint and encode: one page
        // decoding ahead of the one being drawn keeps the strips from waiting, more would only hold
        // memory.
        PageDecoder decoder(placements, items, 1);
        const auto stride = static_cast<quintptr>(strip.bytesPerLine());
        for (int top = 0; top < height; top += rows) {
            const int count = std::min(rows, height - top);
            strip.fill(background);
            {
                // The strip seen as the whole canvas, its first row at row `top` and the painter
                // clipped to its rows: every drawing command is the one the whole canvas gets, at
                // the same coordinates, so that each pixel is computed exactly as there. Only the
                // strip's rows are ever touched.
                auto* origin = reinterpret_cast<uchar*>(reinterpret_cast<quintptr>(strip.bits()) -
                                                        static_cast<quintptr>(top) * stride);
                QImage canvas(origin, width, height, strip.bytesPerLine(),
                              QImage::Format_ARGB32_Premultiplied);
                QPainter painter(&canvas);
                prepare(painter);
                painter.setClipRect(QRect(0, top, width, count));
                paintRows(
                    painter, placements,
                    [&](std::size_t i) -> const QImage& { return decoder.page(i); }, watermark, top,
                    top + count);
            }
            for (std::size_t i = 0; i < placements.size(); ++i) {
                if (placements[i].page >= 0 && !reachesRows(placements[i].target, top + count,
                                                            std::numeric_limits<double>::max())) {
                    decoder.drop(i);
                }
            }
            if (!writer.writeRows(strip, count)) {
                return false;
            }
        }
        return writer.finish();
    } catch (const std::system_error& error) {
        // No thread to decode on: the export fails, the application goes on.
        ORVANE_LOG_ERROR(std::string("no thread to decode the pages of the joined image: ") +
                         error.what());
        return false;
    }
}

void JoinComposer::setPageDecodeStart(PageDecodeStart start) {
    std::lock_guard lock(g_pageDecodeStartLock);
    g_pageDecodeStart = std::move(start);
}

QImage JoinComposer::cachedImage(const QString& path) const {
    const QFileInfo info(path);
    if (!info.exists()) {
        m_imageCache.remove(path);
        return {};
    }
    const QDateTime modified = info.lastModified();
    const auto found = m_imageCache.constFind(path);
    if (found != m_imageCache.constEnd() && found->modified == modified &&
        found->size == info.size()) {
        return found->image;
    }
    QImage image(path);
    m_imageCache.insert(path, CachedImage{modified, info.size(), image});
    return image;
}

}  // namespace orvane
