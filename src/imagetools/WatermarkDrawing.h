#pragma once

#include <optional>

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QSizeF>
#include <QString>

class QPainter;

// The image operations of the join tool: the composition canvas, rotating a picture, measuring and
// drawing a watermark text, tiling a watermark and JPEG encoding. Sizes are in pixels of the
// joined image. They keep no state; any thread (fonts included).
namespace orvane {

// A watermark ready to be tiled: the unrotated picture and the panel's tiling values.
struct WatermarkTiles {
    QImage picture;
    double opacity = 50;  // percent
    double rotation = 0;  // degrees, counter-clockwise
    double margin = 0;    // percent of the tile added around it
    int size = 100;       // width limit of one tile at full size
};

// The colour in sRGB components; an invalid colour becomes opaque black.
QColor explicitColor(const QColor& color);

// A premultiplied ARGB bitmap of width by height pixels (each truncated), filled with the colour;
// a null image when it cannot be made (a side below one pixel, or no memory).
QImage makeCanvas(const QColor& color, double width, double height);

// The picture turned by `degrees` counter-clockwise about its centre, on a transparent image that
// holds the turned bounds (w|cos| + h|sin| by w|sin| + h|cos|, rounded up).
QImage rotatedImage(const QImage& image, double degrees);

// The font of a watermark text: the family at `fontSize` pixels, or the bold system font of that
// size when no installed family has the name.
QFont watermarkFont(const QString& fontName, int fontSize);

// The size the text takes in its font: advance by line height; zero for an empty text. The border
// does not change it.
QSizeF textSize(const QString& fontName, const QString& text, int fontSize, int borderWidth);

// Draws the text filled and outlined into the image, with the lower-left corner of its line box at
// (x, y) measured from the image's bottom-left corner, and answers the image. The outline is
// `borderWidth` percent of the font size wide; 0 draws no outline.
QImage drawText(const QString& text, const QString& fontName, int fontSize, const QColor& fill,
                const QColor& stroke, double x, double y, int borderWidth, QImage image);

// Tiles the watermark over a canvas of canvasWidth by canvasHeight pixels from its top-left
// corner: each cell is the rotated picture's tile (narrowed to `size`) grown by `margin`, holds the
// rotated picture centred and cut to the cell at `opacity`, and is drawn scaled by `scale`.
// Draws nothing for a null picture or a cell without area.
void drawWatermarkTiles(QPainter& painter, const WatermarkTiles& tiles, double canvasWidth,
                        double canvasHeight, double scale);

// JPEG bytes at the highest quality; none when the image is null or encoding fails.
std::optional<QByteArray> jpegData(const QImage& image);

}  // namespace orvane
