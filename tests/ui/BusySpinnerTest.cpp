/*
 * Checks that a busy spinner paints in the accent colour at both control sizes in light and dark
 * appearance, and that it is shown and advances its phase only while running. The paint test
 * renders each spinner into a transparent image and reads back its most opaque pixel. It switches
 * the shared ThemeSwitch appearance and sets it back to light at the end, so later tests start
 * from light.
 */
#include <gtest/gtest.h>
#include <QImage>
#include <QTest>

#include "ui/BusySpinner.h"
#include "ui/Palette.h"
#include "ui/ThemeSwitch.h"

namespace orvane {
namespace {

// The most opaque pixel of the drawing: the brightest stroke.
QColor strongest(const QImage& image) {
    // Starting at alpha 0 means a blank image returns transparent, and the alpha check then fails.
    // The strict comparison keeps the first pixel found at the highest alpha.
    QColor best(Qt::transparent);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > best.alpha()) {
                best = pixel;
            }
        }
    }
    return best;
}

TEST(BusySpinner, PaintsInTheAccentColourAtTheDesktopsControlSizesInBothAppearances) {
    for (const auto appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
        ThemeSwitch::instance().setAppearance(appearance);
        for (const auto size : {BusySpinner::Size::small, BusySpinner::Size::regular}) {
            BusySpinner spinner(size);
            // The size enum's value is the side length in pixels, so the spinner is square.
            EXPECT_EQ(spinner.size(), QSize(int(size), int(size)));
            QImage image(spinner.size(), QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            spinner.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            const QColor stroke = strongest(image);
            const QColor accent = palette::AccentColor.resolve(appearance);
            // Above 200 rules out matching a faint antialiased edge. The tolerance of 3 allows for
            // rounding through the 8-bit image.
            EXPECT_GT(stroke.alpha(), 200);
            EXPECT_NEAR(stroke.red(), accent.red(), 3);
            EXPECT_NEAR(stroke.green(), accent.green(), 3);
            EXPECT_NEAR(stroke.blue(), accent.blue(), 3);
            // Not a filled square: the corners stay clear.
            EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
        }
    }
    // ThemeSwitch is a single shared instance, so the appearance is reset for the tests that
    // follow.
    ThemeSwitch::instance().setAppearance(Appearance::light);
}

TEST(BusySpinner, ShownAndTurningOnlyWhileRunning) {
    QWidget window;
    auto* spinner = new BusySpinner(BusySpinner::Size::small, &window);
    window.show();
    EXPECT_FALSE(spinner->isVisible());
    spinner->setRunning(true);
    EXPECT_TRUE(spinner->isVisible());
    const int start = spinner->phase();
    // qWaitFor runs the event loop while it polls, which lets the spinner's animation move the
    // phase. It gives up after 10000 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return spinner->phase() != start; }, 10000));
    spinner->setRunning(false);
    EXPECT_FALSE(spinner->isVisible());
}

}  // namespace
}  // namespace orvane
