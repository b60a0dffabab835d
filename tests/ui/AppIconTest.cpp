#include <gtest/gtest.h>
#include <QImage>

#include "ui/AppIcon.h"

namespace orvane {
namespace {

// The icon is drawn from its picture at every size a window manager asks for: blue tile, clear
// rounded corners.
TEST(AppIcon, DrawsThePictureAtEverySize) {
    const QIcon icon = applicationIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int size : {16, 32, 48, 256}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
        const QImage image = icon.pixmap(QSize(size, size), 1.0).toImage();
        ASSERT_EQ(image.size(), QSize(size, size));
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
        EXPECT_EQ(image.pixelColor(size * 10 / 128, size / 2), QColor(0x25, 0x63, 0xC9));
    }
}

}  // namespace
}  // namespace orvane
