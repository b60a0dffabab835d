#pragma once

#include <optional>

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QSizeF>
#include <QString>

class QPainter;

// The image operations of the join tool: the composition canvas, measuring a watermark text,
// tiling a watermark and JPEG encoding. Sizes are in pixels of the joined image and stay
// floating-point numbers until a pixel is written. They keep no state; any thread (fonts
// included).
namespace orvane {

// What one watermark tile shows before it is turned: a picture stretched over `size`, or a text
// outline placed inside `size` and cut to it. Built on the GUI thread; copies may be painted on
// any thread.
struct WatermarkPicture {
    QSizeF size;
    // A picture file; when null, the text below is drawn.
    QImage image;
    QPainterPath text;
    QColor fill;
    QColor stroke;
    // The outline's width in pixels; 0 draws none.
    double strokeWidth = 0;

    // The picture at its own size.
    static WatermarkPicture ofImage(QImage image);
    // The text in its font with `pad` of free space on every side: filled, and outlined
    // `borderWidth` percent of the font size wide.
    static WatermarkPicture ofText(const QString& text, const QString& fontName, int fontSize,
                                   const QColor& fill, const QColor& stroke, int borderWidth,
                                   double pad);

    // Paints it into the rectangle from (0, 0) to `size` of the painter's coordinates.
    void paint(QPainter& painter) const;
    // Painted on a transparent image of `size` rounded up to whole pixels; a null image when
    // that has no pixel.
    QImage toImage() const;
};

// A watermark ready to be tiled: the unturned picture and the panel's tiling values.
struct WatermarkTiles {
    WatermarkPicture picture;
    double opacity = 50;  // percent
    double rotation = 0;  // degrees, counter-clockwise
    double margin = 0;    // percent of the tile added around it
    int size = 100;       // width limit of one tile at full size
};

// The colour in sRGB components; an invalid colour becomes opaque black.
QColor explicitColor(const QColor& color);

// The colour as it shows over white, opaque: what a translucent colour looks like in a JPEG file,
// which has no transparency.
QColor flattenedOverWhite(const QColor& color);

// A premultiplied ARGB bitmap of width by height pixels (each truncated), filled with the colour
// flattened over white, so that the canvas is opaque and shows in the preview what the JPEG file
// will hold; a null image when it cannot be made (a side below one pixel, or no memory).
QImage makeCanvas(const QColor& color, double width, double height);

// The bounds of a size turned by `degrees`: w|cos| + h|sin| by w|sin| + h|cos|.
QSizeF rotatedSize(QSizeF size, double degrees);

// The font of a watermark text: the family at `fontSize` pixels, or the bold system font of that
// size when no installed family has the name.
QFont watermarkFont(const QString& fontName, int fontSize);

// The size the text takes in its font: advance by line height; zero for an empty text. The border
// does not change it.
QSizeF textSize(const QString& fontName, const QString& text, int fontSize, int borderWidth);

// The size of one tile's cell at full size: the turned picture narrowed to `size` and grown by
// `margin`, with a cell below one pixel widened to one pixel keeping its proportions; none when
// the values leave no cell (an empty picture, a size or margin that shrinks it to nothing).
std::optional<QSizeF> watermarkCellSize(const WatermarkTiles& tiles);

// Tiles the watermark over a canvas of canvasWidth by canvasHeight pixels from its top-left
// corner: cell i, j (counted from 0) spans i to i + 1 cell widths and j to j + 1 cell heights,
// with the cell's size times `scale` in floating point, and each edge rounded to the nearest
// whole pixel only when it is drawn. Every cell holds the turned picture at `scale`, centred and
// cut to the cell, at `opacity`. Draws nothing when there is no cell.
void drawWatermarkTiles(QPainter& painter, const WatermarkTiles& tiles, double canvasWidth,
                        double canvasHeight, double scale);

// The longest side a JPEG file can have.
inline constexpr int jpegSideLimit = 65500;

// JPEG bytes at the highest quality; none when the image is null or encoding fails (as it does
// for a side above jpegSideLimit).
std::optional<QByteArray> jpegData(const QImage& image);

}  // namespace orvane
