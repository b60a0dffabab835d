/*
 * Exercises JoinImagesSettings, which splits a page list into an optional header, an optional
 * footer and a grid, measures the cells and the joined image, checks it against size limits,
 * composes the full image or a 308-wide preview, and manages none, pattern and picture watermarks.
 * JoinLayoutTest sets the appearance under a QSignalBlocker so no reaction runs, then applies the
 * aspect, split and measurement itself. Other tests write without blocking, so the settings' own
 * reactions re-split, re-measure or recompose. ComposeTest writes five small solid-colour pages
 * and probes pixels at known positions, and the repeatedWrites table is shared by two tests that
 * check what each write recomputes.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QPainter>
#include <QSignalBlocker>
#include <QSignalSpy>

#include "JoinTestSupport.h"
#include "host/AppleScriptBase.h"
#include "imagetools/JoinImagesSettings.h"
#include "platform/Localization.h"

namespace orvane {
namespace {

using test::near;

// A host that answers only the slide size.
class SlideSizeHost final : public AppleScriptBase {
public:
    explicit SlideSizeHost(std::optional<QSizeF> size)
        : AppleScriptBase(ApplicationKind::powerPoint, "Fake"), m_size(size) {}
    // Every query other than the slide size answers empty or false, or does nothing, so a test
    // that uses this host depends only on the size it was given.
    std::string getName() const override { return {}; }
    std::string getVersion() const override { return {}; }
    std::string getType() const override { return {}; }
    void autoLayout(QWindow*, double, bool) const override {}
    QRectF getWindowRect() const override { return {}; }
    void setWindowRect(double, double, double, double) const override {}
    bool hasOpenPresentation() const override { return true; }
    // Hands back whatever the test passed in, including nullopt or a zero width.
    std::optional<QSizeF> getSlideSize() const override { return m_size; }
    bool openAsNewPresentation(const std::string&) const override { return false; }

private:
    std::optional<QSizeF> m_size;
};

// Builds the paths /pages/1.png up to /pages/count.png, numbered from 1. Nothing is written at
// them, so they serve where the layout counts or compares paths.
QStringList pages(int count) {
    QStringList list;
    for (int i = 0; i < count; ++i) {
        list << QString("/pages/%1.png").arg(i + 1);
    }
    return list;
}

using JoinSettingsStart = test::JoinToolTest;

class JoinLayoutTest : public test::JoinToolTest {
protected:
    // Sets the appearance without running the dispatcher, then lays out the pages.
    void layOut(int count, bool header, bool footer, int columns, int width = 1200, int inner = 3,
                int outer = 3, double aspect = 0.5625) {
        // The blocker keeps each setter from starting a reaction after every single change. Once
        // it closes, the aspect is set, setItems splits the pages into header, footer and grid,
        // and calculateSize then measures that split.
        JoinImagesUiSettings& ui = *settings.uiSettings();
        {
            const QSignalBlocker quiet(&ui);
            ui.setIncludeHeader(header);
            ui.setIncludeFooter(footer);
            ui.setHorizontalCount(columns);
            ui.setImageWidth(width);
            ui.setInnerMarginValue(inner);
            ui.setOuterMarginValue(outer);
        }
        settings.setHeightDivideWidth(aspect);
        settings.setItems(pages(count));
        settings.calculateSize();
    }

    // Read-only access to the composer that holds the split and the measured cell sizes.
    const JoinComposer& layout() const { return settings.composer(); }

    JoinImagesSettings settings;
};

TEST_F(JoinLayoutTest, LayoutArithmetic) {
    // What the tool is given: the pages, whether the first and last are wanted as header and
    // footer, and the columns asked for.
    struct Given {
        int pages;
        bool header;
        bool footer;
        int columns;
    };
    // The image width and the margins inside and around the grid.
    struct Frame {
        // These defaults match layOut's own, so cases that leave the frame alone measure at width
        // 1200 with margins of 3.
        int width = 1200;
        int inner = 3;
        int outer = 3;
    };
    // The header and footer taken from the pages, and the grid of the others.
    struct Grid {
        bool header;
        bool footer;
        int items;
        int columns;
        int rows;
    };
    // The column count the appearance is left with, and the most it may ask for.
    struct Columns {
        int after;
        int maximum;
    };
    // The size of a grid cell and of the whole image.
    struct Size {
        double cellWidth;
        double cellHeight;
        int width;
        int height;
    };
    // One row of the table: what the tool is given, the frame, and the split, column counts and
    // sizes expected after layOut.
    struct Case {
        const char* name;
        Given given;
        Frame frame = {};
        Grid grid;
        Columns columns;
        Size size;
    };
    // Width 1200, margins 3, aspect 0.5625 (a 16:9 slide): a header or footer is 675 high.
    const std::vector<Case> cases{
        {.name = "five grid pages in three columns",
         .given = {.pages = 7, .header = true, .footer = true, .columns = 3},
         .grid = {.header = true, .footer = true, .items = 5, .columns = 3, .rows = 2},
         .columns = {.after = 3, .maximum = 5},
         .size = {.cellWidth = 396, .cellHeight = 222.75, .width = 1212, .height = 1825}},
        {.name = "one page becomes the header",
         .given = {.pages = 1, .header = true, .footer = true, .columns = 1},
         .grid = {.header = true, .footer = false, .items = 0, .columns = 1, .rows = 0},
         .columns = {.after = 1, .maximum = 1},
         .size = {.cellWidth = 1200, .cellHeight = 675, .width = 1212, .height = 687}},
        {.name = "two pages are header and footer",
         .given = {.pages = 2, .header = true, .footer = true, .columns = 1},
         .grid = {.header = true, .footer = true, .items = 0, .columns = 1, .rows = 0},
         .columns = {.after = 1, .maximum = 1},
         .size =
             {.cellWidth = 1200, .cellHeight = 675, .width = 1212, .height = 2 * (675 + 6) + 6}},
        {.name = "columns lowered after a header",
         .given = {.pages = 4, .header = true, .footer = false, .columns = 4},
         .grid = {.header = true, .footer = false, .items = 3, .columns = 3, .rows = 1},
         .columns = {.after = 3, .maximum = 3},
         .size = {.cellWidth = 396, .cellHeight = 222.75, .width = 1212, .height = 915}},
        {.name = "columns kept without header or footer",
         .given = {.pages = 3, .header = false, .footer = false, .columns = 4},
         .grid = {.header = false, .footer = false, .items = 3, .columns = 3, .rows = 1},
         .columns = {.after = 4, .maximum = 3},
         .size = {.cellWidth = 396, .cellHeight = 222.75, .width = 1212, .height = 234}},
        {.name = "no pages",
         .given = {.pages = 0, .header = true, .footer = true, .columns = 2},
         .grid = {.header = false, .footer = false, .items = 0, .columns = 1, .rows = 0},
         .columns = {.after = 2, .maximum = 1},
         .size = {.cellWidth = 1200, .cellHeight = 675, .width = 1212, .height = 6}},
        {.name = "zero columns become one",
         .given = {.pages = 2, .header = false, .footer = false, .columns = 0},
         .grid = {.header = false, .footer = false, .items = 2, .columns = 1, .rows = 2},
         .columns = {.after = 1, .maximum = 2},
         .size = {.cellWidth = 1200, .cellHeight = 675, .width = 1212, .height = 6 + 2 * 681}},
        {.name = "outer margin only",
         .given = {.pages = 7, .header = true, .footer = true, .columns = 3},
         .frame = {.width = 900, .inner = 0, .outer = 10},
         .grid = {.header = true, .footer = true, .items = 5, .columns = 3, .rows = 2},
         .columns = {.after = 3, .maximum = 5},
         .size = {.cellWidth = 300, .cellHeight = 168.75, .width = 920, .height = 1370}},
        {.name = "inner margin only",
         .given = {.pages = 4, .header = false, .footer = false, .columns = 2},
         .frame = {.width = 1000, .inner = 10, .outer = 0},
         .grid = {.header = false, .footer = false, .items = 4, .columns = 2, .rows = 2},
         .columns = {.after = 2, .maximum = 4},
         .size = {.cellWidth = 490, .cellHeight = 275.625, .width = 1020, .height = 591}},
    };
    // Traced for the first case, 7 pages minus header and footer leaves 5, in 2 rows of 3.
    // Neighbouring cells sit two inner margins apart, so a cell is (1200 − 2·3·2)/3 = 396 wide and
    // 396·0.5625 = 222.75 high. The image is 1200 + 2·(3+3) = 1212 wide. Each band (header, each
    // row, footer) adds 2·3, and the frame adds 2·3 more, giving 675 + 2·222.75 + 675 + 4·6 + 6 =
    // 1825.5, which is kept as 1825.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No aspect is passed, so every case runs at 0.5625, which is why the header height
        // checked below is 0.5625 times the frame width.
        layOut(c.given.pages, c.given.header, c.given.footer, c.given.columns, c.frame.width,
               c.frame.inner, c.frame.outer);
        const JoinImagesUiSettings& ui = *settings.uiSettings();
        EXPECT_EQ(layout().hasHeader(), c.grid.header);
        EXPECT_EQ(layout().hasFooter(), c.grid.footer);
        EXPECT_EQ(layout().itemsCount(), c.grid.items);
        // The grid's count is clamped between one and the number of grid pages, and is one when
        // there are none. Asking for 0 gives 1, and asking for 4 with 3 grid pages gives 3.
        EXPECT_EQ(layout().validHorizontalCount(), c.grid.columns);
        EXPECT_EQ(layout().verticalCount(), c.grid.rows);
        // The appearance's own count follows other rules. It is lowered to 3 after a header took a
        // page, kept at 4 when neither header nor footer was taken, raised from 0 to 1, and left
        // at 2 when there were no pages.
        EXPECT_EQ(ui.horizontalCount(), c.columns.after);
        // The most the appearance may ask for is the number of grid pages, or 1 when there are
        // none.
        EXPECT_EQ(ui.horizontalCountMaximum(), c.columns.maximum);
        EXPECT_EQ(ui.horizontalCountValid(), c.grid.columns);
        EXPECT_EQ(ui.itemsCount(), c.grid.items);
        EXPECT_EQ(ui.verticalCount(), c.grid.rows);
        EXPECT_DOUBLE_EQ(layout().imageHeight(), 0.5625 * c.frame.width);
        EXPECT_DOUBLE_EQ(layout().itemWidth(), c.size.cellWidth);
        EXPECT_DOUBLE_EQ(layout().itemHeight(), c.size.cellHeight);
        EXPECT_EQ(settings.targetWidth(), c.size.width);
        EXPECT_EQ(settings.targetHeight(), c.size.height);
        // The composer keeps the whole list, header and footer pages included, not only the grid
        // pages.
        EXPECT_EQ(layout().items(), pages(c.given.pages));
    }
}

TEST_F(JoinLayoutTest, LoweredColumnCountIsAnnouncedOnce) {
    // Four grid pages fill four columns with the header off. Turning the header on below takes one
    // page for it, so the count must drop to three.
    layOut(4, false, false, 4);
    QSignalSpy header(settings.uiSettings(), &JoinImagesUiSettings::includeHeaderChanged);
    QSignalSpy columns(settings.uiSettings(), &JoinImagesUiSettings::horizontalCountChanged);
    settings.uiSettings()->setIncludeHeader(true);
    // The header's own announcement, and the lowering it caused, which the running reaction
    // drops.
    EXPECT_EQ(header.count(), 1);
    EXPECT_EQ(columns.count(), 1);
    EXPECT_EQ(settings.uiSettings()->horizontalCount(), 3);
    EXPECT_EQ(layout().validHorizontalCount(), 3);
    // The flag that marks a running reaction is cleared again once the outer reaction ends.
    EXPECT_FALSE(settings.isCalculating());
}

TEST_F(JoinLayoutTest, AbsentPageListOnlyClearsHeaderAndFooter) {
    // Seven pages with header and footer leave 5 grid pages in 2 rows. The absent list below
    // clears both flags and the stored list, but keeps that grid count and row count.
    layOut(7, true, true, 3);
    settings.setItems(std::nullopt);
    EXPECT_FALSE(layout().hasHeader());
    EXPECT_FALSE(layout().hasFooter());
    EXPECT_EQ(layout().itemsCount(), 5);
    EXPECT_EQ(layout().verticalCount(), 2);
    EXPECT_EQ(layout().items(), std::nullopt);
}

TEST_F(JoinLayoutTest, SizeBeforeAnyPageListHasNoEndlessCells) {
    // A fresh object has no page list, yet writing the width without blocking still measures. With
    // no grid the cell width is 0, not an endless value. The image is 1000 + 2·(3+3) = 1012 wide
    // and 6 high, from the outer margins alone.
    settings.uiSettings()->setImageWidth(1000);
    EXPECT_EQ(layout().itemWidth(), 0);
    EXPECT_EQ(settings.targetWidth(), 1000 + 12);
    EXPECT_EQ(settings.targetHeight(), 6);
}

TEST_F(JoinLayoutTest, SizeLimitIsJpegs65500PixelsASide) {
    // Each case lays out one page, taken as the header, with both margins at 0. The image is then
    // exactly width by width·aspect: 65500 by 2 passes, 65501 by 2 fails, 2 by 65500 passes and 2
    // by 65501 fails. Each side is checked on its own.
    const struct {
        int width;
        double aspect;
        bool valid;
    } cases[] = {
        {65500, 2.0 / 65500, true},
        {65501, 2.0 / 65501, false},
        {2, 32750, true},     // 65500 high
        {2, 32750.5, false},  // 65501 high
    };
    for (const auto& c : cases) {
        layOut(1, true, false, 1, c.width, 0, 0, c.aspect);
        EXPECT_EQ(settings.isSizeValid(), c.valid)
            << settings.targetWidth() << " by " << settings.targetHeight();
        EXPECT_EQ(settings.isTooLarge(), !c.valid);
        // None of these cases has cells below one pixel, so only the size limit decides validity.
        EXPECT_FALSE(settings.hasPagesBelowOnePixel());
    }
}

TEST_F(JoinLayoutTest, PagesBelowOnePixelMakeTheLayoutInvalid) {
    const struct {
        const char* name;
        int pages;
        bool header;
        int columns, width, inner;
        double aspect;
        // Traced: 351 cells across 350 pixels are about 0.997 wide. With an inner margin of 10, 20
        // columns give (350 − 2·10·19)/20 = −1.5. Two columns are 175 wide, so an aspect of
        // 0.99/175 makes them 0.99 high. A header is 350 wide, so an aspect of 1/350 makes it
        // exactly 1 high.
        bool valid;
    } cases[] = {
        {"cells exactly one pixel", 350, false, 350, 350, 0, 1, true},
        {"cells just under one pixel wide", 351, false, 351, 350, 0, 1, false},
        {"cells of negative width", 20, false, 20, 350, 10, 0.5, false},
        {"cells just under one pixel high", 2, false, 2, 350, 0, 0.99 / 175, false},
        {"a header exactly one pixel high", 1, true, 1, 350, 0, 1.0 / 350, true},
        {"a header just under one pixel high", 1, true, 1, 350, 0, 0.99 / 350, false},
        // Cells that are not drawn do not count.
        {"no grid pages under a thin header", 1, true, 20, 350, 10, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The footer is always off and the outer margin 0, so only the inner margin and the column
        // count shrink the cells.
        layOut(c.pages, c.header, false, c.columns, c.width, c.inner, 0, c.aspect);
        EXPECT_EQ(settings.isSizeValid(), c.valid)
            << layout().itemWidth() << " by " << layout().itemHeight();
        EXPECT_EQ(settings.hasPagesBelowOnePixel(), !c.valid);
        EXPECT_FALSE(settings.isTooLarge());
    }
}

TEST_F(JoinLayoutTest, SlideAspectComesFromTheHost) {
    // 540/960 = 0.5625. Both later reads, an absent size and a zero width, leave the aspect at
    // 0.5625.
    settings.readSlideAspect(SlideSizeHost(QSizeF(960, 540)));
    EXPECT_DOUBLE_EQ(layout().heightDivideWidth(), 0.5625);
    settings.readSlideAspect(SlideSizeHost(std::nullopt));
    EXPECT_DOUBLE_EQ(layout().heightDivideWidth(), 0.5625);
    settings.readSlideAspect(SlideSizeHost(QSizeF(0, 540)));
    EXPECT_DOUBLE_EQ(layout().heightDivideWidth(), 0.5625);
}

// Writes each setting with the value it has: every write runs its reaction.
struct RepeatedWrite {
    // Matched by name and position against the expectation table of the next test.
    const char* name;
    std::function<void(JoinImagesSettings&)> write;
};

const std::vector<RepeatedWrite>& repeatedWrites() {
    // Ten writes in a fixed order, held in a function-local static so both tests walk the same
    // list. Each lambda reads the current value and writes it back, so any effect seen comes from
    // the write running its reaction, not from a changed value.
    static const std::vector<RepeatedWrite> writes{
        {"horizontalCount",
         [](JoinImagesSettings& s) {
             s.uiSettings()->setHorizontalCount(s.uiSettings()->horizontalCount());
         }},
        {"includeHeader",
         [](JoinImagesSettings& s) {
             s.uiSettings()->setIncludeHeader(s.uiSettings()->includeHeader());
         }},
        {"includeFooter",
         [](JoinImagesSettings& s) {
             s.uiSettings()->setIncludeFooter(s.uiSettings()->includeFooter());
         }},
        {"fillWithBlank",
         [](JoinImagesSettings& s) {
             s.uiSettings()->setFillWithBlank(s.uiSettings()->fillWithBlank());
         }},
        {"imageWidth",
         [](JoinImagesSettings& s) {
             s.uiSettings()->setImageWidth(s.uiSettings()->imageWidth());
         }},
        {"outerMarginValue",
         [](JoinImagesSettings& s) {
             s.uiSettings()->setOuterMarginValue(s.uiSettings()->outerMarginValue());
         }},
        {"innerMarginValue",
         [](JoinImagesSettings& s) {
             s.uiSettings()->setInnerMarginValue(s.uiSettings()->innerMarginValue());
         }},
        {"background",
         [](JoinImagesSettings& s) {
             s.uiSettings()->setBackground(s.uiSettings()->background());
         }},
        {"opacity",
         [](JoinImagesSettings& s) {
             s.patternSettings()->setOpacity(s.patternSettings()->opacity());
         }},
        {"selectedWatermarkSetting",
         [](JoinImagesSettings& s) { s.chooseWatermarkSetting(s.selectedWatermarkSetting()); }},
    };
    return writes;
}

TEST_F(JoinLayoutTest, EachWriteRecomputesWhatItNeeds) {
    // layOut leaves 3 pages, no header, width 1200 and a target width of 1212. The header flag and
    // a width of 600 are then set quietly, so the layout is stale. A write that re-splits turns
    // hasHeader true, and one that re-measures brings the width to 600 + 12 = 612. fillWithBlank
    // only re-splits, the width and margins only re-measure, and the background, opacity and
    // watermark choice do neither.
    struct Case {
        const char* name;
        bool splits;    // setItems ran
        bool measures;  // calculateSize ran
    };
    const std::vector<Case> cases{
        {"horizontalCount", true, true},   {"includeHeader", true, true},
        {"includeFooter", true, true},     {"fillWithBlank", true, false},
        {"imageWidth", false, true},       {"outerMarginValue", false, true},
        {"innerMarginValue", false, true}, {"background", false, false},
        {"opacity", false, false},         {"selectedWatermarkSetting", false, false},
    };
    // The two tables are paired by index, so their lengths, and each pair's names, are asserted
    // before a case runs.
    ASSERT_EQ(cases.size(), repeatedWrites().size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        ASSERT_STREQ(repeatedWrites()[i].name, c.name);
        layOut(3, false, false, 1);
        // Change the appearance unannounced, then write one setting with its own value.
        JoinImagesUiSettings& ui = *settings.uiSettings();
        {
            const QSignalBlocker quiet(&ui);
            ui.setIncludeHeader(true);
            ui.setImageWidth(600);
        }
        repeatedWrites()[i].write(settings);
        EXPECT_EQ(layout().hasHeader(), c.splits);
        EXPECT_EQ(settings.targetWidth(), c.measures ? 612 : 1212);
    }
}

TEST_F(JoinLayoutTest, EveryWriteRecomposesThePreviewOnceFilesAreKnown) {
    // Width 400 in one column gives cells 400 by 225, three rows of 225 + 6 = 231, and an image
    // 412 by 6 + 3·231 = 699. The preview is 308 wide, and its height is 699·308/412 in integer
    // arithmetic, 522.
    layOut(3, false, false, 1, 400);
    QSignalSpy previews(&settings, &JoinImagesSettings::previewImageChanged);
    // Until preview files are given, a write recomposes nothing.
    settings.uiSettings()->setBackground(settings.uiSettings()->background());
    EXPECT_EQ(previews.count(), 0);

    // Setting the files emits no previewImageChanged of its own, since the count below equals the
    // number of writes alone.
    settings.setPreviewImageFiles(pages(3));
    for (const auto& write : repeatedWrites()) {
        write.write(settings);
    }
    EXPECT_EQ(previews.count(), qsizetype(repeatedWrites().size()));
    EXPECT_EQ(settings.previewImage().width(), 308);
    EXPECT_EQ(settings.previewImage().height(), (6 + 3 * 231) * 308 / 412);

    previews.clear();
    // The choice is still none, so neither the pattern nor the picture setting is in use, yet each
    // of these writes recomposes the preview once.
    settings.patternSettings()->setOpacity(20);
    settings.imageSettings()->setRotation(10);
    EXPECT_EQ(previews.count(), 2);
}

TEST_F(JoinSettingsStart, LoadsTheStoredWatermarksAndSelectsNone) {
    // The records are stored under the localized kind names, and a new object reads them when it
    // is built. It still selects no watermark, and its picture list is empty because no image file
    // was written. The composer's list is present and empty, and no preview exists until one is
    // composed.
    ImagesWatermarkSettingsWithPattern text = ImagesWatermarkSettingsWithPattern::defaults();
    text.opacity = 12;
    writeRecord(platform::localized("WatermarkSettingKind.Pattern"), text);
    ImagesWatermarkSettings picture = ImagesWatermarkSettings::defaults();
    picture.size = 42;
    writeRecord(platform::localized("WatermarkSettingKind.Image"), picture);

    JoinImagesSettings settings;
    EXPECT_EQ(settings.patternSettings()->opacity(), 12);
    EXPECT_EQ(settings.imageSettings()->size(), 42);
    EXPECT_EQ(settings.imageSettings()->images(), std::vector<WatermarkImageItem>{});
    EXPECT_EQ(settings.selectedWatermarkSetting(), settings.noneSettings());
    EXPECT_FALSE(settings.includeWatermark());
    EXPECT_EQ(settings.uiSettings()->imageWidth(), 1200);
    EXPECT_TRUE(settings.previewImage().isNull());
    EXPECT_EQ(settings.composer().items(), QStringList());
}

TEST_F(JoinLayoutTest, ChoosingAWatermarkKindSetsIncludeWatermark) {
    // The settings are listed as none, pattern, picture. watermarkSettingOfStoredKind returns
    // pattern while none is selected, and after each choice it returns the chosen setting.
    // includeWatermark is true only for the two real kinds.
    EXPECT_EQ(settings.selectedWatermarkSetting(), settings.noneSettings());
    EXPECT_EQ(settings.watermarkSettings(),
              (QList<JoinImagesWatermarkSettingsBase*>{
                  settings.noneSettings(), settings.patternSettings(), settings.imageSettings()}));
    EXPECT_EQ(settings.watermarkSettingOfStoredKind(), settings.patternSettings());
    for (auto* setting : settings.watermarkSettings()) {
        settings.chooseWatermarkSetting(setting);
        EXPECT_EQ(settings.includeWatermark(), setting->kind() != WatermarkSettingKind::none);
        EXPECT_EQ(settings.uiSettings()->selectedWatermarkKind(), setting->kind());
        EXPECT_EQ(settings.watermarkSettingOfStoredKind(), setting);
    }
}

TEST_F(JoinLayoutTest, ReplacedAppearanceSettingsReachTheDispatcher) {
    layOut(4, false, false, 1);
    // setUiSettings makes settings the Qt parent of the replacement, which then deletes it with
    // itself. A write on the replacement reaches the dispatcher and re-splits with the
    // replacement's header flag, as hasHeader and the two columns show.
    auto* replacement = new JoinImagesUiSettings(UiSettings::make(
        true, false, true, 1200, 2, 3, 3, WatermarkSettingKind::image, false, false));
    settings.setUiSettings(replacement);
    EXPECT_EQ(settings.uiSettings(), replacement);
    EXPECT_EQ(replacement->parent(), &settings);
    replacement->setHorizontalCount(2);
    EXPECT_TRUE(layout().hasHeader());
    EXPECT_EQ(layout().validHorizontalCount(), 2);
}

// Width 40, margins 2 inside and 3 outside, aspect 0.5, two columns, five pages with header and
// footer: cells 18 by 9, a 50 by 80 image.
class ComposeTest : public JoinLayoutTest {
protected:
    void SetUp() override {
        // The pages are 16 by 8 and 8 by 4, both 2:1 like the 40 by 20 header band and the cells
        // they are drawn into. layOut with 0 pages fixes the frame first; then the background is
        // set quietly and the real files are split and measured. The height traces as header 20+4,
        // two rows of 9+4, footer 20+4 and 6 of outer margin, which is 80.
        files = {writeImage(scratch("1.png"), 16, 8, kHeader),
                 writeImage(scratch("2.png"), 8, 4, kA), writeImage(scratch("3.png"), 8, 4, kB),
                 writeImage(scratch("4.png"), 8, 4, kC),
                 writeImage(scratch("5.png"), 16, 8, kFooter)};
        layOut(0, true, true, 2, 40, 2, 3, 0.5);
        {
            const QSignalBlocker quiet(settings.uiSettings());
            settings.uiSettings()->setBackground(kBackground);
        }
        settings.setItems(files);
        settings.calculateSize();
        ASSERT_EQ(settings.targetWidth(), 50);
        ASSERT_EQ(settings.targetHeight(), 80);
    }

    // Each region gets its own colour so a probed pixel shows which band or cell drew it.
    const QColor kBackground{10, 20, 30};
    const QColor kHeader{Qt::red};
    const QColor kA{Qt::green};
    const QColor kB{Qt::blue};
    const QColor kC{Qt::yellow};
    const QColor kFooter{Qt::magenta};
    QStringList files;
};

TEST_F(ComposeTest, FullSizeImagePlacesEveryPage) {
    // Margins 3 + 2 put the header at x 5..45, y 5..25. Row one spans y 29..38 with cells at x
    // 5..23 and 27..45, leaving background at x 25. Row two starts at y 42, and its second cell
    // has no page and is filled white. The footer spans y 55..75, and (25,27) and (25,53) fall in
    // the gaps between bands.
    const QImage image = settings.composeImage(files, false);
    ASSERT_EQ(image.size(), QSize(50, 80));
    const struct {
        int x, y;
        QColor color;
    } expected[] = {
        {1, 1, kBackground},  {6, 6, kHeader},       {44, 24, kHeader},     {25, 27, kBackground},
        {6, 30, kA},          {22, 37, kA},          {25, 33, kBackground}, {28, 30, kB},
        {44, 37, kB},         {6, 43, kC},           {30, 46, Qt::white},   {44, 50, Qt::white},
        {6, 56, kFooter},     {44, 74, kFooter},     {25, 53, kBackground}, {25, 77, kBackground},
        {2, 40, kBackground}, {47, 40, kBackground},
    };
    for (const auto& e : expected) {
        EXPECT_TRUE(near(image.pixelColor(e.x, e.y), e.color)) << e.x << "," << e.y;
    }

    // With fill turned off, the empty cell shows the background instead of white.
    settings.uiSettings()->setFillWithBlank(false);
    EXPECT_TRUE(near(settings.composeImage(files, false).pixelColor(30, 46), kBackground));
}

TEST_F(ComposeTest, ThumbnailIs308Wide) {
    // 80·308/50 = 492.8 becomes 492. The point (154,92) maps back to about (25,15), inside the
    // header.
    const QImage thumbnail = settings.composeImage(files, true);
    EXPECT_EQ(thumbnail.size(), QSize(308, 80 * 308 / 50));
    EXPECT_TRUE(near(thumbnail.pixelColor(154, 92), kHeader));
    EXPECT_TRUE(near(thumbnail.pixelColor(3, 3), kBackground));
}

TEST_F(ComposeTest, UnreadablePagesAndShortListsLeaveTheBackground) {
    // The missing second file leaves cell A to the background while B still draws, and dropping
    // the last path leaves the footer band empty. An empty list still yields a full 50 by 80
    // canvas.
    QStringList broken = files;
    broken[1] = scratch("missing.png");
    broken.removeLast();
    const QImage image = settings.composeImage(broken, false);
    EXPECT_TRUE(near(image.pixelColor(6, 30), kBackground));
    EXPECT_TRUE(near(image.pixelColor(28, 30), kB));
    EXPECT_TRUE(near(image.pixelColor(6, 56), kBackground));

    const QImage empty = settings.composeImage({}, false);
    EXPECT_EQ(empty.size(), QSize(50, 80));
    EXPECT_TRUE(near(empty.pixelColor(6, 6), kBackground));
}

TEST_F(JoinLayoutTest, ComposingNeverDrawsAPageWithoutArea) {
    // Width 350, inner margin 10 and 20 columns: cells -1.5 wide, between a header and a footer.
    const QColor background(10, 20, 30);
    QStringList files{writeImage(scratch("header.png"), 35, 17, Qt::red)};
    for (int i = 0; i < 20; ++i) {
        files << writeImage(scratch(QString("grid%1.png").arg(i)), 10, 5, Qt::green);
    }
    files << writeImage(scratch("footer.png"), 35, 17, Qt::blue);
    // The image is 350 + 2·10 = 370 wide. The header is 175 high, so its band with margins spans
    // 0..195. One row of 20 cells is 0.5·(−1.5) + 20 = 19.25 high, making the image 195 + 19.25 +
    // 195 = 409 high after the fraction is dropped. The scan below covers y 196..213, scaled by
    // 308/370 for the thumbnail.
    layOut(0, true, true, 20, 350, 10, 0, 0.5);
    {
        const QSignalBlocker quiet(settings.uiSettings());
        settings.uiSettings()->setBackground(background);
    }
    settings.setItems(files);
    settings.calculateSize();
    ASSERT_DOUBLE_EQ(layout().itemWidth(), -1.5);
    ASSERT_FALSE(settings.isSizeValid());

    // Both paths still return an image even though the size check fails.
    for (const bool thumbnail : {false, true}) {
        SCOPED_TRACE(thumbnail ? "thumbnail" : "full size");
        const QImage image = settings.composeImage(files, thumbnail);
        ASSERT_FALSE(image.isNull());
        const double s = thumbnail ? 308.0 / settings.targetWidth() : 1.0;
        // The header's band ends 195 pixels down, the footer's starts 195 above the bottom:
        // between them only the background shows.
        const int from = int(std::ceil(196 * s));
        const int to = int(std::floor((settings.targetHeight() - 196) * s));
        ASSERT_LT(from, to);
        for (int y = from; y <= to; ++y) {
            for (int x = 0; x < image.width(); ++x) {
                ASSERT_TRUE(near(image.pixelColor(x, y), background)) << x << "," << y;
            }
        }
        // 90 pixels down lies inside the header's 10..185 span, and 90 above the bottom lies
        // inside the footer.
        EXPECT_TRUE(near(image.pixelColor(image.width() / 2, int(90 * s)), Qt::red));
        EXPECT_TRUE(
            near(image.pixelColor(image.width() / 2, image.height() - int(90 * s)), Qt::blue));
    }
}

TEST_F(ComposeTest, NoLayoutNoImage) {
    // A fresh object was never measured, so it composes a null image even when given files.
    JoinImagesSettings fresh;
    EXPECT_TRUE(fresh.composeImage(files, true).isNull());
}

TEST_F(ComposeTest, ChosenPictureWatermarkCoversTheWholeImage) {
    // The picture is written into the watermarks folder before load, so load finds it and selects
    // it.
    const QString mark = writeImage(watermarksFolder() + "/mark.png", 10, 10, Qt::cyan);
    settings.imageSettings()->load();
    settings.imageSettings()->setOpacity(100);
    ASSERT_EQ(settings.imageSettings()->selectedImage(), WatermarkImageItem{mark});

    settings.chooseWatermarkSetting(settings.imageSettings());
    // At opacity 100 the picture covers every probed point: the outer frame, the header, the blank
    // cell and the far corner.
    const QImage marked = settings.composeImage(files, false);
    for (const QPoint at : {QPoint(1, 1), QPoint(6, 6), QPoint(30, 46), QPoint(48, 78)}) {
        EXPECT_TRUE(near(marked.pixelColor(at), Qt::cyan)) << at.x() << "," << at.y();
    }
    // The snapshot composes the same picture away from the live settings.
    const JoinLayout snapshot = settings.snapshot();
    // The live opacity drops to 0 after the snapshot, yet the snapshot composes an identical
    // image, so it does not read the live opacity.
    settings.imageSettings()->setOpacity(0);
    EXPECT_EQ(JoinComposer::composeImage(snapshot, files, false), marked);

    // The setting's tiles, drawn on their own, cover the canvas the same way.
    settings.imageSettings()->setOpacity(100);
    // watermarkTiles tests true when there is something to draw; the none setting's result tests
    // false below.
    const auto tiles = settings.imageSettings()->watermarkTiles(settings);
    ASSERT_TRUE(tiles);
    QImage drawn = makeCanvas(kBackground, 50, 80);
    {
        QPainter painter(&drawn);
        // At scale 1 the tiles are drawn across the full 50 by 80 target.
        drawWatermarkTiles(painter, *tiles, settings.targetWidth(), settings.targetHeight(), 1);
    }
    EXPECT_TRUE(near(drawn.pixelColor(48, 78), Qt::cyan));
    // No watermark has no tiles to draw.
    EXPECT_FALSE(settings.noneSettings()->watermarkTiles(settings));

    settings.chooseWatermarkSetting(settings.noneSettings());
    EXPECT_TRUE(near(settings.composeImage(files, false).pixelColor(1, 1), kBackground));

    // A selected picture that is gone draws nothing.
    settings.chooseWatermarkSetting(settings.imageSettings());
    settings.imageSettings()->setOpacity(100);
    // The file is removed after it was selected; composing then draws no watermark, and the corner
    // keeps the background.
    QFile::remove(mark);
    EXPECT_TRUE(near(settings.composeImage(files, false).pixelColor(1, 1), kBackground));
}

TEST_F(ComposeTest, DecodedImagesAreKeptUntilTheFileChangesOrTheCacheIsDropped) {
    // An equal cacheKey shows the same decoded QImage comes back. Rewriting the file with another
    // size makes the next call decode again, and that copy is then reused. After dropCachedImages
    // the same file decodes into a new image, and a removed file gives a null image.
    const QString path = files[1];
    const QImage first = layout().cachedImage(path);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(layout().cachedImage(path).cacheKey(), first.cacheKey());

    // A file written anew (here with another size) is read again.
    writeImage(path, 12, 6, kB);
    const QImage rewritten = layout().cachedImage(path);
    EXPECT_EQ(rewritten.size(), QSize(12, 6));
    EXPECT_EQ(layout().cachedImage(path).cacheKey(), rewritten.cacheKey());

    settings.dropCachedImages();
    const QImage reread = layout().cachedImage(path);
    EXPECT_NE(reread.cacheKey(), rewritten.cacheKey());
    EXPECT_EQ(reread.size(), QSize(12, 6));

    QFile::remove(path);
    EXPECT_TRUE(layout().cachedImage(path).isNull());
}

TEST_F(ComposeTest, TextWatermarkKeepsTheInnerMarginFree) {
    JoinImagesWatermarkSettingsWithPattern& text = *settings.patternSettings();
    // Drawn in a named family (installed by scripts/bootstrap), not the first one installed.
    ASSERT_TRUE(text.fonts().contains("DejaVu Sans")) << "install fonts-dejavu-core";
    text.setSelectFont("DejaVu Sans");
    // Empty text still yields a 4 by 4 image, fully transparent: the inner margin of 2 on each
    // side around nothing.
    text.setWatermarkText("");
    const QImage empty = text.watermarkImage(settings, 1);
    EXPECT_EQ(empty.size(), QSize(4, 4));
    EXPECT_EQ(empty.pixelColor(1, 1).alpha(), 0);

    text.setWatermarkText("HH");
    const QColor orange(200, 100, 0);
    text.setFontColor(orange);
    text.setBorderWidth(0);
    text.setFontSize(20);
    const QSizeF measured = textSize("DejaVu Sans", "HH", 20, 0);
    // The picture is the measured text plus 4 in each direction. The rendered image rounds the
    // width up, and its top and bottom rows stay transparent.
    const auto picture = text.watermarkPicture(settings);
    ASSERT_TRUE(picture);
    EXPECT_DOUBLE_EQ(picture->size.width(), measured.width() + 4);
    EXPECT_DOUBLE_EQ(picture->size.height(), measured.height() + 4);
    const QImage image = text.watermarkImage(settings, 1);
    EXPECT_EQ(image.width(), static_cast<int>(std::ceil(measured.width() + 4)));
    for (int x = 0; x < image.width(); ++x) {
        EXPECT_EQ(image.pixelColor(x, 0).alpha(), 0);
        EXPECT_EQ(image.pixelColor(x, image.height() - 1).alpha(), 0);
    }

    // Drawn through the composition, the text shows at full opacity.
    text.setOpacity(100);
    text.setSize(1000);
    // With opacity 100 and size 1000, more than 20 pixels within 2 of orange must appear somewhere
    // in the 50 by 80 composite.
    settings.chooseWatermarkSetting(&text);
    const QImage composed = settings.composeImage(files, false);
    int red = 0;
    for (int y = 0; y < composed.height(); ++y) {
        for (int x = 0; x < composed.width(); ++x) {
            red += near(composed.pixelColor(x, y), orange, 2) ? 1 : 0;
        }
    }
    EXPECT_GT(red, 20);
}

}  // namespace
}  // namespace orvane
