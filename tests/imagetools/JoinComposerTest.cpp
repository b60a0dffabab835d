#include <functional>
#include <future>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>
#include <QBuffer>
#include <QSignalBlocker>

#include "JoinTestSupport.h"
#include "imagetools/JoinComposer.h"
#include "imagetools/JoinImagesSettings.h"

namespace orvane {
namespace {

// The export composes and encodes the joined image strip by strip; the preview composes it
// whole. Both must give the same file for the same settings.
class StripCompositionTest : public test::JoinToolTest {
protected:
    struct Appearance {
        int width = 0;
        int columns = 1;
        int inner = 3;
        int outer = 3;
        bool header = true;
        bool footer = true;
        bool fillWithBlank = true;
        double aspect = 0.75;
    };

    // Lays out the pages with the appearance and the chosen watermark, as the tool does.
    JoinLayout layOut(const QStringList& pages, const Appearance& a,
                      JoinImagesWatermarkSettingsBase* (*watermark)(JoinImagesSettings&)) {
        JoinImagesUiSettings& ui = *settings.uiSettings();
        {
            const QSignalBlocker quiet(&ui);
            ui.setImageWidth(a.width);
            ui.setHorizontalCount(a.columns);
            ui.setInnerMarginValue(a.inner);
            ui.setOuterMarginValue(a.outer);
            ui.setIncludeHeader(a.header);
            ui.setIncludeFooter(a.footer);
            ui.setFillWithBlank(a.fillWithBlank);
            ui.setBackground(QColor(40, 90, 160));
        }
        settings.chooseWatermarkSetting(watermark(settings));
        settings.setHeightDivideWidth(a.aspect);
        settings.setItems(pages);
        settings.calculateSize();
        return settings.snapshot();
    }

    // Pages of two colours side by side, so that scaling and placement show in the pixels.
    QStringList writePages(int count, int width, int height) {
        const QColor colours[] = {Qt::red, Qt::green, Qt::yellow, Qt::cyan, Qt::magenta};
        QStringList pages;
        for (int i = 0; i < count; ++i) {
            pages << writeImage(scratch(QString("page%1.png").arg(i)), width, height,
                                colours[i % 5], colours[(i + 2) % 5]);
        }
        return pages;
    }

    JoinImagesSettings settings;
};

JoinImagesWatermarkSettingsBase* noWatermark(JoinImagesSettings& s) {
    return s.noneSettings();
}

JoinImagesWatermarkSettingsBase* turnedText(JoinImagesSettings& s) {
    JoinImagesWatermarkSettingsWithPattern& text = *s.patternSettings();
    text.setSelectFont("DejaVu Sans");
    text.setWatermarkText("Draft 7");
    text.setFontSize(30);
    text.setBorderWidth(4);
    text.setFontColor(QColor(200, 30, 30, 160));
    text.setOpacity(45);
    text.setRotation(33.3);
    text.setMargin(12.5);
    text.setSize(120);
    return &text;
}

TEST_F(StripCompositionTest, StripsGiveTheSameFileAsTheWholeImage) {
    struct Case {
        const char* name;
        int pages;
        QSize pageSize;  // the page images, scaled into their places
        Appearance appearance;
        JoinImagesWatermarkSettingsBase* (*watermark)(JoinImagesSettings&);
        std::vector<int> stripRows;
    };
    const std::vector<Case> cases{
        {"one column, pages at their own size",
         4,
         {120, 90},
         {.width = 120},
         turnedText,
         {1, 7, 16, 100, 1000}},
        // Odd margins and three columns put every cell edge between pixels.
        {"three columns with a blank cell",
         10,
         {160, 90},
         {.width = 157, .columns = 3, .inner = 5, .outer = 2, .aspect = 0.5625},
         turnedText,
         {5, 16, 64}},
        {"no header, footer or blank cells",
         5,
         {90, 90},
         {.width = 101,
          .columns = 2,
          .inner = 1,
          .outer = 4,
          .header = false,
          .footer = false,
          .fillWithBlank = false,
          .aspect = 1},
         noWatermark,
         {3, 256}},
        // Deep in a canvas over 10,000 rows high the pages are drawn at large coordinates.
        {"a canvas taller than ten thousand rows",
         62,
         {60, 110},
         {.width = 90, .inner = 1, .outer = 1, .aspect = 1.83},
         turnedText,
         {256}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList pages = writePages(c.pages, c.pageSize.width(), c.pageSize.height());
        const JoinLayout layout = layOut(pages, c.appearance, c.watermark);
        const auto whole = jpegData(JoinComposer::composeImage(layout, pages, false));
        ASSERT_TRUE(whole);
        const QImage expected = QImage::fromData(*whole, "JPEG");
        ASSERT_EQ(expected.size(), QSize(layout.targetWidth, layout.targetHeight));
        if (c.pages > 60) {
            ASSERT_GT(layout.targetHeight, 10000);
        }
        for (const int rows : c.stripRows) {
            SCOPED_TRACE(rows);
            QBuffer strips;
            ASSERT_TRUE(strips.open(QIODevice::WriteOnly));
            ASSERT_TRUE(JoinComposer::writeJpeg(layout, pages, strips, rows));
            const QImage decoded = QImage::fromData(strips.data(), "JPEG");
            EXPECT_TRUE(decoded == expected);
            // The encoder's settings are the same too, so the files are.
            EXPECT_TRUE(strips.data() == *whole);
        }
    }
}

TEST_F(StripCompositionTest, UnreadableAndMissingPagesLeaveTheBackground) {
    QStringList pages = writePages(4, 100, 75);
    pages[1] = scratch("missing.png");
    const JoinLayout layout = layOut(pages, {.width = 100}, noWatermark);
    pages.removeLast();
    QBuffer strips;
    ASSERT_TRUE(strips.open(QIODevice::WriteOnly));
    ASSERT_TRUE(JoinComposer::writeJpeg(layout, pages, strips, 32));
    EXPECT_TRUE(strips.data() == *jpegData(JoinComposer::composeImage(layout, pages, false)));
}

TEST_F(StripCompositionTest, KeepsTheJpegSideLimit) {
    const QStringList pages = writePages(1, 4, 4);
    const struct {
        int height;
        bool written;
    } cases[] = {{jpegSideLimit, true}, {jpegSideLimit + 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        // A header page one pixel wide: the canvas is as high as the page.
        const JoinLayout layout = layOut(
            pages,
            {.width = 1, .inner = 0, .outer = 0, .footer = false, .aspect = double(c.height)},
            noWatermark);
        ASSERT_EQ(layout.targetHeight, c.height);
        QBuffer strips;
        ASSERT_TRUE(strips.open(QIODevice::WriteOnly));
        EXPECT_EQ(JoinComposer::writeJpeg(layout, pages, strips), c.written);
    }
}

TEST_F(StripCompositionTest, NothingIsWrittenWithoutACanvasOrAWritableDevice) {
    const QStringList pages = writePages(2, 40, 30);
    QBuffer strips;
    ASSERT_TRUE(strips.open(QIODevice::WriteOnly));
    EXPECT_FALSE(JoinComposer::writeJpeg(JoinLayout{}, pages, strips));
    EXPECT_TRUE(strips.data().isEmpty());

    const JoinLayout layout = layOut(pages, {.width = 400, .aspect = 3}, noWatermark);
    QBuffer closed;
    EXPECT_FALSE(JoinComposer::writeJpeg(layout, pages, closed));
}

TEST_F(StripCompositionTest, NoThreadForThePagesFailsTheFileAndNothingElse) {
    // Four pages in a column, 16 rows a strip: the first thread starts with the file, later ones
    // while its strips are written.
    const QStringList pages = writePages(4, 40, 30);
    const JoinLayout layout = layOut(pages, {.width = 40}, noWatermark);
    for (const int threads : {0, 1, 2}) {
        SCOPED_TRACE(threads);
        int started = 0;
        JoinComposer::setPageDecodeStart([&](std::function<QImage()> decode) {
            if (started++ == threads) {
                throw std::system_error(
                    std::make_error_code(std::errc::resource_unavailable_try_again));
            }
            return std::async(std::launch::async, std::move(decode));
        });
        QBuffer strips;
        ASSERT_TRUE(strips.open(QIODevice::WriteOnly));
        EXPECT_FALSE(JoinComposer::writeJpeg(layout, pages, strips, 16));
        EXPECT_EQ(started, threads + 1);
    }
    // With threads to spare again, the same file comes out as the whole composition's.
    JoinComposer::setPageDecodeStart({});
    QBuffer strips;
    ASSERT_TRUE(strips.open(QIODevice::WriteOnly));
    ASSERT_TRUE(JoinComposer::writeJpeg(layout, pages, strips, 16));
    EXPECT_TRUE(strips.data() == *jpegData(JoinComposer::composeImage(layout, pages, false)));
}

}  // namespace
}  // namespace orvane
