/*
 * Checks the themed palette: second names are the very objects of their base colours, derived
 * colours are a base at a fixed opacity, and named colours differ between light and dark. It
 * checks that outlines and text on the accent reach a 3:1 contrast, and that the accent gradient's
 * direction follows layout direction. It checks that a disabled menu entry is dimmer yet legible,
 * and that switching appearance re-resolves colours and repaints widgets. The switching test
 * restores the shared switch's appearance at its end.
 */
#include <algorithm>
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include "support/Contrast.h"
#include "ui/Palette.h"
#include "ui/ThemeSwitch.h"

namespace orvane {
namespace {

using namespace palette;

// Both appearances, for the checks that must hold in each.
constexpr Appearance both[] = {Appearance::light, Appearance::dark};

TEST(Palette, SecondNamesAreTheVeryColoursOfTheirBase) {
    // Comparing addresses shows each second name refers to the same object as its base, not an
    // equal copy.
    EXPECT_EQ(&IconColor, &Gray5Color);
    EXPECT_EQ(&StrokeColor, &Gray2Color);
    EXPECT_EQ(&FillColor, &Gray1Color);
}

TEST(Palette, DerivedColoursFollowTheirBaseInBothAppearances) {
    struct Derived {
        const ThemedColor& color;
        const ThemedColor& base;
        double opacity;
    };
    // Each derived colour keeps its base's RGB and only sets an alpha; HoverColor, for example, is
    // Gray3Color at 0.25 opacity.
    const Derived derived[] = {{HoverColor, Gray3Color, 0.25},
                               {HighlightColor, ForegroundColor, 0.06},
                               {DisabledColor, IdealForegroundColor, 0.9}};
    for (const Appearance appearance : both) {
        for (const auto& d : derived) {
            const QColor color = d.color.resolve(appearance);
            const QColor base = d.base.resolve(appearance);
            EXPECT_EQ(color.rgb(), base.rgb());
            EXPECT_NEAR(color.alphaF(), d.opacity, 1e-3);
        }
        const QColor hitArea = HitAreaColor.resolve(appearance);
        // The hit area is white with an alpha just above zero, as the bounds below require.
        EXPECT_EQ(hitArea.rgb(), QColor(Qt::white).rgb());
        EXPECT_GT(hitArea.alphaF(), 0) << "still an area that is there";
        EXPECT_LT(hitArea.alphaF(), 0.002);
    }
}

TEST(Palette, EveryNamedColourHasItsOwnDarkValue) {
    // White on white would hide the marks drawn on the accent gradient; the rest must change.
    for (const ThemedColor* color :
         {&AccentColor, &GradientColor, &ForegroundColor, &BackgroundColor, &Gray1Color,
          &Gray2Color, &Gray3Color, &Gray4Color, &Gray5Color, &SettingBackgroundColor}) {
        EXPECT_NE(color->resolve(Appearance::light), color->resolve(Appearance::dark));
    }
    // The dark window must be dark and its text light: lightness below 0.3 and above 0.7.
    EXPECT_LT(BackgroundColor.resolve(Appearance::dark).lightnessF(), 0.3);
    EXPECT_GT(ForegroundColor.resolve(Appearance::dark).lightnessF(), 0.7);
}

TEST(Palette, OneAccentColourAndOutlinesThatStandOut) {
    for (const auto appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
        const QColor accent = AccentColor.resolve(appearance);
        const QColor far = GradientColor.resolve(appearance);
        // The gradient is a shade of the accent, not a second colour.
        EXPECT_LE(std::abs(accent.hsvHue() - far.hsvHue()), 6);
        for (const QColor& ground : {accent, far}) {
            // The ideal foreground drawn on either end of the gradient must reach a 3:1 ratio.
            EXPECT_GE(test::contrastRatio(IdealForegroundColor.resolve(appearance), ground), 3.0);
        }
        const QColor window = BackgroundColor.resolve(appearance);
        // Icons must stand out 3:1 against the window.
        EXPECT_GE(test::contrastRatio(IconColor.resolve(appearance), window), 3.0);
        for (const ThemedColor* ground : {&BackgroundColor, &SettingBackgroundColor}) {
            // Control borders must reach 3:1 both on the window background and on the settings
            // background.
            EXPECT_GE(test::contrastRatio(ControlBorderColor.resolve(appearance),
                                          ground->resolve(appearance)),
                      3.0);
        }
    }
}

TEST(Palette, GradientRunsFromBottomTrailingToTopLeading) {
    const QRectF rect(0, 0, 80, 26);
    // Left to right, the gradient starts at the bottom-right corner in the accent and ends
    // top-left in the gradient colour.
    const QLinearGradient ltr = accentGradient.resolve(rect, Appearance::light, Qt::LeftToRight);
    EXPECT_EQ(ltr.start(), rect.bottomRight());
    EXPECT_EQ(ltr.finalStop(), rect.topLeft());
    EXPECT_EQ(ltr.stops().front().second, AccentColor.resolve(Appearance::light));
    EXPECT_EQ(ltr.stops().back().second, GradientColor.resolve(Appearance::light));
    // Right to left, the start mirrors to the bottom-left corner, and the dark appearance supplies
    // its own accent.
    const QLinearGradient rtl = accentGradient.resolve(rect, Appearance::dark, Qt::RightToLeft);
    EXPECT_EQ(rtl.start(), rect.bottomLeft());
    EXPECT_EQ(rtl.stops().front().second, AccentColor.resolve(Appearance::dark));
}

// The strongest contrast any pixel of the row has with the menu's ground.
double strongestContrast(const QImage& image, const QRect& row, const QColor& ground) {
    // A colour's ratio with itself is 1, so 1 is the floor; an empty row returns it unchanged.
    double strongest = 1.0;
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = row.left(); x <= row.right(); ++x) {
            strongest = std::max(strongest, test::contrastRatio(image.pixelColor(x, y), ground));
        }
    }
    return strongest;
}

TEST(Palette, ADisabledMenuEntryIsDimmerThanAnEnabledOneInBothAppearances) {
    // Fusion is set so the rendering does not depend on the platform style; the style is declared
    // before the loop, so it outlives every menu that uses it.
    const auto style = std::unique_ptr<QStyle>(QStyleFactory::create(QStringLiteral("Fusion")));
    for (const auto appearance : both) {
        SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
        QMenu menu;
        menu.setStyle(style.get());
        menu.setPalette(qtPalette(appearance));
        // A fixed font and pixel size keep the rendered glyphs the same from run to run.
        QFont font("DejaVu Sans");
        font.setPixelSize(13);
        menu.setFont(font);
        // The same text in both rows, so that only the state tells them apart.
        QAction* disabledEntry = menu.addAction(QStringLiteral("Back"));
        disabledEntry->setEnabled(false);
        QAction* enabledEntry = menu.addAction(QStringLiteral("Back"));
        menu.ensurePolished();
        menu.adjustSize();
        const QImage image = menu.grab().toImage();
        const QColor ground = qtPalette(appearance).color(QPalette::Window);
        // The strongest pixel of each row is compared, and since both rows hold the same text only
        // the enabled state can make them differ.
        const double disabled =
            strongestContrast(image, menu.actionGeometry(disabledEntry), ground);
        const double enabled = strongestContrast(image, menu.actionGeometry(enabledEntry), ground);
        EXPECT_LT(disabled, enabled);
        EXPECT_GT(disabled, 1.5) << "still legible";
    }
}

TEST(ThemeSwitch, SwitchingReResolvesColoursAndRepaintsWidgets) {
    auto& theme = ThemeSwitch::instance();
    const Appearance before = theme.appearance();
    QSignalSpy changes(&theme, &ThemeSwitch::appearanceChanged);

    // The switch takes effect at once, both for resolve() without an appearance and for the
    // application palette.
    theme.setAppearance(Appearance::dark);
    EXPECT_EQ(BackgroundColor.resolve(), BackgroundColor.resolve(Appearance::dark));
    EXPECT_EQ(HoverColor.resolve(), HoverColor.resolve(Appearance::dark));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              BackgroundColor.resolve(Appearance::dark));
    QWidget window;
    // The child belongs to window and is deleted with it.
    QWidget& widget = *new QWidget(&window);
    window.show();
    EXPECT_EQ(widget.palette().color(QPalette::WindowText),
              ForegroundColor.resolve(Appearance::dark));

    theme.setAppearance(Appearance::light);
    QCoreApplication::processEvents();  // widgets learn of the new palette through posted events
    EXPECT_EQ(BackgroundColor.resolve(), BackgroundColor.resolve(Appearance::light));
    EXPECT_EQ(widget.palette().color(QPalette::WindowText),
              ForegroundColor.resolve(Appearance::light));
    // Each of the two switches emits appearanceChanged once; the restore below comes after the
    // count.
    EXPECT_EQ(changes.count(), 2);
    // Restores the shared switch so the tests that follow see the appearance they started with.
    theme.setAppearance(before);
}

}  // namespace
}  // namespace orvane
