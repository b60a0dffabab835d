#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <QBuffer>
#include <QFontDatabase>
#include <QImageReader>
#include <QPainter>

#include "JoinTestSupport.h"
#include "imagetools/JoinImagesSettings.h"
#include "imagetools/WatermarkDrawing.h"

namespace orvane {
namespace {

using test::near;

const QColor kWhite(Qt::white);
const QColor kRed(Qt::red);
const QColor kGreen(Qt::green);
const QColor kBlue(Qt::blue);
// The text tests draw with this family (installed by scripts/bootstrap: fonts-dejavu-core), so
// that what they measure does not depend on the fonts a machine happens to have.
const QString kFont = QStringLiteral("DejaVu Sans");

QImage solid(int width, int height, const QColor& color) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// Red outside, the middle 100 by 50 green on its left half and blue on its right half.
QImage marked400x200() {
    QImage image = solid(400, 200, kRed);
    QPainter painter(&image);
    painter.fillRect(150, 75, 50, 50, kGreen);
    painter.fillRect(200, 75, 50, 50, kBlue);
    return image;
}

WatermarkTiles tilesOf(QImage picture, double opacity, double rotation, double margin, int size) {
    return {WatermarkPicture::ofImage(std::move(picture)), opacity, rotation, margin, size};
}

QImage tiled(const WatermarkTiles& tiles, int width, int height, double scale = 1) {
    QImage canvas = makeCanvas(kWhite, width, height);
    QPainter painter(&canvas);
    drawWatermarkTiles(painter, tiles, width, height, scale);
    painter.end();
    return canvas;
}

// How much of a row is covered by a colour drawn over white, in pixels: each pixel counts by how
// far its red channel has left white (a blue or black picture), so a picture's edge pixels count
// by their coverage.
double inkInRow(const QImage& image, int y, int from = 0, int to = -1) {
    double ink = 0;
    for (int x = from; x < (to < 0 ? image.width() : to); ++x) {
        ink += (255 - image.pixelColor(x, y).red()) / 255.0;
    }
    return ink;
}

// The middles of the runs of coloured pixels along a row.
std::vector<double> runMiddles(const QImage& image, int y) {
    std::vector<double> middles;
    int start = -1;
    for (int x = 0; x <= image.width(); ++x) {
        const bool inked = x < image.width() && image.pixelColor(x, y).red() < 128;
        if (inked && start < 0) {
            start = x;
        } else if (!inked && start >= 0) {
            middles.push_back((start + x - 1) / 2.0);
            start = -1;
        }
    }
    return middles;
}

TEST(WatermarkDrawing, CanvasIsTruncatedAndFilled) {
    const QImage canvas = makeCanvas(QColor(10, 20, 30), 3.9, 2.2);
    EXPECT_EQ(canvas.size(), QSize(3, 2));
    EXPECT_EQ(canvas.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(canvas.pixelColor(2, 1), QColor(10, 20, 30));
    EXPECT_TRUE(makeCanvas(kRed, 0.9, 10).isNull());
    EXPECT_TRUE(makeCanvas(kRed, 10, 0).isNull());
    EXPECT_EQ(makeCanvas(QColor(), 1, 1).pixelColor(0, 0), QColor(Qt::black));
}

TEST(WatermarkDrawing, ATranslucentBackgroundIsFlattenedOverWhite) {
    const struct {
        QColor stored;
        QColor shown;
    } cases[] = {
        {QColor(255, 0, 0, 128), QColor(255, 127, 127)},
        {QColor(0, 0, 255, 0), QColor(Qt::white)},
        {QColor(0, 0, 0, 255), QColor(Qt::black)},
        {QColor(0, 128, 0, 51), QColor(204, 229, 204)},
    };
    for (const auto& c : cases) {
        const QColor canvas = makeCanvas(c.stored, 2, 2).pixelColor(1, 1);
        EXPECT_TRUE(near(canvas, c.shown, 1)) << c.stored.name(QColor::HexArgb).toStdString();
        EXPECT_EQ(canvas.alpha(), 255);
        EXPECT_EQ(flattenedOverWhite(c.stored).rgba(), canvas.rgba());
    }
}

TEST(WatermarkDrawing, TurnedBoundsFollowTheFormula) {
    const QSizeF picture(400, 200);
    EXPECT_EQ(rotatedSize(picture, 0), picture);
    EXPECT_NEAR(rotatedSize(picture, 90).width(), 200, 1e-9);
    EXPECT_NEAR(rotatedSize(picture, 90).height(), 400, 1e-9);
    // 400 cos 45 + 200 sin 45, not rounded up.
    EXPECT_NEAR(rotatedSize(picture, 45).width(), 300 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(rotatedSize(picture, 45).height(), 300 * std::sqrt(2.0), 1e-9);
}

TEST(WatermarkDrawing, NarrowTilesShowThePicturesMiddle) {
    // Size 100 on a 400-wide picture: 100 by 50 cells holding the middle of the picture.
    const QImage canvas = tiled(tilesOf(marked400x200(), 100, 0, 0, 100), 250, 120);
    for (const QPoint at : {QPoint(25, 25), QPoint(125, 25), QPoint(225, 75), QPoint(25, 110)}) {
        EXPECT_TRUE(near(canvas.pixelColor(at), kGreen)) << at.x() << "," << at.y();
    }
    for (const QPoint at : {QPoint(75, 25), QPoint(175, 75), QPoint(75, 110)}) {
        EXPECT_TRUE(near(canvas.pixelColor(at), kBlue)) << at.x() << "," << at.y();
    }

    // Size 1000: the whole picture in each cell, anchored at the top-left corner.
    const QImage whole = tiled(tilesOf(marked400x200(), 100, 0, 0, 1000), 450, 220);
    EXPECT_TRUE(near(whole.pixelColor(10, 10), kRed));
    EXPECT_TRUE(near(whole.pixelColor(175, 100), kGreen));
    EXPECT_TRUE(near(whole.pixelColor(225, 100), kBlue));
    EXPECT_TRUE(near(whole.pixelColor(410, 210), kRed));
}

TEST(WatermarkDrawing, MarginGrowsOrCutsTheCellAroundACentredPicture) {
    const QImage picture = solid(40, 20, kBlue);
    // Margin 100: 80 by 40 cells with the picture in the middle and space around it.
    const QImage grown = tiled(tilesOf(picture, 100, 0, 100, 100), 170, 90);
    EXPECT_TRUE(near(grown.pixelColor(40, 20), kBlue));
    EXPECT_TRUE(near(grown.pixelColor(120, 60), kBlue));
    EXPECT_TRUE(near(grown.pixelColor(5, 5), kWhite));
    EXPECT_TRUE(near(grown.pixelColor(85, 5), kWhite));
    EXPECT_TRUE(near(grown.pixelColor(40, 35), kWhite));

    // Margin -50: 20 by 10 cells, each the middle of the picture, so no gap anywhere.
    const QImage cut = tiled(tilesOf(picture, 100, 0, -50, 100), 50, 25);
    for (int y = 0; y < 25; y += 3) {
        for (int x = 0; x < 50; x += 3) {
            ASSERT_TRUE(near(cut.pixelColor(x, y), kBlue)) << x << "," << y;
        }
    }
}

TEST(WatermarkDrawing, OpacityBlendsTheTilesOverTheImage) {
    const QImage picture = solid(10, 10, kRed);
    EXPECT_TRUE(near(tiled(tilesOf(picture, 0, 0, 0, 100), 20, 20).pixelColor(5, 5), kWhite));
    EXPECT_TRUE(near(tiled(tilesOf(picture, 100, 0, 0, 100), 20, 20).pixelColor(5, 5), kRed));
    EXPECT_TRUE(near(tiled(tilesOf(picture, 50, 0, 0, 100), 20, 20).pixelColor(15, 15),
                     QColor(255, 128, 128)));
}

TEST(WatermarkDrawing, RotatedTilesAndScaledTiles) {
    QImage halves = solid(40, 20, kRed);
    QPainter(&halves).fillRect(20, 0, 20, 20, kBlue);
    // A quarter turn counter-clockwise makes 20 by 40 cells, the left (red) half at the bottom.
    const QImage turned = tiled(tilesOf(halves, 100, 90, 0, 100), 40, 80);
    EXPECT_TRUE(near(turned.pixelColor(10, 10), kBlue));
    EXPECT_TRUE(near(turned.pixelColor(10, 30), kRed));
    EXPECT_TRUE(near(turned.pixelColor(30, 50), kBlue));

    // At half scale the same grid is drawn half as large: 40 by 20 cells of margin 100.
    const QImage small = tiled(tilesOf(solid(40, 20, kBlue), 100, 0, 100, 100), 85, 45, 0.5);
    EXPECT_TRUE(near(small.pixelColor(20, 10), kBlue));
    EXPECT_TRUE(near(small.pixelColor(60, 30), kBlue));
    EXPECT_TRUE(near(small.pixelColor(2, 2), kWhite));
    EXPECT_TRUE(near(small.pixelColor(42, 2), kWhite));
}

TEST(WatermarkDrawing, TurnedTilesAreSpacedByTheTurnedBoundsNotByWholePixels) {
    // A 300-pixel square turned by 45 degrees is a diamond in cells 424.26 pixels wide. Twelve
    // cells along a row put the last diamond's middle at 11.5 cells; whole-pixel cells of 425
    // would put it 8.5 pixels further right.
    const double cell = 300 * std::sqrt(2.0);
    const QImage canvas = tiled(tilesOf(solid(300, 300, kBlue), 100, 45, 0, 1000), 5100, 60);
    // Twenty pixels below the top, each diamond is a 40-pixel run around its top corner.
    const std::vector<double> middles = runMiddles(canvas, 20);
    ASSERT_EQ(middles.size(), 12u);
    for (std::size_t k = 0; k < 12; ++k) {
        EXPECT_NEAR(middles[k], (k + 0.5) * cell, 1.0) << "cell " << k;
    }
}

TEST(WatermarkDrawing, FractionalCellsKeepThePictureAtItsSize) {
    // Margin 34.26 makes 13.426-pixel cells around a 10-pixel picture. Each of the hundred cells
    // along the row holds the whole picture, neither squeezed into the cell nor stretched (the
    // row's ink is a hundred pictures' worth), and the pictures lie a cell's width apart.
    const double cell = 13.426;
    const QImage canvas = tiled(tilesOf(solid(10, 10, kBlue), 100, 0, 34.26, 100), 1343, 14);
    EXPECT_NEAR(inkInRow(canvas, 7), 100 * 10, 3);
    const std::vector<double> middles = runMiddles(canvas, 7);
    ASSERT_EQ(middles.size(), 100u);
    for (std::size_t k = 0; k < middles.size(); ++k) {
        EXPECT_NEAR(middles[k], (k + 0.5) * cell, 1.0) << "cell " << k;
    }
}

TEST(WatermarkDrawing, CellsWithoutAreaDrawNothing) {
    const QImage picture = solid(10, 10, kRed);
    EXPECT_TRUE(near(tiled(tilesOf(picture, 100, 0, -100, 100), 20, 20).pixelColor(5, 5), kWhite));
    EXPECT_TRUE(near(tiled(tilesOf(picture, 100, 0, 0, 0), 20, 20).pixelColor(5, 5), kWhite));
    EXPECT_TRUE(near(tiled(tilesOf(QImage(), 100, 0, 0, 100), 20, 20).pixelColor(5, 5), kWhite));
    EXPECT_FALSE(watermarkCellSize(tilesOf(QImage(), 100, 0, 0, 100)));
}

TEST(WatermarkDrawing, CellsBelowOnePixelKeepTheirProportions) {
    // A 10 by 5 picture narrowed to size 1 is a 1 by 0.5 tile: the cell becomes 2 by 1.
    const auto wide = watermarkCellSize(tilesOf(solid(10, 5, kRed), 100, 0, 0, 1));
    ASSERT_TRUE(wide);
    EXPECT_DOUBLE_EQ(wide->width(), 2);
    EXPECT_DOUBLE_EQ(wide->height(), 1);
    const auto tall = watermarkCellSize(tilesOf(solid(5, 10, kRed), 100, 0, -90, 100));
    ASSERT_TRUE(tall);
    EXPECT_DOUBLE_EQ(tall->width(), 1);
    EXPECT_DOUBLE_EQ(tall->height(), 2);
}

TEST(WatermarkDrawing, TextIsMeasuredAndDrawnInsideItsBox) {
    ASSERT_TRUE(QFontDatabase::families().contains(kFont)) << "install fonts-dejavu-core";
    EXPECT_EQ(textSize(kFont, "", 20, 1), QSizeF(0, 0));
    const QSizeF size = textSize(kFont, "HH", 20, 1);
    EXPECT_GT(size.width(), 10);
    EXPECT_GT(size.height(), 15);
    EXPECT_EQ(size, textSize(kFont, "HH", 20, 50));

    // The picture is the text plus the free space, in floating point.
    const double pad = 3;
    const WatermarkPicture text = WatermarkPicture::ofText("HH", kFont, 20, kRed, kBlue, 0, pad);
    EXPECT_DOUBLE_EQ(text.size.width(), size.width() + 2 * pad);
    EXPECT_DOUBLE_EQ(text.size.height(), size.height() + 2 * pad);

    const QImage box = text.toImage();
    EXPECT_EQ(box.size(),
              QSize(int(std::ceil(text.size.width())), int(std::ceil(text.size.height()))));
    int inked = 0;
    for (int y = 0; y < box.height(); ++y) {
        for (int x = 0; x < box.width(); ++x) {
            const QColor pixel = box.pixelColor(x, y);
            const bool border =
                x < pad || y < pad || x >= text.size.width() - pad || y >= box.height() - pad;
            if (border) {
                ASSERT_EQ(pixel.alpha(), 0) << x << "," << y;
            } else if (pixel.alpha() == 255) {
                ++inked;
                EXPECT_TRUE(near(pixel, kRed));
            }
        }
    }
    EXPECT_GT(inked, 20);

    // An empty text is only the free space.
    EXPECT_EQ(WatermarkPicture::ofText("", kFont, 20, kRed, kBlue, 1, pad).size, QSizeF(6, 6));
}

TEST(WatermarkDrawing, AFamilyThatIsNotInstalledFallsBackToTheBoldSystemFont) {
    const QFont font = watermarkFont("No Such Family 123", 20);
    QFont expected = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    EXPECT_EQ(font.family(), expected.family());
    EXPECT_TRUE(font.bold());
    EXPECT_EQ(font.pixelSize(), 20);
    EXPECT_EQ(watermarkFont(kFont, 20).family(), kFont);
}

TEST(WatermarkDrawing, TextTilesAreSpacedByTheMeasuredTextNotByWholePixels) {
    ASSERT_TRUE(QFontDatabase::families().contains(kFont)) << "install fonts-dejavu-core";
    // "I" is one upright bar: its run in each cell marks where the cell lies.
    const WatermarkPicture bar =
        WatermarkPicture::ofText("I", kFont, 40, Qt::black, Qt::black, 0, 3);
    const double cell = bar.size.width();
    // The test means something only when whole pixels would make the cell noticeably larger.
    ASSERT_GT(std::ceil(cell) - cell, 0.1) << cell;
    const int cells = 40;
    const QImage canvas = tiled({bar, 100, 0, 0, 1000}, int(std::ceil(cells * cell)),
                                int(std::ceil(bar.size.height())));
    const std::vector<double> middles = runMiddles(canvas, int(bar.size.height() / 2));
    ASSERT_EQ(middles.size(), std::size_t(cells));
    for (int k = 1; k < cells; ++k) {
        EXPECT_NEAR(middles[k] - middles[0], k * cell, 1.0) << "cell " << k;
    }
}

TEST(WatermarkDrawing, JpegKeepsThePictureUpToJpegsLongestSide) {
    const auto bytes = jpegData(solid(16, 16, kRed));
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(bytes->startsWith("\xFF\xD8"));
    const QImage back = QImage::fromData(*bytes, "JPEG");
    EXPECT_TRUE(near(back.pixelColor(8, 8), kRed, 4));
    EXPECT_EQ(jpegData(QImage()), std::nullopt);

    EXPECT_TRUE(jpegData(solid(2, jpegSideLimit, kRed)));
    EXPECT_FALSE(jpegData(solid(2, jpegSideLimit + 1, kRed)));
    EXPECT_TRUE(jpegData(solid(jpegSideLimit, 2, kRed)));
    EXPECT_FALSE(jpegData(solid(jpegSideLimit + 1, 2, kRed)));
}

}  // namespace
}  // namespace orvane
