#include <gtest/gtest.h>
#include <QBuffer>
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

QImage tiled(const WatermarkTiles& tiles, int width, int height, double scale = 1) {
    QImage canvas = makeCanvas(kWhite, width, height);
    QPainter painter(&canvas);
    drawWatermarkTiles(painter, tiles, width, height, scale);
    painter.end();
    return canvas;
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

TEST(WatermarkDrawing, RotationTurnsCounterClockwiseInsideTheTurnedBounds) {
    const QImage halves = [] {
        QImage image = solid(400, 200, kRed);
        QPainter(&image).fillRect(200, 0, 200, 200, kBlue);
        return image;
    }();
    const QImage same = rotatedImage(halves, 0);
    EXPECT_EQ(same.size(), QSize(400, 200));
    EXPECT_TRUE(near(same.pixelColor(10, 10), kRed));
    EXPECT_TRUE(near(same.pixelColor(390, 190), kBlue));

    // Turned a quarter counter-clockwise, the left (red) half ends at the bottom.
    const QImage quarter = rotatedImage(halves, 90);
    EXPECT_EQ(quarter.size(), QSize(200, 400));
    EXPECT_TRUE(near(quarter.pixelColor(100, 350), kRed));
    EXPECT_TRUE(near(quarter.pixelColor(100, 50), kBlue));

    const QImage diagonal = rotatedImage(halves, 45);
    EXPECT_EQ(diagonal.size(), QSize(425, 425));  // 424.26 rounded up
    EXPECT_EQ(diagonal.pixelColor(2, 2).alpha(), 0);
}

TEST(WatermarkDrawing, NarrowTilesShowThePicturesMiddle) {
    // Size 100 on a 400-wide picture: 100 by 50 cells holding the middle of the picture.
    const QImage canvas = tiled({marked400x200(), 100, 0, 0, 100}, 250, 120);
    for (const QPoint at : {QPoint(25, 25), QPoint(125, 25), QPoint(225, 75), QPoint(25, 110)}) {
        EXPECT_TRUE(near(canvas.pixelColor(at), kGreen)) << at.x() << "," << at.y();
    }
    for (const QPoint at : {QPoint(75, 25), QPoint(175, 75), QPoint(75, 110)}) {
        EXPECT_TRUE(near(canvas.pixelColor(at), kBlue)) << at.x() << "," << at.y();
    }

    // Size 1000: the whole picture in each cell, anchored at the top-left corner.
    const QImage whole = tiled({marked400x200(), 100, 0, 0, 1000}, 450, 220);
    EXPECT_TRUE(near(whole.pixelColor(10, 10), kRed));
    EXPECT_TRUE(near(whole.pixelColor(175, 100), kGreen));
    EXPECT_TRUE(near(whole.pixelColor(225, 100), kBlue));
    EXPECT_TRUE(near(whole.pixelColor(410, 210), kRed));
}

TEST(WatermarkDrawing, MarginGrowsOrCutsTheCellAroundACentredPicture) {
    const QImage picture = solid(40, 20, kBlue);
    // Margin 100: 80 by 40 cells with the picture in the middle and space around it.
    const QImage grown = tiled({picture, 100, 0, 100, 100}, 170, 90);
    EXPECT_TRUE(near(grown.pixelColor(40, 20), kBlue));
    EXPECT_TRUE(near(grown.pixelColor(120, 60), kBlue));
    EXPECT_TRUE(near(grown.pixelColor(5, 5), kWhite));
    EXPECT_TRUE(near(grown.pixelColor(85, 5), kWhite));
    EXPECT_TRUE(near(grown.pixelColor(40, 35), kWhite));

    // Margin -50: 20 by 10 cells, each the middle of the picture, so no gap anywhere.
    const QImage cut = tiled({picture, 100, 0, -50, 100}, 50, 25);
    for (int y = 0; y < 25; y += 3) {
        for (int x = 0; x < 50; x += 3) {
            ASSERT_TRUE(near(cut.pixelColor(x, y), kBlue)) << x << "," << y;
        }
    }
}

TEST(WatermarkDrawing, OpacityBlendsTheTilesOverTheImage) {
    const QImage picture = solid(10, 10, kRed);
    EXPECT_TRUE(near(tiled({picture, 0, 0, 0, 100}, 20, 20).pixelColor(5, 5), kWhite));
    EXPECT_TRUE(near(tiled({picture, 100, 0, 0, 100}, 20, 20).pixelColor(5, 5), kRed));
    EXPECT_TRUE(
        near(tiled({picture, 50, 0, 0, 100}, 20, 20).pixelColor(15, 15), QColor(255, 128, 128)));
}

TEST(WatermarkDrawing, RotatedTilesAndScaledTiles) {
    QImage halves = solid(40, 20, kRed);
    QPainter(&halves).fillRect(20, 0, 20, 20, kBlue);
    // A quarter turn makes 20 by 40 cells, red below blue.
    const QImage turned = tiled({halves, 100, 90, 0, 100}, 40, 80);
    EXPECT_TRUE(near(turned.pixelColor(10, 10), kBlue));
    EXPECT_TRUE(near(turned.pixelColor(10, 30), kRed));
    EXPECT_TRUE(near(turned.pixelColor(30, 50), kBlue));

    // At half scale the same grid is drawn half as large: 40 by 20 cells of margin 100.
    const QImage small = tiled({solid(40, 20, kBlue), 100, 0, 100, 100}, 85, 45, 0.5);
    EXPECT_TRUE(near(small.pixelColor(20, 10), kBlue));
    EXPECT_TRUE(near(small.pixelColor(60, 30), kBlue));
    EXPECT_TRUE(near(small.pixelColor(2, 2), kWhite));
    EXPECT_TRUE(near(small.pixelColor(42, 2), kWhite));
}

TEST(WatermarkDrawing, CellsWithoutAreaDrawNothing) {
    const QImage picture = solid(10, 10, kRed);
    EXPECT_TRUE(near(tiled({picture, 100, 0, -100, 100}, 20, 20).pixelColor(5, 5), kWhite));
    EXPECT_TRUE(near(tiled({picture, 100, 0, 0, 0}, 20, 20).pixelColor(5, 5), kWhite));
    EXPECT_TRUE(near(tiled({QImage(), 100, 0, 0, 100}, 20, 20).pixelColor(5, 5), kWhite));
}

TEST(WatermarkDrawing, TextIsMeasuredAndDrawnInsideItsBox) {
    EXPECT_EQ(textSize("", "", 20, 1), QSizeF(0, 0));
    const QSizeF size = textSize("No Such Family 123", "HH", 20, 1);
    EXPECT_GT(size.width(), 10);
    EXPECT_GT(size.height(), 15);
    EXPECT_EQ(size, textSize("No Such Family 123", "HH", 20, 50));

    const int pad = 3;
    QImage box(static_cast<int>(std::ceil(size.width())) + 2 * pad,
               static_cast<int>(std::ceil(size.height())) + 2 * pad,
               QImage::Format_ARGB32_Premultiplied);
    box.fill(Qt::transparent);
    box = drawText("HH", "No Such Family 123", 20, kRed, kBlue, pad, pad, 0, box);
    int inked = 0;
    for (int y = 0; y < box.height(); ++y) {
        for (int x = 0; x < box.width(); ++x) {
            const QColor pixel = box.pixelColor(x, y);
            const bool border =
                x < pad || y < pad || x >= box.width() - pad || y >= box.height() - pad;
            if (border) {
                ASSERT_EQ(pixel.alpha(), 0) << x << "," << y;
            } else if (pixel.alpha() == 255) {
                ++inked;
                EXPECT_TRUE(near(pixel, kRed));
            }
        }
    }
    EXPECT_GT(inked, 20);
}

TEST(WatermarkDrawing, JpegKeepsThePicture) {
    const auto bytes = jpegData(solid(16, 16, kRed));
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(bytes->startsWith("\xFF\xD8"));
    const QImage back = QImage::fromData(*bytes, "JPEG");
    EXPECT_TRUE(near(back.pixelColor(8, 8), kRed, 4));
    EXPECT_EQ(jpegData(QImage()), std::nullopt);
}

}  // namespace
}  // namespace orvane
