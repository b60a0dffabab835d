#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <cmath>
#include <limits>
#include <optional>

#include "ui/DecimalFormatter.h"
#include "ui/SliderWithStepperField.h"
#include "ui/StepperField.h"
#include "ui/StepperFieldModel.h"

namespace orvane {
namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);

struct StepperCase {
    const char* name;
    bool integer;
    double initial;
    std::function<void(StepperField&)> act;
    double expectedValue;
    QString expectedText;  // after editing has ended
};

void type(StepperField& field, const char* text) {
    field.editor().setFocus();
    field.editor().selectAll();
    QTest::keyClicks(&field.editor(), text);
    emit field.editor().editingFinished();
}

TEST(StepperField, ClampingTable) {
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
        std::unique_ptr<StepperFieldModel> model(
            c.integer ? StepperFieldModel::integer(0, 10, 1, nullptr, DecimalFormatter(english))
                      : new StepperFieldModel({0, 10}, 1, nullptr, DecimalFormatter(english)));
        model->setBoundValue(c.initial);
        StepperField field(*model);
        field.resize(field.sizeHint());
        c.act(field);
        EXPECT_DOUBLE_EQ(model->value(), c.expectedValue);
        EXPECT_EQ(field.editor().text(), c.expectedText);
    }
}

TEST(StepperField, ArrowsChangeTheTextAtOnce_TypingLeavesTheTextAlone) {
    StepperFieldModel model({0, 100}, 2.5, nullptr, DecimalFormatter(english));
    StepperField field(model);
    field.upButton().click();
    EXPECT_EQ(field.editor().text(), "2.5");
    field.editor().setFocus();
    field.editor().selectAll();
    QTest::keyClicks(&field.editor(), "7.25");
    EXPECT_DOUBLE_EQ(model.value(), 7.25);
    EXPECT_EQ(field.editor().text(), "7.25") << "not rewritten while the user types";
}

TEST(StepperFieldModel, WritesOnlyWhatDiffers) {
    StepperFieldModel model({0, 10}, 1, nullptr, DecimalFormatter(english));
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
    EXPECT_EQ(en.string(-0.04), "0");
    EXPECT_EQ(en.number("1,234.5"), 1234.5);
    EXPECT_EQ(en.number("x"), std::nullopt);
    EXPECT_EQ(en.number(""), std::nullopt);
    const DecimalFormatter de(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(de.string(2.5), "2,5");
    EXPECT_EQ(de.number("2,5"), 2.5);
}

TEST(SliderWithStepperField, SliderAndFieldMoveTogether) {
    std::unique_ptr<StepperFieldModel> model(
        StepperFieldModel::integer(0, 1000, 10, nullptr, DecimalFormatter(english)));
    SliderWithStepperField row(*model, 60);
    // Dragging to 350.9 writes 350.
    row.slider().setValue(SliderWithStepperField::positionOf(model->bounds(), 350.9));
    EXPECT_EQ(model->value(), 350);
    EXPECT_EQ(row.stepperField().editor().text(), "350");
    // Typing moves the slider.
    type(row.stepperField(), "500");
    EXPECT_EQ(row.slider().value(), SliderWithStepperField::sliderResolution / 2);
    EXPECT_LE(row.stepperField().maximumWidth(), 60);
}

}  // namespace
}  // namespace orvane
