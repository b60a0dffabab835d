/*
 * Checks how colour descriptions are read and written: colorFromDescription picks a colour space
 * from the text and takes the trailing numbers as its components, loadColor and storeColor carry a
 * colour through the settings of a TestPlatform, and colorDescription always writes the sRGB form.
 * Table cases run under SCOPED_TRACE, so a failing row is reported by its name.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QPalette>

#include "imagetools/ColorDescription.h"
#include "support/TestPlatform.h"

namespace orvane {
namespace {

// One row of the table: the text to read and the sRGB components expected, compared within 2e-3 so
// that converted forms such as the gamma gray can still match.
struct ColorCase {
    const char* name;
    std::string description;
    float red, green, blue, alpha;
};

TEST(ColorDescription, ReadsEachFormByItsFirstMatchingRow) {
    // Unusable text falls back to opaque black (0, 0, 0, 1), as the lower-case cmyk, Lab, empty
    // and unknown catalogue rows show. Display P3 is matched ahead of CMYK and LCD in the same
    // text, and only the last numbers count: with five numbers after the sRGB name, the leading 9
    // is dropped. For CMYK, cyan 1 with no magenta, yellow or black gives red 0, green 1, blue 1.
    const std::vector<ColorCase> cases{
        {"srgb red", "sRGB IEC61966-2.1 colorspace 1 0 0 1", 1, 0, 0, 1},
        {"gray gamma black", "Generic Gray Gamma 2.2 Profile colorspace 0 1", 0, 0, 0, 1},
        // A gamma-2.2 gray of 0.5 is the same light as sRGB 0.5038.
        {"calibrated white as gamma 2.2 gray", "NSCalibratedWhiteColorSpace 0.5 1", 0.5038f,
         0.5038f, 0.5038f, 1},
        {"calibrated rgb", "NSCalibratedRGBColorSpace 0 0 1 0.5", 0, 0, 1, 0.5},
        {"generic cmyk cyan", "Generic CMYK colorspace 1 0 0 0 1", 0, 1, 1, 1},
        {"cmyk anywhere", "Device CMYK colours 0 0 0 0 1", 1, 1, 1, 1},
        {"lower-case cmyk is no form", "device cmyk 0 0 0 0 1", 0, 0, 0, 1},
        {"lcd as srgb", "Color LCD colorspace 0 0 1 1", 0, 0, 1, 1},
        {"lcd anywhere", "My LCD screen 0 1 0 1", 0, 1, 0, 1},
        {"display p3 before cmyk and lcd", "Display P3 colorspace CMYK LCD 1 1 1 0.5", 1, 1, 1,
         0.5},
        {"only the last pieces count", "sRGB IEC61966-2.1 colorspace 9 0.1 0.2 0.3 1", 0.1f, 0.2f,
         0.3f, 1},
        {"repeated blanks", "sRGB IEC61966-2.1 colorspace  0   1 0 1 ", 0, 1, 0, 1},
        {"values passed unclamped", "sRGB IEC61966-2.1 colorspace 1.5 -0.2 0 1", 1.5f, -0.2f, 0, 1},
        {"sign and exponent", "sRGB IEC61966-2.1 colorspace +1 5e-1 0 1", 1, 0.5f, 0, 1},
        {"comma is not a decimal point", "sRGB IEC61966-2.1 colorspace 0,5 0 0 1", 0, 0, 0, 1},
        {"too few numbers", "sRGB IEC61966-2.1 colorspace 1 0", 0, 0, 0, 1},
        {"another colour space", "Generic Lab colorspace 50 0 0 1", 0, 0, 0, 1},
        {"empty text", "", 0, 0, 0, 1},
        {"unknown catalogue colour", "Catalog color: System noSuchColor", 0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QColor color = colorFromDescription(c.description);
        EXPECT_NEAR(color.redF(), c.red, 2e-3);
        EXPECT_NEAR(color.greenF(), c.green, 2e-3);
        EXPECT_NEAR(color.blueF(), c.blue, 2e-3);
        EXPECT_NEAR(color.alphaF(), c.alpha, 2e-3);
    }
}

// Display P3 red is converted into sRGB without clamping, so components outside 0..1 come through
// as extended values.
TEST(ColorDescription, DisplayP3ConvertsIntoSrgb) {
    // P3's pure red lies outside sRGB: more than full red, negative green and blue.
    const QColor color = colorFromDescription("Display P3 colorspace 1 0 0 1");
    EXPECT_GT(color.redF(), 1.0f);
    EXPECT_LT(color.greenF(), 0.0f);
    EXPECT_LT(color.blueF(), 0.0f);
}

// The catalogue form looks up the named system colour in the application palette; controlColor
// must equal the active Button role.
TEST(ColorDescription, CatalogueColourComesFromTheSystemPalette) {
    const QColor expected = QGuiApplication::palette().color(QPalette::Active, QPalette::Button);
    EXPECT_EQ(colorFromDescription("Catalog color: System controlColor").rgba(), expected.rgba());
}

// A missing key, a number, and even a valid sRGB description stored as raw data rather than as
// text all load as black.
TEST(ColorDescription, LoadColor_NothingUsableStored_IsBlack) {
    test::TestPlatform platform;
    EXPECT_EQ(loadColor("JoinImagesUiSettings.background"), QColor(Qt::black));
    platform.settings.setNumber("JoinImagesUiSettings.background", 1.0);
    EXPECT_EQ(loadColor("JoinImagesUiSettings.background"), QColor(Qt::black));
    platform.settings.setData("JoinImagesUiSettings.background",
                              QByteArray("sRGB IEC61966-2.1 colorspace 1 0 0 1"));
    EXPECT_EQ(loadColor("JoinImagesUiSettings.background"), QColor(Qt::black));
}

// The round trip keeps each component within 1e-4, including transparency and values outside 0..1.
TEST(ColorDescription, StoredColoursReadBackUnchanged) {
    test::TestPlatform platform;
    const std::vector<QColor> colors{
        QColor(Qt::red),
        QColor(255, 128, 0),
        QColor(12, 34, 56, 64),
        QColor(Qt::transparent),
        QColor::fromRgbF(0.3f, 0.6f, 0.9f, 0.25f),
        QColor::fromRgbF(1.5f, -0.25f, 0.5f, 1.0f),
    };
    for (const auto& color : colors) {
        SCOPED_TRACE(color.name(QColor::HexArgb).toStdString());
        storeColor("key", color);
        const QColor back = loadColor("key");
        EXPECT_NEAR(back.redF(), color.redF(), 1e-4);
        EXPECT_NEAR(back.greenF(), color.greenF(), 1e-4);
        EXPECT_NEAR(back.blueF(), color.blueF(), 1e-4);
        EXPECT_NEAR(back.alphaF(), color.alphaF(), 1e-4);
        // Out-of-range fromRgbF values give an extended spec that 16-bit channels cannot hold, so
        // exact 16-bit equality is checked only for plain Rgb colours.
        if (color.spec() == QColor::Rgb) {
            EXPECT_EQ(back.rgba64(), color.rgba64());
        }
    }
}

// Any colour is written in the sRGB form: an HSV white converts to 1 1 1 1, and an invalid QColor
// is written as opaque black.
TEST(ColorDescription, WritesTheSrgbForm) {
    test::TestPlatform platform;
    storeColor("key", QColor(Qt::red));
    EXPECT_EQ(platform.settings.string("key"), "sRGB IEC61966-2.1 colorspace 1 0 0 1");
    EXPECT_EQ(colorDescription(QColor::fromHsvF(0, 0, 1, 1)),
              "sRGB IEC61966-2.1 colorspace 1 1 1 1");
    EXPECT_EQ(colorDescription(QColor()), "sRGB IEC61966-2.1 colorspace 0 0 0 1");
}

}  // namespace
}  // namespace orvane
