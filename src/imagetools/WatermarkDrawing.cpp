#include "imagetools/WatermarkDrawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QBrush>
#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

namespace orvane {

namespace {

// Whole pixels for a computed side: a hair below a whole number counts as that number, so a
// turn by 90 degrees keeps 200 as 200 and not 201.
int wholePixels(double side) {
    return static_cast<int>(std::ceil(side - 1e-6));
}

}  // namespace

QColor explicitColor(const QColor& color) {
    if (!color.isValid()) {
        return QColor(Qt::black);
    }
    if (color.spec() == QColor::Rgb || color.spec() == QColor::ExtendedRgb) {
        return color;
    }
    return color.toRgb();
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
    canvas.fill(explicitColor(color));
    return canvas;
}

QImage rotatedImage(const QImage& image, double degrees) {
    if (image.isNull()) {
        return {};
    }
    const double w = image.width();
    const double h = image.height();
    const double radians = degrees * std::numbers::pi / 180.0;
    const double cosine = std::abs(std::cos(radians));
    const double sine = std::abs(std::sin(radians));
    const int newWidth = std::max(1, wholePixels(w * cosine + h * sine));
    const int newHeight = std::max(1, wholePixels(w * sine + h * cosine));
    QImage result(newWidth, newHeight, QImage::Format_ARGB32_Premultiplied);
    if (result.isNull()) {
        return {};
    }
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(newWidth / 2.0, newHeight / 2.0);
    // Counter-clockwise on screen: the painter's y axis points down.
    painter.rotate(-degrees);
    painter.translate(-w / 2.0, -h / 2.0);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(0, 0), image);
    return result;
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

QImage drawText(const QString& text, const QString& fontName, int fontSize, const QColor& fill,
                const QColor& stroke, double x, double y, int borderWidth, QImage image) {
    if (image.isNull() || text.isEmpty()) {
        return image;
    }
    const QFont font = watermarkFont(fontName, fontSize);
    const QFontMetricsF metrics(font);
    const double top = image.height() - y - metrics.height();
    QPainterPath path;
    path.addText(x, top + metrics.ascent(), font, text);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, explicitColor(fill));
    if (borderWidth > 0) {
        // The outline width is a percentage of the font size, so it keeps its weight when the
        // text grows or shrinks.
        QPen pen(explicitColor(stroke), borderWidth * std::max(1, fontSize) / 100.0);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.strokePath(path, pen);
    }
    return image;
}

void drawWatermarkTiles(QPainter& painter, const WatermarkTiles& tiles, double canvasWidth,
                        double canvasHeight, double scale) {
    if (tiles.picture.isNull() || !(scale > 0)) {
        return;
    }
    const QImage rotated = rotatedImage(tiles.picture, tiles.rotation);
    if (rotated.isNull()) {
        return;
    }
    const double rw = rotated.width();
    const double rh = rotated.height();
    const double size = tiles.size;
    double tileWidth = rw;
    double tileHeight = rh;
    if (size < rw) {
        tileWidth = size;
        tileHeight = size * rh / rw;
    }
    const double grow = tiles.margin / 100.0 + 1.0;
    double cellWidth = tileWidth * grow;
    double cellHeight = tileHeight * grow;
    // A stored size or margin outside the controls' bounds can leave no cell at all; tiling it
    // would never end.
    if (!(cellWidth > 0) || !(cellHeight > 0) || !std::isfinite(cellWidth) ||
        !std::isfinite(cellHeight)) {
        return;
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

    QImage cell(wholePixels(cellWidth), wholePixels(cellHeight),
                QImage::Format_ARGB32_Premultiplied);
    if (cell.isNull()) {
        return;
    }
    cell.fill(Qt::transparent);
    {
        QPainter cellPainter(&cell);
        cellPainter.setRenderHint(QPainter::SmoothPixmapTransform);
        cellPainter.setOpacity(std::clamp(tiles.opacity / 100.0, 0.0, 1.0));
        cellPainter.drawImage(QPointF((cellWidth - rw) / 2.0, (cellHeight - rh) / 2.0), rotated);
    }

    // One brush repeats the cell, scaled to the composition, from the canvas's top-left corner;
    // the canvas cuts the last row and column.
    QBrush brush(cell);
    brush.setTransform(QTransform::fromScale(cellWidth * scale / cell.width(),
                                             cellHeight * scale / cell.height()));
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setBrushOrigin(0, 0);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillRect(QRectF(0, 0, canvasWidth, canvasHeight), brush);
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
