/*
 * Renders named icons at a logical size times a scale factor and checks that they come out only in
 * the tint they are given. It also checks that an unknown name still yields an image of the
 * requested size with a transparent pixel in the middle.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "ui/ImageAsset.h"

namespace orvane {
namespace {

TEST(ImageAsset, ComponentIconsRenderInTheirTint) {
    for (const char* name : {"ArrowTriangleUp", "ArrowTriangleDown", "Checkmark"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(ImageAsset::exists(name));
        const QImage image = ImageAsset::render(name, QSize(16, 16), 2, QColor(Qt::red));
        // A 16 by 16 size at scale 2 gives 32 by 32 pixels.
        EXPECT_EQ(image.size(), QSize(32, 32));
        int drawn = 0;
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                const QColor pixel = QColor::fromRgba(image.pixel(x, y));
                // Only fully opaque pixels are checked, so antialiased edges that blend into
                // transparency do not count against the tint.
                if (pixel.alpha() == 255) {
                    ++drawn;
                    EXPECT_EQ(pixel.rgb(), QColor(Qt::red).rgb());
                }
            }
        }
        // More than 10 opaque pixels shows the icon drew something.
        EXPECT_GT(drawn, 10);
    }
}

TEST(ImageAsset, MissingAssetIsTransparent) {
    EXPECT_FALSE(ImageAsset::exists("NoSuchImage"));
    const QImage image = ImageAsset::render("NoSuchImage", QSize(8, 8));
    EXPECT_EQ(image.size(), QSize(8, 8));
    EXPECT_EQ(image.pixel(4, 4), 0u);
}

}  // namespace
}  // namespace orvane
