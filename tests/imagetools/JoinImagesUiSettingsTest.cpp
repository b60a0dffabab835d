/*
 * Checks how the join tool's UI settings object picks its starting values, brings stored numbers
 * inside fixed bounds and reports writes. Each test builds a test::TestPlatform before any
 * settings object. Values come from the defaults, from a UiSettings record given to the
 * constructor together with a background colour stored apart under its own key, or from apply. The
 * last test separates two kinds of notice: the per-name callback set with setPropertyChanged,
 * which hears every write to the eight user-facing values, and the Qt change signals, which stay
 * quiet when a value is unchanged.
 */
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QSignalSpy>

#include "imagetools/ColorDescription.h"
#include "imagetools/JoinImagesUiSettings.h"
#include "support/TestPlatform.h"

namespace orvane {
namespace {

// Builds a record that differs from the defaults in every field the next test reads, with only the
// column count varying. Going by these tests, the arguments are header, footer, fill, width,
// columns, outer margin, inner margin and watermark kind, followed by two flags that the view
// model reads.
UiSettings storedRecord(std::int64_t columns) {
    return UiSettings::make(false, true, false, 800, columns, 5, 6, WatermarkSettingKind::image,
                            true, false);
}

// The column bounds start pinned at 1..1 with 0 valid. The next test shows that a stored column
// count is not held to these bounds.
TEST(JoinImagesUiSettings, FreshInstallationTakesTheDefaults) {
    test::TestPlatform platform;
    JoinImagesUiSettings settings;
    EXPECT_EQ(settings.imageWidth(), 1200);
    EXPECT_EQ(settings.horizontalCount(), 1);
    EXPECT_EQ(settings.outerMarginValue(), 3);
    EXPECT_EQ(settings.innerMarginValue(), 3);
    EXPECT_TRUE(settings.includeHeader());
    EXPECT_TRUE(settings.includeFooter());
    EXPECT_TRUE(settings.fillWithBlank());
    EXPECT_EQ(settings.background(), QColor(Qt::black));
    EXPECT_EQ(settings.selectedWatermarkKind(), WatermarkSettingKind::pattern);
    EXPECT_EQ(settings.horizontalCountMinimum(), 1);
    EXPECT_EQ(settings.horizontalCountMaximum(), 1);
    EXPECT_EQ(settings.horizontalCountValid(), 0);
    EXPECT_EQ(settings.imageWidthMinimum(), 350);
    EXPECT_EQ(settings.imageWidthMaximum(), 5000);
    EXPECT_EQ(settings.marginValueMaximum(), 10);
    EXPECT_EQ(settings.imageWidthStringFormat(), "{0:0}");
}

TEST(JoinImagesUiSettings, StoredRecordAndBackgroundAreApplied) {
    test::TestPlatform platform;
    // The background is stored apart from the record, under its own key, and still reaches a
    // settings object that is built from a record.
    storeColor(kBackgroundColorKey, QColor(Qt::green));
    const struct {
        std::int64_t stored;
        int columns;
    } cases[] = {{4, 4}, {1, 1}, {0, 1}, {-3, 1}};
    for (const auto& c : cases) {
        JoinImagesUiSettings settings(storedRecord(c.stored));
        EXPECT_EQ(settings.horizontalCount(), c.columns) << c.stored;
        EXPECT_FALSE(settings.includeHeader());
        EXPECT_FALSE(settings.fillWithBlank());
        EXPECT_EQ(settings.imageWidth(), 800);
        EXPECT_EQ(settings.outerMarginValue(), 5);
        EXPECT_EQ(settings.innerMarginValue(), 6);
        EXPECT_EQ(settings.background(), QColor(Qt::green));
        EXPECT_EQ(settings.selectedWatermarkKind(), WatermarkSettingKind::image);
    }
}

TEST(JoinImagesUiSettings, StoredNumbersAreBroughtInsideTheControlsBounds) {
    test::TestPlatform platform;
    // The 64-bit extremes show that bounding happens before any narrowing to the int that the
    // getters return.
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();
    const struct {
        const char* name;
        std::int64_t width, columns, outer, inner;
        int shownWidth, shownColumns, shownOuter, shownInner;
    } cases[] = {
        {"inside", 350, 5000, 0, 10, 350, 5000, 0, 10},
        {"just outside", 349, 5001, -1, 11, 350, 5000, 0, 10},
        {"just outside above", 5001, 0, 11, -1, 5000, 1, 10, 0},
        {"the largest", most, most, most, most, 5000, 5000, 10, 10},
        {"the smallest", least, least, least, least, 350, 1, 0, 0},
        // Would wrap to -1 and 0 as 32-bit numbers.
        {"beyond 32 bits", 0xFFFFFFFFLL, 0x100000000LL, 0xFFFFFFFFLL, 0x100000000LL, 5000, 5000, 10,
         10},
    };
    // Trace of the "beyond 32 bits" row: a width of 0xFFFFFFFF is above 5000 and becomes 5000.
    // Cast to 32 bits first, it would have been -1 and then 350. In the same way, 0x100000000
    // columns become 5000 rather than 0 and then 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const JoinImagesUiSettings settings(
            UiSettings::make(true, true, true, c.width, c.columns, c.outer, c.inner,
                             WatermarkSettingKind::none, false, false));
        EXPECT_EQ(settings.imageWidth(), c.shownWidth);
        EXPECT_EQ(settings.horizontalCount(), c.shownColumns);
        EXPECT_EQ(settings.outerMarginValue(), c.shownOuter);
        EXPECT_EQ(settings.innerMarginValue(), c.shownInner);
    }
}

TEST(JoinImagesUiSettings, ReportsEveryWriteByNameEvenWhenUnchanged) {
    test::TestPlatform platform;
    JoinImagesUiSettings settings;
    std::vector<QString> reported;
    // The callback receives the property name of each write. It is separate from the Qt signal
    // that is spied on next.
    settings.setPropertyChanged([&](const QString& name) { reported.push_back(name); });
    QSignalSpy outerChanged(&settings, &JoinImagesUiSettings::outerMarginValueChanged);

    // Three of these writes keep the current value (footer true, fill true, outer margin 3), yet
    // each is expected to report its name exactly once.
    const struct {
        std::function<void()> write;
        const char* name;
    } cases[] = {
        {[&] { settings.setIncludeHeader(false); }, "includeHeader"},
        {[&] { settings.setIncludeFooter(true); }, "includeFooter"},
        {[&] { settings.setFillWithBlank(true); }, "fillWithBlank"},
        {[&] { settings.setImageWidth(900); }, "imageWidth"},
        {[&] { settings.setHorizontalCount(2); }, "horizontalCount"},
        {[&] { settings.setBackground(Qt::red); }, "background"},
        {[&] { settings.setOuterMarginValue(3); }, "outerMarginValue"},
        {[&] { settings.setInnerMarginValue(7); }, "innerMarginValue"},
    };
    for (const auto& c : cases) {
        // Cleared on every round, so that each write is checked on its own.
        reported.clear();
        c.write();
        EXPECT_EQ(reported, std::vector<QString>{c.name});
    }
    // The unchanged margin was reported but its Qt signal stayed quiet.
    EXPECT_EQ(outerChanged.count(), 0);

    // The column range, item and row counts, spin value and watermark kind are all written here,
    // and none of them is expected to report through the callback.
    reported.clear();
    settings.setHorizontalCountMaximum(5);
    settings.setHorizontalCountMinimum(2);
    settings.setHorizontalCountValid(3);
    settings.setItemsCount(4);
    settings.setVerticalCount(2);
    settings.setSpinValue(1);
    settings.setSelectedWatermarkKind(WatermarkSettingKind::none);
    EXPECT_TRUE(reported.empty());

    reported.clear();
    // Applying no record resets to the defaults and reports the eight values in a fixed order,
    // with background last. It also puts the column range back to 1..1 after the 5 and 2 set
    // above.
    settings.apply(std::nullopt);
    EXPECT_EQ(reported, (std::vector<QString>{"includeHeader", "includeFooter", "fillWithBlank",
                                              "imageWidth", "horizontalCount", "outerMarginValue",
                                              "innerMarginValue", "background"}));
    EXPECT_EQ(settings.horizontalCountMaximum(), 1);
    EXPECT_EQ(settings.horizontalCountMinimum(), 1);
}

}  // namespace
}  // namespace orvane
