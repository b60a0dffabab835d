#include <gtest/gtest.h>

#include <QColorDialog>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "support/Contrast.h"
#include "ui/ColorPanel.h"
#include "ui/CustomColorPicker.h"
#include "ui/Palette.h"
#include "ui/ThemeSwitch.h"

namespace orvane {
namespace {

TEST(CustomColorPicker, PanelColoursGoToTheLastClickedSwatchOnly) {
    ColorPanel panel;
    CustomColorPicker a(panel);
    CustomColorPicker b(panel);
    a.resize(70, 28);
    b.resize(70, 28);
    a.setSelectColor(Qt::white);
    b.setSelectColor(Qt::white);

    // Before any click the panel's colours go nowhere.
    panel.cp().setCurrentColor(Qt::red);
    EXPECT_EQ(a.selectColor(), QColor(Qt::white));
    EXPECT_EQ(b.selectColor(), QColor(Qt::white));

    QTest::mouseClick(&a, Qt::LeftButton, {}, QPoint(35, 14));
    EXPECT_TRUE(panel.cp().isVisible());
    // Opening does not move the panel to the swatch's colour, nor the swatch to the panel's.
    EXPECT_EQ(panel.cp().currentColor(), QColor(Qt::red));
    EXPECT_EQ(a.selectColor(), QColor(Qt::white));
    // Every intermediate colour reaches the swatch.
    panel.cp().setCurrentColor(Qt::green);
    panel.cp().setCurrentColor(Qt::blue);
    EXPECT_EQ(a.selectColor(), QColor(Qt::blue));

    // A click on the outline reaches the swatch too.
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(0, 0));
    panel.cp().setCurrentColor(Qt::yellow);
    EXPECT_EQ(b.selectColor(), QColor(Qt::yellow));
    EXPECT_EQ(a.selectColor(), QColor(Qt::blue));

    // Closing the panel keeps the receiver.
    panel.cp().close();
    panel.cp().setCurrentColor(Qt::cyan);
    EXPECT_EQ(b.selectColor(), QColor(Qt::cyan));
}

TEST(CustomColorPicker, TheOutlineShowsWhateverColourTheSwatchHolds) {
    ColorPanel panel;
    for (const auto appearance : {Appearance::light, Appearance::dark}) {
        ThemeSwitch::instance().setAppearance(appearance);
        const QColor window = palette::BackgroundColor.resolve();
        for (const QColor colour : {QColor(Qt::black), QColor(Qt::white), window}) {
            SCOPED_TRACE(colour.name().toStdString() +
                         (appearance == Appearance::dark ? " in dark" : " in light"));
            CustomColorPicker swatch(panel);
            swatch.resize(70, 28);
            swatch.setSelectColor(colour);
            QImage image(swatch.size(), QImage::Format_ARGB32);
            image.fill(window);
            swatch.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            // The outline's first pixel on the left edge, against the window and the swatch.
            const QColor edge = image.pixelColor(0, 14);
            EXPECT_GE(test::contrastRatio(edge, window), 3.0);
            EXPECT_EQ(image.pixelColor(35, 14), colour);
        }
    }
    ThemeSwitch::instance().setAppearance(Appearance::light);
}

TEST(CustomColorPicker, ASwatchThatIsGoneStopsReceiving) {
    ColorPanel panel;
    auto swatch = std::make_unique<CustomColorPicker>(panel);
    swatch->tap();
    swatch.reset();
    panel.cp().setCurrentColor(Qt::magenta);  // must not reach freed memory
    EXPECT_TRUE(panel.hasSelectionChanged());
    panel.cp().close();
}

TEST(ColorPanel, IsOneModelessPanelWithoutButtonsOrAlpha) {
    ColorPanel& shared = ColorPanel::shared();
    EXPECT_EQ(&shared, &ColorPanel::shared());
    EXPECT_FALSE(shared.cp().isModal());
    EXPECT_TRUE(shared.cp().testOption(QColorDialog::NoButtons));
    EXPECT_FALSE(shared.cp().testOption(QColorDialog::ShowAlphaChannel));

    // Whatever the panel is given, what it hands on is opaque.
    ColorPanel panel;
    CustomColorPicker swatch(panel);
    swatch.tap();
    panel.cp().setCurrentColor(QColor(255, 0, 0, 128));
    EXPECT_EQ(swatch.selectColor(), QColor(255, 0, 0));
    panel.cp().close();
}

}  // namespace
}  // namespace orvane
