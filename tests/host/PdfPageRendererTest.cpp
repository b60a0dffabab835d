/*
 * Tests PdfPageRenderer::render, which writes chosen pages of a PDF as PNG files named prefix plus
 * page number and returns page-path pairs in ascending page order. The fixture writes a four-page
 * PDF of solid colours, sized in points, into a folder whose names hold a quote and a backslash.
 * Cases cover scale and pixel rounding, repeated and out-of-range pages, overwriting, unreadable
 * input, failed writes and concurrent calls. They also check that both hosts' convertPdfToImages
 * give the renderer's result while the no-host object gives none.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

#include <QImage>
#include <QPdfDocument>
#include <QTemporaryDir>

#include "TestPdfs.h"
#include "host/Keynote.h"
#include "host/NoneApplication.h"
#include "host/PdfPageRenderer.h"
#include "host/PowerPoint.h"
#include "support/TestPlatform.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using PageImages = AppleScriptBase::PageImages;
using test::writePdf;

// Colour channels within a small tolerance of the expected ones (edges are anti-aliased; page
// interiors are not).
::testing::AssertionResult near(QColor actual, QColor expected) {
    // Three per channel allows for anti-aliasing at edges; alpha is not compared here.
    const int tolerance = 3;
    if (std::abs(actual.red() - expected.red()) <= tolerance &&
        std::abs(actual.green() - expected.green()) <= tolerance &&
        std::abs(actual.blue() - expected.blue()) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << actual.name().toStdString() << " is not " << expected.name().toStdString();
}

// A file that cannot be read gives a null image, so the size checks that follow fail rather than
// pass.
QImage load(const std::string& path) {
    return QImage(QString::fromStdString(path));
}

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Sorted so comparisons do not depend on directory iteration order.
    std::sort(names.begin(), names.end());
    return names;
}

class PdfPageRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // Folder names with a quote and a backslash, as users may choose them.
        m_root = m_dir.path().toStdString();
        m_pdf = m_root + "/in \"deck\"\\.pdf";
        m_out = m_root + "/out \"pngs\"\\";
        fs::create_directory(m_out);
        // The fourth page, flagged true, has an area left transparent, which
        // TransparentAreasComeOutWhite samples.
        writePdf(m_pdf, {
                            {QSize(200, 100), Qt::red},
                            {QSize(300, 150), Qt::green},
                            {QSize(120, 240), Qt::blue},
                            {QSize(100, 80), QColor(255, 255, 0), true},
                        });
    }

    std::string out(const std::string& name) const { return m_out + "/" + name; }

    QTemporaryDir m_dir;
    std::string m_root;
    std::string m_pdf;
    std::string m_out;
};

TEST_F(PdfPageRendererTest, RendersOnlyTheListedPagesAtTheScaleInPageOrder) {
    // Pages asked as 3 then 1 come back as 1 then 3. Scale 2 turns 200x100 points into 400x200
    // pixels and 120x240 into 240x480.
    const auto images = PdfPageRenderer::render(m_pdf, m_out, std::vector{3, 1}, "", 2.0);

    EXPECT_EQ(images, (PageImages{{1, out("1.png")}, {3, out("3.png")}}));
    EXPECT_EQ(filesIn(m_out), (std::vector<std::string>{"1.png", "3.png"}));
    const QImage first = load(out("1.png"));
    const QImage third = load(out("3.png"));
    EXPECT_EQ(first.size(), QSize(400, 200));
    EXPECT_EQ(third.size(), QSize(240, 480));
    EXPECT_TRUE(near(first.pixelColor(200, 100), Qt::red));
    // Samples within three pixels of the far corners show the colour reaches the image edges.
    EXPECT_TRUE(near(first.pixelColor(2, 2), Qt::red));
    EXPECT_TRUE(near(third.pixelColor(120, 240), Qt::blue));
    EXPECT_TRUE(near(third.pixelColor(237, 477), Qt::blue));
    // The fourth byte carries nothing: the files are opaque.
    EXPECT_FALSE(first.hasAlphaChannel());
}

TEST_F(PdfPageRendererTest, NamesFilesWithThePrefixAndIgnoresRepeatsAndPagesBeyondTheEnd) {
    // Page 9 lies past the fourth page, 0 and -1 lie before the first, and the repeated 4 is
    // written once, leaving 2 and 4. At scale 0.5 page 2's 300x150 points become 150x75 pixels.
    const auto images =
        PdfPageRenderer::render(m_pdf, m_out, std::vector{4, 2, 9, 4, 0, -1}, "preview", 0.5);

    EXPECT_EQ(images, (PageImages{{2, out("preview2.png")}, {4, out("preview4.png")}}));
    EXPECT_EQ(filesIn(m_out), (std::vector<std::string>{"preview2.png", "preview4.png"}));
    EXPECT_EQ(load(out("preview2.png")).size(), QSize(150, 75));
    EXPECT_TRUE(near(load(out("preview2.png")).pixelColor(75, 37), Qt::green));
}

TEST_F(PdfPageRendererTest, TransparentAreasComeOutWhite) {
    PdfPageRenderer::render(m_pdf, m_out, std::vector{4}, "", 1.0);
    const QImage page = load(out("4.png"));
    ASSERT_EQ(page.size(), QSize(100, 80));
    // At scale 1 the page is 100x80 pixels; its left side is yellow, its right side white and
    // fully opaque.
    EXPECT_TRUE(near(page.pixelColor(20, 40), QColor(255, 255, 0)));
    EXPECT_TRUE(near(page.pixelColor(80, 40), Qt::white));
    EXPECT_EQ(page.pixelColor(80, 40).alpha(), 255);
}

TEST_F(PdfPageRendererTest, PixelSizesAbsorbPageSizeNoiseAndTruncateRealFractions) {
    // Media boxes as producers write them; the library reads them in single precision.
    const struct {
        const char* what;
        const char* mediaBox;
        double scale;
        QSize pixels;
    } cases[] = {
        {"a 128 by 96 mm deck at 1920 (362.83465 by 272.12598 points, written rounded)",
         "362.834991 272.126", 1920 / 362.835, QSize(1920, 1440)},
        {"104 asked of 720 points (103.99999999999999); 405 points give a real 58.5", "720 405",
         104.0 / 720.0, QSize(104, 58)},
        {"half a thousandth of a point short of 100 is noise", "99.9995 50", 1.0, QSize(100, 50)},
        {"two thousandths of a point short of 100 is a real fraction", "99.998 50", 1.0,
         QSize(99, 50)},
    };
    // Every case rewrites box.pdf and overwrites 1.png. Here 720 times 104/720 gives 103.999… yet
    // 104 pixels, while 405 times 104/720 is 58.5, truncated to 58. A shortfall of 0.0005 point
    // still gives 100, but 0.002 gives 99.
    for (const auto& c : cases) {
        const std::string pdf = m_root + "/box.pdf";
        test::writePdfWithMediaBox(pdf, c.mediaBox);
        ASSERT_EQ(PdfPageRenderer::render(pdf, m_out, std::vector{1}, "", c.scale),
                  (PageImages{{1, out("1.png")}}))
            << c.what;
        const QImage page = load(out("1.png"));
        EXPECT_EQ(page.size(), c.pixels) << c.what;
        EXPECT_TRUE(near(page.pixelColor(page.width() / 2, page.height() / 2), Qt::blue)) << c.what;
    }
}

TEST_F(PdfPageRendererTest, ReplacesAnExistingFileOfTheSameName) {
    // A text file already named 1.png is replaced by a real image, and no second file appears
    // beside it.
    std::ofstream(out("1.png")) << "not a picture";
    const auto images = PdfPageRenderer::render(m_pdf, m_out, std::vector{1}, "", 1.0);
    EXPECT_EQ(images, (PageImages{{1, out("1.png")}}));
    EXPECT_EQ(load(out("1.png")).size(), QSize(200, 100));
    EXPECT_EQ(filesIn(m_out), std::vector<std::string>{"1.png"});
}

TEST_F(PdfPageRendererTest, GivesNothingWithoutAListOrWithoutAReadablePdf) {
    const std::string garbage = m_root + "/garbage.pdf";
    std::ofstream(garbage) << "%PDF-1.4 this is not a document";
    fs::create_directory(m_root + "/folder.pdf");
    struct Case {
        const char* what;
        std::string pdf;
        std::optional<std::vector<int>> pages;
    };
    // Each case must give an empty list and leave the output folder empty; a missing page list and
    // an empty one are treated alike.
    const std::vector<Case> cases{
        {"no page list", m_pdf, std::nullopt},
        {"empty page list", m_pdf, std::vector<int>{}},
        {"no file", m_root + "/missing.pdf", std::vector{1, 2}},
        {"not a PDF", garbage, std::vector{1}},
        {"a folder", m_root + "/folder.pdf", std::vector{1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PdfPageRenderer::render(c.pdf, m_out, c.pages, "", 1.0), PageImages{}) << c.what;
        EXPECT_TRUE(filesIn(m_out).empty()) << c.what;
    }
}

TEST_F(PdfPageRendererTest, SkipsPagesWhosePixelSizeIsEmptyOrTooLarge) {
    // Scale 0.004 turns 200x100 points into 0.8x0.4, which truncates to zero pixels. Zero,
    // negative, NaN and infinite scales likewise give no size, and 1e6 gives one far too large, so
    // no page is written.
    for (const double scale : {0.0, 0.004, -1.0, 1e6, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(PdfPageRenderer::render(m_pdf, m_out, std::vector{1, 2}, "", scale), PageImages{})
            << scale;
    }
    EXPECT_TRUE(filesIn(m_out).empty());
}

TEST_F(PdfPageRendererTest, LeavesOutPagesWhoseFileCouldNotBeWritten) {
    const std::string missingFolder = m_root + "/no such folder";
    // An output folder that does not exist is not created, and no page is returned.
    EXPECT_EQ(PdfPageRenderer::render(m_pdf, missingFolder, std::vector{1, 2}, "", 1.0),
              PageImages{});
    EXPECT_FALSE(fs::exists(missingFolder));

    // A folder standing where page 2's file should go: page 1 is still written.
    fs::create_directory(out("2.png"));
    EXPECT_EQ(PdfPageRenderer::render(m_pdf, m_out, std::vector{1, 2}, "", 1.0),
              (PageImages{{1, out("1.png")}}));
}

TEST_F(PdfPageRendererTest, BothHostsRenderThroughTheSameRendererAndTheNoHostObjectRendersNothing) {
    test::TestPlatform platform;
    // Page 2 is 300x150 points, so at scale 1 both hosts give a 300x150 image.
    const PageImages expected{{2, out("2.png")}};
    EXPECT_EQ(PowerPoint::shared().convertPdfToImages(m_pdf, m_out, std::vector{2}, "", 1.0),
              expected);
    // Removed between the two calls, so the file checked afterwards was written by the Keynote
    // call.
    fs::remove(out("2.png"));
    EXPECT_EQ(Keynote::shared().convertPdfToImages(m_pdf, m_out, std::vector{2}, "", 1.0),
              expected);
    EXPECT_EQ(load(out("2.png")).size(), QSize(300, 150));
    // A PDF that is not there: an empty map, not no value.
    EXPECT_EQ(
        PowerPoint::shared().convertPdfToImages(m_root + "/x.pdf", m_out, std::vector{1}, "", 1.0),
        PageImages{});
    // The no-host object gives no value at all rather than an empty list. No script runs for any
    // of these calls.
    EXPECT_EQ(NoneApplication::shared().convertPdfToImages(m_pdf, m_out, std::vector{2}, "", 1.0),
              std::nullopt);
    EXPECT_TRUE(platform.scripts.executed().empty());
}

TEST_F(PdfPageRendererTest, RendersOnSeveralBackgroundThreadsAtOnce) {
    // The export and join jobs render on background queues, possibly at the same time.
    std::vector<std::string> folders;
    // Each thread renders into its own folder and writes only its own results slot, so the threads
    // share nothing but the source PDF.
    for (int i = 0; i < 3; ++i) {
        folders.push_back(m_root + "/job" + std::to_string(i));
        fs::create_directory(folders.back());
    }
    std::vector<PageImages> results(folders.size());
    {
        // Every jthread is joined inside this block, before any result is read.
        std::vector<std::jthread> jobs;
        for (std::size_t i = 0; i < folders.size(); ++i) {
            jobs.emplace_back([&, i] {
                results[i] =
                    PdfPageRenderer::render(m_pdf, folders[i], std::vector{1, 2, 3, 4}, "p", 1.0);
            });
        }
        for (auto& job : jobs) {
            job.join();
        }
    }
    for (std::size_t i = 0; i < folders.size(); ++i) {
        // Each job writes all four pages, the last being page 4 at p4.png. Page 3, 120x240 pixels
        // at scale 1, is sampled at its centre.
        ASSERT_EQ(results[i].size(), 4u) << folders[i];
        EXPECT_EQ(results[i].back(), (std::pair<int, std::string>{4, folders[i] + "/p4.png"}));
        EXPECT_TRUE(near(load(folders[i] + "/p3.png").pixelColor(60, 120), Qt::blue));
    }
}

// Checks the PDF writer itself: QPdfDocument reads back the point sizes asked for, so the pixel
// sizes expected above follow from the scale alone.
TEST(PdfPageRendererFixture, TheTestPdfHasThePageSizesItWasWrittenWith) {
    QTemporaryDir dir;
    const auto path = dir.path().toStdString() + "/sizes.pdf";
    writePdf(path, {{QSize(200, 100), Qt::red}, {QSize(120, 240), Qt::blue}});
    QPdfDocument document;
    ASSERT_EQ(document.load(QString::fromStdString(path)), QPdfDocument::Error::None);
    ASSERT_EQ(document.pageCount(), 2);
    EXPECT_EQ(document.pagePointSize(0), QSizeF(200, 100));
    EXPECT_EQ(document.pagePointSize(1), QSizeF(120, 240));
}

}  // namespace
}  // namespace orvane
