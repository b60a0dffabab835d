/*
 * Tests slide range selection in three layers: SlideRangeText parsing typed numbers, the selector
 * model, and the selector widget. The model is bound to a RangeHolder through SlideRangeBinding
 * and writes the mode, the range and the export-enabled flag into it. Choosing a kind asks the
 * host, which is picked through a callback at each query. Typing only parses the text locally. The
 * view tests click the kind buttons, type into the field and press the hidden-slides box, then
 * check the holder and the host calls.
 */
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "imagetools/FakeExportHost.h"
#include "imagetools/SlideRangeSelector.h"
#include "imagetools/SlideRangeSelectorModel.h"
#include "imagetools/SlideRangeText.h"
#include "support/TestPlatform.h"
#include "ui/FocusableTextField.h"
#include "ui/StyledToggle.h"

namespace orvane {

// The four values a tool view model lends the selector, under the tools' names.
class RangeHolder : public QObject {
    Q_OBJECT

public:
    SlideRangeKind selectedRangeMode() const { return m_mode; }
    // Each setter emits its signal even when the value is unchanged.
    void setSelectedRangeMode(SlideRangeKind value) {
        m_mode = value;
        emit selectedRangeModeChanged();
    }
    bool includeHiddenSlides() const { return m_includeHidden; }
    void setIncludeHiddenSlides(bool value) {
        m_includeHidden = value;
        emit includeHiddenSlidesChanged();
    }
    std::vector<std::int64_t> slideRange() const { return m_range; }
    void setSlideRange(std::vector<std::int64_t> value) {
        m_range = std::move(value);
        emit slideRangeChanged();
    }
    bool isExportButtonEnabled() const { return m_valid; }
    void setIsExportButtonEnabled(bool value) {
        m_valid = value;
        emit isExportButtonEnabledChanged();
    }

signals:
    void selectedRangeModeChanged();
    void includeHiddenSlidesChanged();
    void slideRangeChanged();
    void isExportButtonEnabledChanged();

private:
    // Starts with all slides, hidden slides included, an empty range and export enabled; the view
    // test expects the hidden-slides box to begin checked.
    SlideRangeKind m_mode = SlideRangeKind::allSlides;
    bool m_includeHidden = true;
    std::vector<std::int64_t> m_range;
    bool m_valid = true;
};

namespace {

using Numbers = std::vector<std::int64_t>;
using test::FakeExportHost;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct TextCase {
    const char* name;
    QString text;
    // std::nullopt means the text must be refused.
    std::optional<Numbers> numbers;  // none: the text is refused
};

// Inclusive at both ends: from(2, 4) gives 2, 3, 4; a first greater than last gives an empty list.
Numbers from(std::int64_t first, std::int64_t last) {
    Numbers numbers;
    for (auto number = first; number <= last; ++number) {
        numbers.push_back(number);
    }
    return numbers;
}

TEST(SlideRangeText, ParsesValidTextsAndRefusesTheRest) {
    // The expected outcomes show the parse rules. Ranges come before single numbers, each in typed
    // order. Descending ranges expand ascending. A number already produced is dropped. Zero
    // passes. Each number may be at most 2147483647. At most 10000 numbers may come out in total:
    // "1-5000,5001-10000,3" gives 10001 and is refused.
    const std::vector<TextCase> cases{
        {"single", "7", Numbers{7}},
        {"list", "1,3,5", Numbers{1, 3, 5}},
        {"range", "2-6", Numbers{2, 3, 4, 5, 6}},
        {"ranges come before single numbers", "1,3-5,9", Numbers{3, 4, 5, 1, 9}},
        {"descending range ascends", "10-2", from(2, 10)},
        {"5-3 and 3-5 alike", "5-3", Numbers{3, 4, 5}},
        {"zero passes while typing", "0", Numbers{0}},
        {"leading zeros", "007", Numbers{7}},
        {"blank and line break around", " 1-3\n", Numbers{1, 2, 3}},
        {"later repeat dropped", "2,1-3", Numbers{1, 2, 3}},
        {"unsorted", "9,2-4,3,1", Numbers{2, 3, 4, 9, 1}},
        {"largest slide number", "2147483647", Numbers{2147483647}},
        {"largest expansion", "1-10000", from(1, 10000)},
        {"empty", "", std::nullopt},
        {"only blanks", "  ", std::nullopt},
        {"trailing comma", "1,", std::nullopt},
        {"leading comma", ",1", std::nullopt},
        {"empty item", "1,,2", std::nullopt},
        {"blank after comma", "1, 2", std::nullopt},
        {"three numbers in a range", "1-2-3", std::nullopt},
        {"sign", "-1", std::nullopt},
        {"open range", "1-", std::nullopt},
        {"letter", "a", std::nullopt},
        {"full-width digit", QString::fromUtf8("\xEF\xBC\x91"), std::nullopt},
        {"Arabic-Indic digit", QString::fromUtf8("\xD9\xA3"), std::nullopt},
        {"beyond a 64-bit integer", "99999999999999999999999", std::nullopt},
        {"beyond a slide number", "2147483648", std::nullopt},
        {"range end beyond a slide number", "1-2147483648", std::nullopt},
        {"expansion too large", "1-10001", std::nullopt},
        {"expansion too large across items", "1-5000,5001-10000,3", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Parse receives only trimmed text, so blanks around " 1-3\n" pass while the inner blank
        // in "1, 2" is refused.
        const QString trimmed = SlideRangeText::trimmed(c.text);
        EXPECT_EQ(SlideRangeText::parse(trimmed), c.numbers);
    }
}

class SlideRangeSelectorModelTest : public ::testing::Test {
protected:
    test::TestPlatform platform;
    FakeExportHost host;
    RangeHolder holder;
    // The host callback returns this fixture's fake export host.
    SlideRangeSelectorModel model{SlideRangeBinding::of(holder),
                                  [this]() -> const AppleScriptBase& { return host; }};

    std::vector<FakeExportHost::Call> queries() const { return host.calls(); }
};

TEST_F(SlideRangeSelectorModelTest, ChoosingAKindTakesTheHostsSortedAnswer) {
    host.slideIndices = std::vector<std::int32_t>{1, 3, 4};
    holder.setIncludeHiddenSlides(false);

    model.selectRangeMode(SlideRangeKind::allSlides);

    EXPECT_EQ(queries(), (std::vector<FakeExportHost::Call>{
                             {"getSlideIndices", {"allSlides", "false", "", "true"}}}));
    EXPECT_THAT(holder.slideRange(), ElementsAre(1, 3, 4));
    EXPECT_TRUE(holder.isExportButtonEnabled());
}

TEST_F(SlideRangeSelectorModelTest, NoSlidesOrNoAnswerMakeTheRangeInvalid) {
    // Two answers are tried in turn: an empty list and no answer at all.
    for (const auto& answer :
         {std::optional<std::vector<std::int32_t>>{std::vector<std::int32_t>{}},
          std::optional<std::vector<std::int32_t>>{}}) {
        holder.setSlideRange({7});
        holder.setIsExportButtonEnabled(true);
        host.slideIndices = answer;

        model.selectRangeMode(SlideRangeKind::selectedSlides);

        // The mode is still taken even though the range comes out empty and invalid.
        EXPECT_EQ(holder.selectedRangeMode(), SlideRangeKind::selectedSlides);
        EXPECT_THAT(holder.slideRange(), IsEmpty());
        EXPECT_FALSE(holder.isExportButtonEnabled());
    }
}

TEST_F(SlideRangeSelectorModelTest, PressingTheChosenKindAgainAsksTheHostAgain) {
    model.selectRangeMode(SlideRangeKind::allSlides);
    host.slideIndices = std::vector<std::int32_t>{1, 2};

    // Choosing the kind that is already chosen still queries the host, so its new answer is taken.
    model.selectRangeMode(SlideRangeKind::allSlides);

    EXPECT_EQ(host.operations().size(), 2u);
    EXPECT_THAT(holder.slideRange(), ElementsAre(1, 2));
}

TEST_F(SlideRangeSelectorModelTest, TypingParsesTheTextWithoutAskingTheHost) {
    model.selectRangeMode(SlideRangeKind::arraySlides);
    // Counts the calls so far, so only calls made by typing would show up afterwards.
    const auto asked = host.calls().size();

    model.setSlideRangeArrayString("9,2-4,3,1");
    EXPECT_THAT(holder.slideRange(), ElementsAre(2, 3, 4, 9, 1));
    EXPECT_TRUE(holder.isExportButtonEnabled());
    // The trimmed string keeps the typed order, not the parsed order.
    EXPECT_EQ(model.slideRangeArrayTrimmedString(), "9,2-4,3,1");

    // The inner blank makes the text invalid, so the range is cleared and export is disabled.
    model.setSlideRangeArrayString("1, 3");
    EXPECT_THAT(holder.slideRange(), IsEmpty());
    EXPECT_FALSE(holder.isExportButtonEnabled());

    EXPECT_EQ(host.calls().size(), asked);
}

TEST_F(SlideRangeSelectorModelTest, ChoosingTypedNumbersSendsTheParsedTextToTheHost) {
    // Sent as parsed numbers joined by commas: " 5,2 " trims to "5,2" and parses to 5, 2, so "5,2"
    // goes to the host.
    model.setSlideRangeArrayString(" 5,2 ");
    host.slideIndices = std::vector<std::int32_t>{2};

    model.selectRangeMode(SlideRangeKind::arraySlides);

    EXPECT_EQ(queries(), (std::vector<FakeExportHost::Call>{
                             {"getSlideIndices", {"arraySlides", "true", "5,2", "true"}}}));
    EXPECT_THAT(holder.slideRange(), ElementsAre(2));
    EXPECT_TRUE(holder.isExportButtonEnabled());
}

TEST_F(SlideRangeSelectorModelTest, AnInvalidTypedTextSendsNoNumbersAndStaysInvalid) {
    model.setSlideRangeArrayString("1-");
    host.slideIndices = std::vector<std::int32_t>{};

    model.selectRangeMode(SlideRangeKind::arraySlides);

    EXPECT_EQ(queries(), (std::vector<FakeExportHost::Call>{
                             {"getSlideIndices", {"arraySlides", "true", "", "true"}}}));
    EXPECT_FALSE(holder.isExportButtonEnabled());
}

TEST_F(SlideRangeSelectorModelTest, LeavingTypedNumbersKeepsTheTextForLater) {
    model.setSlideRangeArrayString("4-6");
    model.selectRangeMode(SlideRangeKind::allSlides);
    // Switching to another kind keeps the typed text.
    EXPECT_EQ(model.slideRangeArrayString(), "4-6");

    model.selectRangeMode(SlideRangeKind::arraySlides);

    // The kept "4-6" is expanded when it is sent: "4,5,6".
    EXPECT_EQ(queries().back(),
              (FakeExportHost::Call{"getSlideIndices", {"arraySlides", "true", "4,5,6", "true"}}));
}

TEST_F(SlideRangeSelectorModelTest, EachQueryAsksTheHostPickedAtThatMoment) {
    FakeExportHost keynote(ApplicationKind::keynote);
    const AppleScriptBase* picked = &host;
    // The callback reads `picked` on each call, so changing it redirects only the queries made
    // afterwards.
    SlideRangeSelectorModel switching(SlideRangeBinding::of(holder),
                                      [&picked]() -> const AppleScriptBase& { return *picked; });

    switching.selectRangeMode(SlideRangeKind::allSlides);
    picked = &keynote;
    switching.selectRangeMode(SlideRangeKind::allSlides);

    EXPECT_EQ(host.operations().size(), 1u);
    EXPECT_EQ(keynote.operations().size(), 1u);
}

// ---- The view ----

class SlideRangeSelectorViewTest : public SlideRangeSelectorModelTest {
protected:
    SlideRangeSelectorViewTest() {
        // The selected-slides button is offered only when PowerPoint is selected. The view is
        // shown so that isVisible reflects what is laid out.
        model.setPptSelected(true);
        view.resize(346, 120);
        view.show();
    }

    SlideRangeSelector view{model};
};

TEST_F(SlideRangeSelectorViewTest, ShowsTheChosenKindAndTheFieldOnlyForTypedNumbers) {
    EXPECT_TRUE(view.kindButton(SlideRangeKind::allSlides)->isChecked());
    EXPECT_FALSE(view.rangeField()->isVisible());
    EXPECT_TRUE(view.includeHiddenSlidesBox()->isChecked());
    EXPECT_EQ(view.kindButton(SlideRangeKind::arraySlides)->text(), "Slide Numbers");
    EXPECT_EQ(view.kindButton(SlideRangeKind::arraySlides)->toolTip(), "Slide Numbers");

    QTest::mouseClick(view.kindButton(SlideRangeKind::arraySlides), Qt::LeftButton);

    EXPECT_EQ(holder.selectedRangeMode(), SlideRangeKind::arraySlides);
    EXPECT_TRUE(view.kindButton(SlideRangeKind::arraySlides)->isChecked());
    EXPECT_FALSE(view.kindButton(SlideRangeKind::allSlides)->isChecked());
    EXPECT_TRUE(view.rangeField()->isVisible());
}

TEST_F(SlideRangeSelectorViewTest, TypingIntoTheFieldWritesTheNumbers) {
    QTest::mouseClick(view.kindButton(SlideRangeKind::arraySlides), Qt::LeftButton);
    const auto asked = host.calls().size();

    // "3-1,8" expands the descending range ascending before the single number, giving 1, 2, 3, 8.
    QTest::keyClicks(view.rangeField(), "3-1,8");

    EXPECT_EQ(model.slideRangeArrayString(), "3-1,8");
    EXPECT_THAT(holder.slideRange(), ElementsAre(1, 2, 3, 8));
    EXPECT_TRUE(holder.isExportButtonEnabled());
    EXPECT_EQ(host.calls().size(), asked);
}

TEST_F(SlideRangeSelectorViewTest, PressingTheCheckedButtonKeepsItCheckedAndAsksAgain) {
    QTest::mouseClick(view.kindButton(SlideRangeKind::allSlides), Qt::LeftButton);
    // A second click on the checked button keeps it checked and queries the host again.
    QTest::mouseClick(view.kindButton(SlideRangeKind::allSlides), Qt::LeftButton);

    EXPECT_TRUE(view.kindButton(SlideRangeKind::allSlides)->isChecked());
    EXPECT_EQ(host.operations().size(), 2u);
}

TEST_F(SlideRangeSelectorViewTest, TheHiddenSlidesBoxChangesOnlyTheFlag) {
    // Unchecks the box, which begins checked because the holder starts with hidden slides
    // included.
    QTest::mouseClick(view.includeHiddenSlidesBox(), Qt::LeftButton);

    EXPECT_FALSE(holder.includeHiddenSlides());
    EXPECT_FALSE(view.includeHiddenSlidesBox()->isChecked());
    // The flag alone changes; the host is not asked.
    EXPECT_THAT(host.calls(), IsEmpty());
}

TEST_F(SlideRangeSelectorViewTest, SelectedSlidesIsOfferedOnlyWithPowerPoint) {
    EXPECT_TRUE(view.kindButton(SlideRangeKind::selectedSlides)->isVisible());
    QTest::mouseClick(view.kindButton(SlideRangeKind::selectedSlides), Qt::LeftButton);

    // Hides the selected-slides button without changing the mode the holder already has.
    model.setPptSelected(false);

    EXPECT_FALSE(view.kindButton(SlideRangeKind::selectedSlides)->isVisible());
    EXPECT_TRUE(view.kindButton(SlideRangeKind::allSlides)->isVisible());
    EXPECT_TRUE(view.kindButton(SlideRangeKind::arraySlides)->isVisible());
    EXPECT_EQ(holder.selectedRangeMode(), SlideRangeKind::selectedSlides);
}

}  // namespace
}  // namespace orvane

#include "SlideRangeTest.moc"
