#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include "support/Contrast.h"
#include "ui/Palette.h"
#include "ui/StyledToggle.h"
#include "ui/ThemeSwitch.h"

namespace orvane {
namespace {

using namespace palette;

QImage renderOf(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST(StyledToggle, AClickAnywhereTurnsItOver) {
    struct Case {
        ToggleStyle style;
        QPoint where;  // on the label, on the indicator, on an empty part of a tile
    };
    const Case cases[] = {{ToggleStyle::metroCheckBox, {60, 12}},
                          {ToggleStyle::metroCheckBox, {10, 12}},
                          {ToggleStyle::metroRadio, {60, 12}},
                          {ToggleStyle::metroFlat, {2, 2}},
                          {ToggleStyle::noReact, {5, 5}}};
    for (const auto& c : cases) {
        StyledToggle toggle(c.style, QStringLiteral("Selected slides"));
        toggle.resize(150, 24);
        QSignalSpy toggled(&toggle, &QAbstractButton::toggled);
        QTest::mouseClick(&toggle, Qt::LeftButton, {}, c.where);
        EXPECT_TRUE(toggle.isOn());
        // A radio that is on turns off: the style makes no group exclusive.
        QTest::mouseClick(&toggle, Qt::LeftButton, {}, c.where);
        EXPECT_FALSE(toggle.isOn());
        EXPECT_EQ(toggled.count(), 2);
    }
}

TEST(StyledToggle, CheckBoxShowsExactlyOneLayer) {
    ThemeSwitch::instance().setAppearance(Appearance::light);
    StyledToggle box(ToggleStyle::metroCheckBox, QStringLiteral("Option"));
    box.resize(box.sizeHint());
    const QPoint centre(4 + 8, box.height() / 2);
    EXPECT_EQ(renderOf(box).pixelColor(centre), BackgroundColor.resolve(Appearance::light));
    EXPECT_EQ(renderOf(box).pixelColor(4, box.height() / 2),
              ControlBorderColor.resolve(Appearance::light));
    box.setChecked(true);
    const QImage on = renderOf(box);
    // The mark in the ideal foreground somewhere inside the box, the gradient at its edge.
    bool mark = false;
    for (int x = 7; x < 17; ++x) {
        for (int y = 0; y < box.height(); ++y) {
            mark = mark || on.pixelColor(x, y) == IdealForegroundColor.resolve(Appearance::light);
        }
    }
    EXPECT_TRUE(mark);
    EXPECT_NE(on.pixelColor(5, box.height() / 2), BackgroundColor.resolve(Appearance::light));
}

TEST(StyledToggle, RadioOnShowsADotInTheMiddle) {
    ThemeSwitch::instance().setAppearance(Appearance::dark);
    StyledToggle radio(ToggleStyle::metroRadio, QStringLiteral("All slides"));
    radio.resize(radio.sizeHint());
    radio.setChecked(true);
    const QImage image = renderOf(radio);
    EXPECT_EQ(image.pixelColor(4 + 8, radio.height() / 2),
              IdealForegroundColor.resolve(Appearance::dark));
    ThemeSwitch::instance().setAppearance(Appearance::light);
}

TEST(StyledToggle, FlatTileIsTintedWhileOn) {
    ThemeSwitch::instance().setAppearance(Appearance::light);
    StyledToggle tile(ToggleStyle::metroFlat);
    tile.resize(24, 24);
    EXPECT_LE(renderOf(tile).pixelColor(12, 12).alpha(), 1);
    tile.setChecked(true);
    const QColor on = renderOf(tile).pixelColor(12, 12);
    const QColor highlight = HighlightColor.resolve(Appearance::light);
    EXPECT_NEAR(on.alpha(), highlight.alpha(), 1);
}

TEST(StyledToggle, LongLabelsAreCutToOneLine_ExceptLabelOnly) {
    const QString longText(200, QChar('w'));
    StyledToggle box(ToggleStyle::metroCheckBox, longText);
    StyledToggle shortBox(ToggleStyle::metroCheckBox, QStringLiteral("w"));
    // One line, however long the label.
    EXPECT_EQ(box.sizeHint().height(), shortBox.sizeHint().height());
    EXPECT_LT(box.minimumSizeHint().width(), 30);
    StyledToggle label(ToggleStyle::noReact, longText);
    EXPECT_GE(label.sizeHint().width(), box.fontMetrics().horizontalAdvance(longText));
}

// The outline of an unchecked radio or check box against the window behind it, on the pixels
// drawn: on each of its four sides the outline's strongest pixel stands out from the background by
// at least 3:1, in both appearances, on the settings' background and on the tools' own.
TEST(StyledToggle, UncheckedOutlinesStandOutFromTheWindow) {
    for (const auto appearance : {Appearance::light, Appearance::dark}) {
        ThemeSwitch::instance().setAppearance(appearance);
        for (const ThemedColor* window : {&SettingBackgroundColor, &BackgroundColor}) {
            for (const auto style : {ToggleStyle::metroRadio, ToggleStyle::metroCheckBox}) {
                SCOPED_TRACE(std::string(appearance == Appearance::dark ? "dark" : "light") +
                             (window == &BackgroundColor ? ", tool window" : ", settings") +
                             (style == ToggleStyle::metroRadio ? ", radio" : ", check box"));
                StyledToggle toggle(style, QStringLiteral("PowerPoint"));
                toggle.resize(toggle.sizeHint());
                const QColor background = window->resolve(appearance);
                QImage image(toggle.size(), QImage::Format_ARGB32);
                image.fill(background);
                toggle.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
                // The 16-pixel indicator after the 4-pixel margin, centred vertically.
                const int left = 4;
                const int top = (toggle.height() - 16) / 2;
                const auto strongest = [&](QPoint from, QPoint step) {
                    double most = 1;
                    for (int i = 0; i < 4; ++i, from += step) {
                        most =
                            std::max(most, test::contrastRatio(image.pixelColor(from), background));
                    }
                    return most;
                };
                // From just outside each side inwards, across the outline.
                EXPECT_GE(strongest({left - 1, top + 8}, {1, 0}), 3.0) << "leading side";
                EXPECT_GE(strongest({left + 16, top + 8}, {-1, 0}), 3.0) << "trailing side";
                EXPECT_GE(strongest({left + 8, top - 1}, {0, 1}), 3.0) << "top";
                EXPECT_GE(strongest({left + 8, top + 16}, {0, -1}), 3.0) << "bottom";
            }
        }
    }
    ThemeSwitch::instance().setAppearance(Appearance::light);
}

}  // namespace
}  // namespace orvane
