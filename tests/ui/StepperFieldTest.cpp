/*
 * Tests the numeric stepper field, its model, the locale formatter and the slider row through real
 * button clicks, typed keys and rendered pixels. A StepperFieldModel holds the value and the
 * bounds. StepperField shows that value in an editor with up and down buttons, and
 * SliderWithStepperField keeps a slider on the same model. The table fixes the rules: arrows and
 * typing clamp into the bounds, integer models truncate, the display rounds to one fraction digit,
 * and a value set from outside stays unclamped until it is acted on. The last test compares the
 * slider's filled groove with the primary button's face in both appearances.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "ui/ButtonStyle.h"
#include "ui/DecimalFormatter.h"
#include "ui/Palette.h"
#include "ui/SliderWithStepperField.h"
#include "ui/StepperField.h"
#include "ui/StepperFieldModel.h"
#include "ui/StyledButton.h"
#include "ui/ThemeSwitch.h"

namespace orvane {
namespace {

// A fixed locale keeps the separators and grouping in the expected texts the same on every
// machine.
const QLocale english(QLocale::English, QLocale::UnitedStates);

struct StepperCase {
    const char* name;
    bool integer;
    double initial;
    // The user action run on the field, which may be nothing at all.
    std::function<void(StepperField&)> act;
    double expectedValue;
    QString expectedText;  // after editing has ended
};

// Replaces the editor text as a user would, then emits editingFinished by hand, since key clicks
// without Return or a focus change do not end editing.
void type(StepperField& field, const char* text) {
    field.editor().setFocus();
    // Selecting everything first makes the typed text replace the old value instead of being
    // inserted into it.
    field.editor().selectAll();
    QTest::keyClicks(&field.editor(), text);
    emit field.editor().editingFinished();
}

TEST(StepperField, ClampingTable) {
    // Bounds 0 to 10, step 1. Typing 12 writes 10, 2.35 is stored exactly but shown as 2.4, and an
    // integer model keeps 5 from 5.7. A model value of 15 set from outside stays 15 while the
    // editor shows 10, -5 is shown as it is, and a down arrow from 15 lands on 10, not 14.
    const std::vector<StepperCase> cases = {
        {"UpArrowAtTheUpperBoundStays", false, 10, [](StepperField& f) { f.upButton().click(); },
         10, "10"},
        {"DownArrowSteps", false, 10, [](StepperField& f) { f.downButton().click(); }, 9, "9"},
        {"DownArrowAtTheLowerBoundStays", false, 0, [](StepperField& f) { f.downButton().click(); },
         0, "0"},
        {"TypedAboveTheBoundsWritesTheUpperBound", false, 5, [](StepperField& f) { type(f, "12"); },
         10, "10"},
        {"TypedBelowTheBoundsWritesTheLowerBound", false, 5, [](StepperField& f) { type(f, "-3"); },
         0, "0"},
        {"TextThatIsNoNumberChangesNothing", false, 5, [](StepperField& f) { type(f, "abc"); }, 5,
         "5"},
        {"FractionKept_ShownWithOneDigit", false, 5, [](StepperField& f) { type(f, "2.35"); }, 2.35,
         "2.4"},
        {"IntegerTruncatesTypedFraction", true, 1, [](StepperField& f) { type(f, "5.7"); }, 5, "5"},
        {"IntegerArrowSteps", true, 3, [](StepperField& f) { f.upButton().click(); }, 4, "4"},
        {"AboveTheBoundsFromOutsideShowsTheUpperBound", false, 15, [](StepperField&) {}, 15, "10"},
        {"BelowTheBoundsFromOutsideShowsAsIs", false, -5, [](StepperField&) {}, -5, "-5"},
        {"ArrowFromOutsideTheBoundsClamps", false, 15,
         [](StepperField& f) { f.downButton().click(); }, 10, "10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // integer hands back a raw pointer that the test owns; the plain model is made with new so
        // that both branches fill one unique_ptr.
        std::unique_ptr<StepperFieldModel> model(
            c.integer ? StepperFieldModel::integer(0, 10, 1, nullptr, DecimalFormatter(english))
                      : new StepperFieldModel({0, 10}, 1, nullptr, DecimalFormatter(english)));
        // setBoundValue stores the start value unclamped, which is how the table places values
        // outside 0 to 10.
        model->setBoundValue(c.initial);
        StepperField field(*model);
        field.resize(field.sizeHint());
        c.act(field);
        // The double comparison allows for rounding, so 2.35 matches.
        EXPECT_DOUBLE_EQ(model->value(), c.expectedValue);
        EXPECT_EQ(field.editor().text(), c.expectedText);
    }
}

TEST(StepperField, ArrowsChangeTheTextAtOnce_TypingLeavesTheTextAlone) {
    // With step 2.5 over 0 to 100, one up click from 0 gives 2.5.
    StepperFieldModel model({0, 100}, 2.5, nullptr, DecimalFormatter(english));
    StepperField field(model);
    field.upButton().click();
    EXPECT_EQ(field.editor().text(), "2.5");
    field.editor().setFocus();
    field.editor().selectAll();
    QTest::keyClicks(&field.editor(), "7.25");
    // No editingFinished is sent here, so the model follows the keystrokes while the editor text
    // stays as typed.
    EXPECT_DOUBLE_EQ(model.value(), 7.25);
    EXPECT_EQ(field.editor().text(), "7.25") << "not rewritten while the user types";
}

TEST(StepperFieldModel, WritesOnlyWhatDiffers) {
    StepperFieldModel model({0, 10}, 1, nullptr, DecimalFormatter(english));
    // 15 lies above the bounds, yet setBoundValue keeps it as is.
    model.setBoundValue(15);
    QSignalSpy writes(&model, &StepperFieldModel::valueChanged);
    // The same value writes nothing, even outside the bounds.
    model.textWritten("15");
    model.setValue(15);
    EXPECT_EQ(writes.count(), 0);
    // Not-a-number is never equal and clamps to the upper bound.
    model.setBoundValue(3);
    model.setValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(model.value(), 10);
}

TEST(DecimalFormatter, OneFractionDigitInTheLocale) {
    const DecimalFormatter en(english);
    EXPECT_EQ(en.string(2.0), "2");
    EXPECT_EQ(en.string(2.35), "2.4");
    EXPECT_EQ(en.string(1234.5), "1,234.5");
    // -0.04 rounds to zero at one digit and is shown without a minus sign.
    EXPECT_EQ(en.string(-0.04), "0");
    // Parsing accepts the locale's group separator.
    EXPECT_EQ(en.number("1,234.5"), 1234.5);
    EXPECT_EQ(en.number("x"), std::nullopt);
    EXPECT_EQ(en.number(""), std::nullopt);
    // The German locale swaps the separators, so the comma is the decimal point.
    const DecimalFormatter de(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(de.string(2.5), "2,5");
    EXPECT_EQ(de.number("2,5"), 2.5);
}

TEST(SliderWithStepperField, SliderAndFieldMoveTogether) {
    std::unique_ptr<StepperFieldModel> model(
        StepperFieldModel::integer(0, 1000, 10, nullptr, DecimalFormatter(english)));
    // 60 limits the field's width, as the last check shows.
    SliderWithStepperField row(*model, 60);
    // Dragging to 350.9 writes 350.
    row.slider().setValue(SliderWithStepperField::positionOf(model->bounds(), 350.9));
    EXPECT_EQ(model->value(), 350);
    EXPECT_EQ(row.stepperField().editor().text(), "350");
    // Typing moves the slider.
    type(row.stepperField(), "500");
    // 500 is half of 0 to 1000, so the slider sits at half its resolution.
    EXPECT_EQ(row.slider().value(), SliderWithStepperField::sliderResolution / 2);
    EXPECT_LE(row.stepperField().maximumWidth(), 60);
}

// A widget drawn on the window's colour.
QImage drawnOnWindow(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(palette::BackgroundColor.resolve());
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Averages red, green and blue over the rectangle, right and bottom edges included, ignoring
// alpha; the area must not be empty.
QColor meanColour(const QImage& image, const QRect& area) {
    double red = 0, green = 0, blue = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            red += pixel.red();
            green += pixel.green();
            blue += pixel.blue();
        }
    }
    const double count = double(area.width()) * area.height();
    return QColor(int(std::lround(red / count)), int(std::lround(green / count)),
                  int(std::lround(blue / count)));
}

TEST(SliderWithStepperField, FilledGrooveShowsTheAccentOfThePrimaryButtonInBothAppearances) {
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
        // ThemeSwitch is a shared instance, so the appearance is reset at the end for the tests
        // that follow.
        ThemeSwitch::instance().setAppearance(appearance);

        // The Export button's face, without a label, inside its rounded corners.
        StyledButton button(ButtonStyle::dialogPrimary(false));
        button.resize(72, 30);
        // Insetting by 6 on every side leaves a 60 by 18 face for the average.
        const QColor accent =
            meanColour(drawnOnWindow(button), button.rect().adjusted(6, 6, -6, -6));

        std::unique_ptr<StepperFieldModel> model(
            StepperFieldModel::integer(0, 1000, 10, nullptr, DecimalFormatter(english)));
        // 500 of 0 to 1000 puts the handle near the middle, leaving a long filled run to its left.
        model->setValue(500);
        SliderWithStepperField row(*model, 60);
        row.resize(320, row.sizeHint().height());
        row.show();
        QSlider& slider = row.slider();
        // The option is built by hand the way the slider fills it, so subControlRect returns the
        // groove and handle rectangles the slider paints with.
        QStyleOptionSlider option;
        option.initFrom(&slider);
        option.orientation = slider.orientation();
        option.minimum = slider.minimum();
        option.maximum = slider.maximum();
        option.sliderPosition = slider.sliderPosition();
        option.sliderValue = slider.value();
        option.subControls = QStyle::SC_All;
        const QRect groove = slider.style()->subControlRect(QStyle::CC_Slider, &option,
                                                            QStyle::SC_SliderGroove, &slider);
        const QRect handle = slider.style()->subControlRect(QStyle::CC_Slider, &option,
                                                            QStyle::SC_SliderHandle, &slider);
        // The filled part between the groove's rounded start and the handle, its edges left out.
        const QRect filled(QPoint(groove.left() + 4, groove.top() + 2),
                           QPoint(handle.left() - 4, groove.bottom() - 2));
        // At least 40 pixels wide and not empty, so the mean is taken over enough pixels.
        ASSERT_GT(filled.width(), 40);
        ASSERT_GT(filled.height(), 0);
        const QImage image = drawnOnWindow(slider);
        const QColor fill = meanColour(image, filled);

        // Each channel may differ from the button's face by up to 4.
        EXPECT_NEAR(fill.red(), accent.red(), 4)
            << fill.name().toStdString() << " against " << accent.name().toStdString();
        EXPECT_NEAR(fill.green(), accent.green(), 4);
        EXPECT_NEAR(fill.blue(), accent.blue(), 4);
        // The handle is drawn over the groove: above the groove, where only the handle reaches,
        // something stands out from the window.
        const QColor window = palette::BackgroundColor.resolve();
        int standsOut = 0;
        // The rows run from the handle's top to two rows above the groove, where only the handle
        // is drawn.
        for (int y = handle.top(); y < groove.top() - 1; ++y) {
            for (int x = handle.left(); x <= handle.right(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                standsOut = std::max({standsOut, std::abs(pixel.red() - window.red()),
                                      std::abs(pixel.green() - window.green()),
                                      std::abs(pixel.blue() - window.blue())});
            }
        }
        // At least one channel of one pixel must differ from the window by 30 or more.
        EXPECT_GE(standsOut, 30);
    }
    ThemeSwitch::instance().setAppearance(Appearance::light);
}

}  // namespace
}  // namespace orvane
