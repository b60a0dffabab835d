#include "imagetools/WatermarkDrawing.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

namespace orvane {

namespace {

// Whole pixels that hold a computed side: a hair above a whole number (a sine that is not quite
// 0) counts as that number.
int wholePixelsUp(double side) {
    return static_cast<int>(std::ceil(side - 1e-6));
}

// The pixel edge nearest to a position.
long long nearestEdge(long long index, double step) {
    return static_cast<long long>(std::floor(static_cast<double>(index) * step + 0.5));
}

}  // namespace

WatermarkPicture WatermarkPicture::ofImage(QImage image) {
    WatermarkPicture picture;
    picture.size = image.size();
    picture.image = std::move(image);
    return picture;
}

WatermarkPicture WatermarkPicture::ofText(const QString& text, const QString& fontName,
                                          int fontSize, const QColor& fill, const QColor& stroke,
                                          int borderWidth, double pad) {
    WatermarkPicture picture;
    const QSizeF measured = textSize(fontName, text, fontSize, borderWidth);
    picture.size = QSizeF(measured.width() + 2 * pad, measured.height() + 2 * pad);
    if (!text.isEmpty()) {
        const QFont font = watermarkFont(fontName, fontSize);
        // The line box starts `pad` from the top; its baseline lies the ascent below that.
        picture.text.addText(pad, pad + QFontMetricsF(font).ascent(), font, text);
    }
    picture.fill = explicitColor(fill);
    picture.stroke = explicitColor(stroke);
    // The outline width is a percentage of the font size, so it keeps its weight when the text
    // grows or shrinks.
    picture.strokeWidth = borderWidth > 0 ? borderWidth * std::max(1, fontSize) / 100.0 : 0;
    return picture;
}

void WatermarkPicture::paint(QPainter& painter) const {
    const QRectF bounds(QPointF(0, 0), size);
    if (!image.isNull()) {
        painter.drawImage(bounds, image);
        return;
    }
    if (text.isEmpty()) {
        return;
    }
    painter.save();
    // What the outline or the glyphs reach beyond the box is cut, as on an image of that size.
    painter.setClipRect(bounds, Qt::IntersectClip);
    painter.fillPath(text, fill);
    if (strokeWidth > 0) {
        QPen pen(stroke, strokeWidth);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.strokePath(text, pen);
    }
    painter.restore();
}

QImage WatermarkPicture::toImage() const {
    if (!(size.width() > 0) || !(size.height() > 0) || size.width() > INT_MAX ||
        size.height() > INT_MAX) {
        return {};
    }
    QImage result(wholePixelsUp(size.width()), wholePixelsUp(size.height()),
                  QImage::Format_ARGB32_Premultiplied);
    if (result.isNull()) {
        return {};
    }
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    paint(painter);
    return result;
}

QColor explicitColor(const QColor& color) {
    if (!color.isValid()) {
        return QColor(Qt::black);
    }
    if (color.spec() == QColor::Rgb || color.spec() == QColor::ExtendedRgb) {
        return color;
    }
    return color.toRgb();
}

QColor flattenedOverWhite(const QColor& color) {
    const QColor rgb = explicitColor(color);
    const double alpha = std::clamp(rgb.alphaF(), 0.0f, 1.0f);
    const auto over = [alpha](double component) {
        return std::clamp(component * alpha + (1 - alpha), 0.0, 1.0);
    };
    return QColor::fromRgbF(over(rgb.redF()), over(rgb.greenF()), over(rgb.blueF()));
}

QImage makeCanvas(const QColor& color, double width, double height) {
    if (!(width >= 1) || !(height >= 1) || width > INT_MAX || height > INT_MAX) {
        return {};
    }
    QImage canvas(static_cast<int>(width), static_cast<int>(height),
                  QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull()) {
        return {};
    }
    canvas.fill(flattenedOverWhite(color));
    return canvas;
}

QSizeF rotatedSize(QSizeF size, double degrees) {
    const double radians = degrees * std::numbers::pi / 180.0;
    const double cosine = std::abs(std::cos(radians));
    const double sine = std::abs(std::sin(radians));
    return {size.width() * cosine + size.height() * sine,
            size.width() * sine + size.height() * cosine};
}

QFont watermarkFont(const QString& fontName, int fontSize) {
    const int pixels = std::max(1, fontSize);
    if (!fontName.isEmpty() && QFontDatabase::families().contains(fontName)) {
        QFont font(fontName);
        font.setPixelSize(pixels);
        return font;
    }
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setBold(true);
    font.setPixelSize(pixels);
    return font;
}

QSizeF textSize(const QString& fontName, const QString& text, int fontSize, int /*borderWidth*/) {
    if (text.isEmpty()) {
        return {0, 0};
    }
    const QFontMetricsF metrics(watermarkFont(fontName, fontSize));
    return {metrics.horizontalAdvance(text), metrics.height()};
}

std::optional<QSizeF> watermarkCellSize(const WatermarkTiles& tiles) {
    const QSizeF picture = tiles.picture.size;
    if (!(picture.width() > 0) || !(picture.height() > 0)) {
        return std::nullopt;
    }
    const QSizeF turned = rotatedSize(picture, tiles.rotation);
    const double size = tiles.size;
    double tileWidth = turned.width();
    double tileHeight = turned.height();
    if (size < turned.width()) {
        tileWidth = size;
        tileHeight = size * turned.height() / turned.width();
    }
    const double grow = tiles.margin / 100.0 + 1.0;
    double cellWidth = tileWidth * grow;
    double cellHeight = tileHeight * grow;
    // A stored size or margin outside the controls' bounds can leave no cell at all; tiling it
    // would never end.
    if (!(cellWidth > 0) || !(cellHeight > 0) || !std::isfinite(cellWidth) ||
        !std::isfinite(cellHeight)) {
        return std::nullopt;
    }
    if (cellWidth < 1 || cellHeight < 1) {
        if (cellWidth > cellHeight) {
            cellWidth = cellWidth / cellHeight;
            cellHeight = 1;
        } else {
            cellHeight = cellHeight / cellWidth;
            cellWidth = 1;
        }
    }
    return QSizeF(cellWidth, cellHeight);
}

void drawWatermarkTiles(QPainter& painter, const WatermarkTiles& tiles, double canvasWidth,
                        double canvasHeight, double scale) {
    const std::optional<QSizeF> cell = watermarkCellSize(tiles);
    if (!cell || !(scale > 0) || !(canvasWidth >= 1) || !(canvasHeight >= 1) ||
        canvasWidth > INT_MAX || canvasHeight > INT_MAX) {
        return;
    }
    const double cellWidth = cell->width() * scale;
    const double cellHeight = cell->height() * scale;
    if (!(cellWidth > 0) || !(cellHeight > 0)) {
        return;
    }

    // The cell is rendered once, at the composition's scale, with the turned picture centred in
    // it at its exact size and cut exactly at the cell's edges (a partly covered edge pixel keeps
    // its share). Only the part of a cell that fits on the canvas can ever show: the first cell
    // starts at the canvas's corner.
    const int renderedWidth =
        std::max(1, std::min(wholePixelsUp(cellWidth), wholePixelsUp(canvasWidth)));
    const int renderedHeight =
        std::max(1, std::min(wholePixelsUp(cellHeight), wholePixelsUp(canvasHeight)));
    QImage rendered(renderedWidth, renderedHeight, QImage::Format_ARGB32_Premultiplied);
    if (rendered.isNull()) {
        return;
    }
    rendered.fill(Qt::transparent);
    {
        QPainter cellPainter(&rendered);
        cellPainter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        cellPainter.save();
        cellPainter.translate(cellWidth / 2, cellHeight / 2);
        cellPainter.scale(scale, scale);
        // Counter-clockwise on screen: the painter's y axis points down.
        cellPainter.rotate(-tiles.rotation);
        cellPainter.translate(-tiles.picture.size.width() / 2, -tiles.picture.size.height() / 2);
        tiles.picture.paint(cellPainter);
        cellPainter.restore();
        cellPainter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        cellPainter.fillRect(QRectF(cellWidth, 0, renderedWidth, renderedHeight), Qt::black);
        cellPainter.fillRect(QRectF(0, cellHeight, renderedWidth, renderedHeight), Qt::black);
    }

    // Cell i, j lies at i cell widths and j cell heights from the corner. Each such position is
    // rounded to a whole pixel on its own, so the spacing never drifts from the cell's size and
    // every cell shows the same pixels. One row of cells is laid out first, then repeated down
    // the canvas.
    const long long columns = static_cast<long long>(std::ceil(canvasWidth / cellWidth));
    const long long rows = static_cast<long long>(std::ceil(canvasHeight / cellHeight));
    QImage row(wholePixelsUp(canvasWidth), renderedHeight, QImage::Format_ARGB32_Premultiplied);
    if (row.isNull()) {
        return;
    }
    row.fill(Qt::transparent);
    {
        QPainter rowPainter(&row);
        for (long long i = 0; i < columns; ++i) {
            rowPainter.drawImage(QPoint(static_cast<int>(nearestEdge(i, cellWidth)), 0), rendered);
        }
    }
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(std::clamp(tiles.opacity / 100.0, 0.0, 1.0));
    for (long long j = 0; j < rows; ++j) {
        painter.drawImage(QPoint(0, static_cast<int>(nearestEdge(j, cellHeight))), row);
    }
    painter.restore();
}

std::optional<QByteArray> jpegData(const QImage& image) {
    if (image.isNull()) {
        return std::nullopt;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "JPEG", 100) ||
        bytes.isEmpty()) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace orvane
