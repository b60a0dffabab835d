/*
 * Drives the join tool's view model end to end against the fake presentation host and fake
 * platform dialogs of JoinFixture. It covers loading slides into a preview, recomposing the
 * preview when the range or layout changes, exporting the joined JPEG, and the failures in
 * between. Host calls are recorded as strings, so most tests assert the exact sequence, with
 * randomly named job folders normalised by calls(). A job's end is queued to the GUI thread, so
 * tests wait with waitForJob or pump processEvents before asserting. Later sections cover the
 * watermark kind selector, the watermark picture picker and opening the tool from a page through
 * the shell.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>

#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>

#include "JoinViewModelFixture.h"
#include "app/AppDelegate.h"
#include "app/ShellFixture.h"
#include "app/ToolRegistry.h"
#include "host/ApplicationKind.h"
#include "imagetools/ImageTools.h"
#include "imagetools/JoinSettingsRecords.h"
#include "platform/Localization.h"
#include "platform/Services.h"
#include "platform/StandardPaths.h"
#include "support/AskingWindows.h"
#include "support/LogCapture.h"

namespace orvane::test {
namespace {

using Strings = std::vector<std::string>;

// Alert messages are std::string, so expected texts are looked up as std::string too.
std::string text(const char* key) {
    return platform::localized(key);
}

// Builds the localized list in key order, for comparing with the fixture's recorded prompt texts.
QStringList texts(std::initializer_list<const char*> keys) {
    QStringList result;
    for (const char* key : keys) {
        result << QString::fromStdString(platform::localized(key));
    }
    return result;
}

// Near the colour, allowing for JPEG's losses.
bool near(QRgb pixel, const QColor& color) {
    // Each channel must lie within 39 of the expected value. Callers sample band middles, well
    // away from the edges.
    return std::abs(qRed(pixel) - color.red()) < 40 &&
           std::abs(qGreen(pixel) - color.green()) < 40 &&
           std::abs(qBlue(pixel) - color.blue()) < 40;
}

// The mean colour of the square of `radius` around a point.
QColor meanAround(const QImage& image, QPoint centre, int radius) {
    // Sums in double and rounds each mean by adding 0.5 before truncating. The square holds
    // (2*radius+1)^2 pixels, for example 81 for radius 4, and callers keep it inside the image.
    double red = 0, green = 0, blue = 0;
    int count = 0;
    for (int y = centre.y() - radius; y <= centre.y() + radius; ++y) {
        for (int x = centre.x() - radius; x <= centre.x() + radius; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            red += pixel.red();
            green += pixel.green();
            blue += pixel.blue();
            ++count;
        }
    }
    return QColor(int(red / count + 0.5), int(green / count + 0.5), int(blue / count + 0.5));
}

// Writes a PDF of 400 by 300 point pages, page n filled with the fake host's colour of slide n.
void writeSlidesPdf(const QString& path, int pages) {
    // At 72 dpi a point is one device unit, so each page is 400 by 300 units, the same 4:3 shape
    // as the 308 by 231 preview pages expected below.
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QSize(400, 300), QPageSize::Point, {}, QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    for (int page = 1; page <= pages; ++page) {
        // A new page only starts between pages, so the PDF has exactly `pages` pages.
        if (page > 1) {
            writer.newPage();
        }
        painter.fillRect(QRectF(0, 0, 400, 300), FakeJoinHost::pageColor(page));
    }
}

// The entries of a folder, by name.
QStringList entries(const QString& folder) {
    // Sorted by name and including hidden entries, so comparing two listings also catches stray
    // hidden files.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                  QDir::Name);
}

class JoinImagesViewModelTest : public ::testing::Test {
protected:
    std::string folder() const { return f.folder().toStdString(); }
    // The host's calls, each job's own folder of page images written as <folder>/preview-* or
    // <folder>/export-*.
    Strings calls() const {
        // Replaces each job folder's random suffix with '*'. For example, two loads' folders both
        // read <folder>/preview-*, so call lists compare literally.
        const std::regex jobFolder(folder() + "/(preview|export)-[A-Za-z0-9]+");
        Strings result;
        for (const auto& call : f.host.calls()) {
            result.push_back(std::regex_replace(call, jobFolder, folder() + "/$1-*"));
        }
        return result;
    }
    std::string convertCall(const std::string& pages, const std::string& prefix,
                            const std::string& scale) const {
        // An empty prefix marks the preview's conversion into a preview-* folder, and any prefix
        // marks an export-* folder. The scale turns 400 slide units into pixels: 0.77 gives the
        // 308-pixel preview and 3 gives the 1200-pixel export.
        return "convertPdfToImages /tmp/fake-presentation.pdf " + folder() +
               (prefix.empty() ? "/preview-* " : "/export-* ") + pages + " '" + prefix + "' " +
               scale;
    }
    // The preview's page image of a slide.
    std::string page(int slide) const {
        // Returns an empty path when the slide has no rendered page. value() throws
        // std::bad_optional_access if nothing has been loaded.
        for (const auto& [number, path] : f.viewModel->allSlidesWithPath().value()) {
            if (number == slide) {
                return path;
            }
        }
        return {};
    }
    // Runs an export to the path and waits for its job.
    void exportTo(const QString& path) {
        // The save panel's answer must be queued before the press, because the export asks for it.
        // A failed ASSERT here ends only this helper, not the calling test.
        f.platform.dialogs.answerSavePanel(path.toStdString());
        f.viewModel->exportImage();
        ASSERT_TRUE(f.waitForJob());
    }

    JoinFixture f;
    // Exported files go here and are removed with the test.
    QTemporaryDir out;
};

TEST_F(JoinImagesViewModelTest, FirstLoadRendersEverySlideAtPreviewWidthAndComposesThePreview) {
    // The assertions follow without waiting, so make returns with the first load already finished.
    JoinImagesViewModel& model = f.make();

    // The first getSlideSize is asked before the load. The rest is the load itself: presence,
    // size, slide list, temporary PDF, conversion of slides 1-3 at 0.77, and the slide list again.
    EXPECT_EQ(calls(), (Strings{
                           "getSlideSize",
                           "hasOpenPresentation",
                           "getSlideSize",
                           "getSlideIndices allSlides visible [] sorted",
                           "exportTemporaryPdf",
                           convertCall("[1,2,3]", "", "0.77"),
                           "getSlideIndices allSlides visible [] sorted",
                       }));
    EXPECT_EQ(f.promptTexts(),
              texts({"loading", "JoinImages.CheckEnvironment", "", "JoinImages.ExportPPTToPDF",
                     "JoinImages.ExportPDFToImage", ""}));
    EXPECT_FALSE(model.isBusy());
    EXPECT_FALSE(model.isShowPrompt());
    EXPECT_EQ(model.slideRange(), (std::vector<std::int64_t>{1, 2, 3}));
    ASSERT_TRUE(model.allSlidesWithPath());
    // The load's pages lie in a folder of its own in the preview folder.
    const QStringList folders = entries(f.folder());
    // Each load renders into a single folder of its own.
    ASSERT_EQ(folders.size(), 1);
    const std::string pages = folder() + "/" + folders[0].toStdString();
    EXPECT_EQ(*model.allSlidesWithPath(),
              (AppleScriptBase::PageImages{
                  {1, pages + "/1.png"}, {2, pages + "/2.png"}, {3, pages + "/3.png"}}));
    EXPECT_EQ(QImageReader(QString::fromStdString(page(2))).size(), QSize(308, 231));
    EXPECT_EQ(model.previewSlides(), (std::vector<int>{1, 2, 3}));
    EXPECT_DOUBLE_EQ(model.currentSettings().thumbImageWidth(), 308);
    EXPECT_DOUBLE_EQ(model.currentSettings().thumbImageHeight(), 231);

    // Header, one grid page and footer at 1200 wide with margins 3: 1212 by 2724, shown 308 wide.
    const JoinImagesSettings& settings = model.currentSettings();
    ASSERT_TRUE(settings.previewImageFiles());
    EXPECT_EQ(settings.previewImageFiles()->size(), 3);
    // Each band is 900 high at 1200 wide (4:3), with 6 pixels around and between the bands. That
    // gives 1200+12 wide and 3*900+4*6 = 2724 high.
    EXPECT_EQ(settings.targetWidth(), 1212);
    EXPECT_EQ(settings.targetHeight(), 2724);
    EXPECT_EQ(settings.previewImage().width(), 308);
    // 2724 * 308 / 1212 = 692.2, so a pixel of rounding either way is allowed.
    EXPECT_NEAR(settings.previewImage().height(), 692, 1);
    EXPECT_EQ(toolRegistry().find("JoinImagesViewModel"), &model);
}

TEST_F(JoinImagesViewModelTest, OnlyRefreshesAfterTheFirstReloadThePreview) {
    JoinImagesViewModel& model = f.make();
    f.host.clearCalls();

    // The first refresh only marks the first load as done, so the host is not asked anything.
    model.refresh();
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.isFirstLoad());
    EXPECT_TRUE(f.host.calls().empty());

    // Later refreshes reload. The six calls are the first load's sequence without the getSlideSize
    // asked at construction.
    model.refresh();
    ASSERT_TRUE(f.waitForJob());
    EXPECT_EQ(f.host.calls().size(), 6u);
    // A check reloads in the same way, adding another six calls.
    model.check();
    ASSERT_TRUE(f.waitForJob());
    EXPECT_EQ(f.host.calls().size(), 12u);
}

TEST_F(JoinImagesViewModelTest, StartsNoLoadWithoutAReadyHostAndLoadsOnCheck) {
    setCurrentApplicationKind(ApplicationKind::none);
    f.platform.chooseHost("none");
    JoinImagesViewModel& model = f.make(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.isBusy());
    // With no host application the load never starts. Only the getSlideSize from construction is
    // made, and the readiness alert is shown once.
    EXPECT_EQ(f.host.calls(), (Strings{"getSlideSize"}));
    EXPECT_EQ(f.platform.dialogs.alerts().size(), 1u);

    setCurrentApplicationKind(ApplicationKind::powerPoint);
    f.platform.chooseHost("powerPoint");
    // Once a host is ready, a check loads as usual.
    model.check();
    ASSERT_TRUE(f.waitForJob());
    EXPECT_EQ(model.slideRange(), (std::vector<std::int64_t>{1, 2, 3}));
}

// The shell answers a page that opened the tool once the refresh is over: when the host is not
// ready, that is after the user has answered the readiness alert, and nothing is loaded.
TEST_F(JoinImagesViewModelTest, ARefreshThatAsksIsOverOnceTheUserHasAnswered) {
    JoinImagesViewModel& model = f.make();
    int over = 0;
    model.refreshThen([&] { ++over; });  // the first only marks the first load as done
    EXPECT_EQ(over, 1);
    f.host.clearCalls();

    setCurrentApplicationKind(ApplicationKind::none);
    f.platform.chooseHost("none");
    // Holding alerts keeps the refresh waiting on the user, so its callback cannot run before
    // answerHeldAlert.
    f.platform.dialogs.holdAlerts(true);
    model.refreshThen([&] { ++over; });
    EXPECT_EQ(f.platform.dialogs.alerts().size(), 1u);
    EXPECT_EQ(over, 1);
    // Only the answer ends the refresh, and nothing is loaded afterwards.
    ASSERT_TRUE(f.platform.dialogs.answerHeldAlert(2));
    EXPECT_EQ(over, 2);
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.isBusy());
    EXPECT_TRUE(f.host.calls().empty());

    // Ready: the reload starts and the refresh is over at once.
    setCurrentApplicationKind(ApplicationKind::powerPoint);
    f.platform.chooseHost("powerPoint");
    model.refreshThen([&] { ++over; });
    EXPECT_EQ(over, 3);
    ASSERT_TRUE(f.waitForJob());
    EXPECT_EQ(f.host.calls().size(), 6u);
}

// One way a first load fails: how the fake host is broken, the alert and the prompt expected, and
// how many host calls the load makes before it stops, which shows the step that failed.
struct FailedLoad {
    const char* name;
    std::function<void(FakeJoinHost&)> setUp;
    std::optional<const char*> alert;   // message key
    std::optional<const char*> prompt;  // key of the prompt left shown
    std::size_t calls;                  // host calls of the load
};

void PrintTo(const FailedLoad& c, std::ostream* os) {
    *os << c.name;
}

class FailedLoadTest : public JoinImagesViewModelTest,
                       public ::testing::WithParamInterface<FailedLoad> {};

TEST_P(FailedLoadTest, EndsBusyAndShowsWhatWentWrong) {
    const FailedLoad& c = GetParam();
    c.setUp(f.host);
    JoinImagesViewModel& model = f.make();

    EXPECT_FALSE(model.isBusy());
    // The +1 is the getSlideSize asked before the load starts.
    EXPECT_EQ(f.host.calls().size(), c.calls + 1);
    const auto shown = f.platform.dialogs.shownAlerts();
    if (c.alert) {
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, text("Global.Error.Title"));
        EXPECT_EQ(shown[0].message, text(*c.alert));
    } else {
        EXPECT_TRUE(shown.empty());
    }
    // Going by the cases, a prompt stays up only when the presentation or its size is missing. The
    // later failures take it down.
    EXPECT_EQ(model.isShowPrompt(), c.prompt.has_value());
    if (c.prompt) {
        EXPECT_EQ(model.promptMsg().toStdString(), text(*c.prompt));
    }
    // No failure leaves a composed preview behind.
    EXPECT_TRUE(model.currentSettings().previewImage().isNull());
}

// The call counts trace where each load stops: 1 after hasOpenPresentation, 2 after getSlideSize
// (a zero-area size counts as none), 3 after the slide list, and 5 after the conversion. NoPageMap
// stops there without any alert.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailedLoadTest,
    ::testing::Values(
        FailedLoad{"NoPresentation", [](FakeJoinHost& h) { h.openPresentation = false; },
                   "Global.PowerPoint.PresentationMissing", "Global.PowerPoint.PresentationMissing",
                   1},
        FailedLoad{"NoSlideSize", [](FakeJoinHost& h) { h.slideSize.reset(); },
                   "Global.PowerPoint.SlideSizeGetFail", "Global.PowerPoint.SlideSizeGetFail", 2},
        FailedLoad{"SlideSizeWithoutArea", [](FakeJoinHost& h) { h.slideSize = QSizeF(0, 300); },
                   "Global.PowerPoint.SlideSizeGetFail", "Global.PowerPoint.SlideSizeGetFail", 2},
        FailedLoad{"NoSlides", [](FakeJoinHost& h) { h.slides.clear(); },
                   "Global.PowerPoint.SlideMissing", std::nullopt, 3},
        FailedLoad{"EmptySlideList",
                   [](FakeJoinHost& h) { h.slides[SlideRangeKind::allSlides] = {}; },
                   "Global.PowerPoint.SlideMissing", std::nullopt, 3},
        FailedLoad{"NoPageMap", [](FakeJoinHost& h) { h.rendersPages = false; }, std::nullopt,
                   std::nullopt, 5},
        // The host exported a PDF that gave no page: the failure, not a preview of margins.
        FailedLoad{"NoPageRendered", [](FakeJoinHost& h) { h.pdfPages = std::vector<int>{}; },
                   "JoinImages.PreviewFailed", std::nullopt, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// The tool's error alerts are its own, asked from the view model (which lies in the tool's
// window): the first load's, which its job asks for in the background, as the check's of an Export
// press.
TEST_F(JoinImagesViewModelTest, ItsErrorAlertsAreAskedFromTheTool) {
    // AskingWindows records each request with the window it was asked from, and the scope routes
    // the dialogs to it for this test.
    AskingWindows dialogs;
    const platform::ScopedServices scope({.dialogs = &dialogs});
    f.host.openPresentation = false;
    JoinImagesViewModel& model = f.make();
    // An Export press with no presentation fails its check and asks the second alert.
    model.exportImage();
    QCoreApplication::processEvents();

    ASSERT_EQ(dialogs.asked.size(), 2u);
    for (const auto& asked : dialogs.asked) {
        EXPECT_EQ(asked.what, "Open a presentation first.");
        // The window of each request is the view model itself.
        EXPECT_EQ(asked.window.data(), static_cast<QObject*>(&model));
    }
}

TEST_F(JoinImagesViewModelTest, ThePreviewFollowsTheOrderOfTheRangeAndSkipsSlidesNotRendered) {
    JoinImagesViewModel& model = f.make();

    // The preview files follow the range's order, 3 then 1, not the page order.
    model.setSlideRange({3, 1});
    EXPECT_EQ(*model.currentSettings().previewImageFiles(),
              (QStringList{QString::fromStdString(page(3)), QString::fromStdString(page(1))}));

    // Slide 9 has no rendered page and is left out without any error.
    model.setSlideRange({3, 9});
    EXPECT_EQ(*model.currentSettings().previewImageFiles(),
              QStringList{QString::fromStdString(page(3))});
}

TEST_F(JoinImagesViewModelTest, AReloadTakesTheHostsSortedAnswerForTheChosenRange) {
    f.host.slides[SlideRangeKind::arraySlides] = {1, 3};
    JoinImagesViewModel& model = f.make();
    model.setSelectedRangeMode(SlideRangeKind::arraySlides);
    model.setSlideRange({3, 1});
    f.host.clearCalls();

    model.check();
    ASSERT_TRUE(f.waitForJob());
    // The range goes to the host as typed, [3,1], and the host's sorted answer replaces it.
    EXPECT_EQ(f.host.calls().back(), "getSlideIndices arraySlides visible [3,1] sorted");
    EXPECT_EQ(model.slideRange(), (std::vector<std::int64_t>{1, 3}));
}

TEST_F(JoinImagesViewModelTest, IncludingHiddenSlidesReloadsWithThem) {
    JoinImagesViewModel& model = f.make();
    f.host.clearCalls();

    // Changing the option reloads. The third call of the reload is the slide-list query, now
    // asking for hidden slides.
    model.setIncludeHiddenSlides(true);
    ASSERT_TRUE(f.waitForJob());
    EXPECT_EQ(f.host.calls().at(2), "getSlideIndices allSlides hidden [1,2,3] sorted");
}

TEST_F(JoinImagesViewModelTest, AssigningTheSameRangeValuesAgainReactsAgain) {
    JoinImagesViewModel& model = f.make();
    QSignalSpy recomposed(&model, &JoinImagesViewModel::currentSettingsChanged);
    f.host.clearCalls();

    // Assigning an equal range still recomposes once.
    model.setSlideRange(model.slideRange());
    EXPECT_EQ(recomposed.count(), 1);

    // Assigning an equal hidden-slides value still reloads once.
    model.setIncludeHiddenSlides(false);
    ASSERT_TRUE(f.waitForJob());
    const auto calls = f.host.calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "exportTemporaryPdf"), 1);
}

TEST_F(JoinImagesViewModelTest, RestoresStoredSettingsWithoutAnExtraLoad) {
    UiSettings stored = UiSettings::make(false, true, false, 800, 4, 2, 1,
                                         WatermarkSettingKind::image, true, false);
    // Written before make, so the view model reads it while being built.
    writeRecord(JoinImagesViewModel::joinImagesSettingKey, stored);
    JoinImagesViewModel& model = f.make();
    QCoreApplication::processEvents();

    EXPECT_TRUE(model.includeHiddenSlides());
    EXPECT_FALSE(model.isOpenFinderAfterDone());
    const JoinImagesUiSettings& ui = *model.currentSettings().uiSettings();
    EXPECT_FALSE(ui.includeHeader());
    EXPECT_EQ(ui.imageWidth(), 800);
    EXPECT_EQ(ui.outerMarginValue(), 2);
    EXPECT_EQ(model.currentSettings().selectedWatermarkSetting(),
              model.currentSettings().imageSettings());
    EXPECT_TRUE(model.currentSettings().includeWatermark());
    const auto calls = f.host.calls();
    // A single temporary PDF shows the stored settings were applied before the first load, not by
    // a second one. The fourth call is that load's slide list with hidden slides.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "exportTemporaryPdf"), 1);
    EXPECT_EQ(calls.at(3), "getSlideIndices allSlides hidden [] sorted");
}

TEST_F(JoinImagesViewModelTest, ExportWritesTheJoinedJpegAtFullWidthAndKeepsTheSettings) {
    JoinImagesViewModel& model = f.make();
    // The pages are checked, so no watermark covers them.
    model.selectWatermarkKind(WatermarkSettingKind::none);
    const QStringList previewFolders = entries(f.folder());
    f.host.clearCalls();
    f.clearPromptTexts();
    const QString path = out.filePath("joined.jpg");

    exportTo(path);

    // No construction call comes first here. The export converts slides 1-3 at scale 3, so the
    // pages come out 1200 wide, and the prefix sends them to an export-* folder.
    EXPECT_EQ(calls(), (Strings{
                           "hasOpenPresentation",
                           "getSlideSize",
                           "exportTemporaryPdf",
                           convertCall("[1,2,3]", "preview", "3"),
                       }));
    const auto panels = f.platform.dialogs.savePanels();
    ASSERT_EQ(panels.size(), 1u);
    // The panel has the localized title, three empty fields and jpg as its only type.
    EXPECT_EQ(panels[0],
              (platform::SavePanelRequest{text("Global.SaveAsTo"), "", "", "", {"jpg"}}));
    EXPECT_EQ(f.promptTexts(),
              texts({"JoinImages.CheckEnvironment", "", "JoinImages.ExportPPTToPDF",
                     "JoinImages.ExportPDFToImage", "JoinImages.CreateJoinImages", ""}));
    EXPECT_FALSE(model.isBusy());
    // What the export rendered is gone; the preview's pages stay.
    EXPECT_EQ(entries(f.folder()), previewFolders);

    QImageReader reader(path);
    EXPECT_EQ(reader.format(), "jpeg");
    const QImage image = reader.read();
    ASSERT_EQ(image.size(), QSize(1212, 2724));
    // 606 is the middle of 1212. The band middles are 456 = 6 + 450, then 906 apart: 1362 and
    // 2268.
    EXPECT_TRUE(near(image.pixel(606, 456), FakeJoinHost::pageColor(1)));
    EXPECT_TRUE(near(image.pixel(606, 1362), FakeJoinHost::pageColor(2)));
    EXPECT_TRUE(near(image.pixel(606, 2268), FakeJoinHost::pageColor(3)));

    EXPECT_EQ(f.platform.workspace.revealed(), Strings{path.toStdString()});
    EXPECT_TRUE(f.platform.dialogs.shownAlerts().empty());
    // A successful export saves the record with width and open-after-done. The background is
    // stored separately, as a string under its own key.
    const auto saved = readRecord<UiSettings>(JoinImagesViewModel::joinImagesSettingKey);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->imageWidth, 1200);
    EXPECT_TRUE(saved->isOpenFinderAfterDone);
    EXPECT_TRUE(f.platform.settings.string("JoinImagesUiSettings.background"));
}

TEST_F(JoinImagesViewModelTest, AnExportPressWhileAnExportRunsIsIgnored) {
    JoinImagesViewModel& model = f.make();
    f.host.clearCalls();
    const QString first = out.filePath("first.jpg");
    const QString second = out.filePath("second.jpg");
    // Two answers are queued. The ignored second press asks for nothing, so the second answer is
    // left for the later press.
    f.platform.dialogs.answerSavePanel(first.toStdString());
    f.platform.dialogs.answerSavePanel(second.toStdString());

    // The job's end is queued to the GUI thread, so it is still running at the second press.
    model.exportImage();
    // The job's end has not been delivered yet, so the second press meets a running export.
    EXPECT_TRUE(model.isExporting());
    model.exportImage();
    ASSERT_TRUE(f.waitForJob());

    EXPECT_FALSE(model.isExporting());
    // A single save panel shows that the ignored press reached nothing.
    EXPECT_EQ(f.platform.dialogs.savePanels().size(), 1u);
    const auto calls = f.host.calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "exportTemporaryPdf"), 1);
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_FALSE(QFile::exists(second));

    // Once it has ended, the next press exports again.
    model.exportImage();
    ASSERT_TRUE(f.waitForJob());
    EXPECT_TRUE(QFile::exists(second));
    EXPECT_FALSE(model.isExporting());
}

TEST_F(JoinImagesViewModelTest, ExportJoinsThePreviewsSlidesInThePreviewsOrder) {
    JoinImagesViewModel& model = f.make();
    model.selectWatermarkKind(WatermarkSettingKind::none);
    // The host converts the sorted pages [1,3], but the image joins 3 above 1.
    model.setSlideRange({3, 1});
    model.setIsOpenFinderAfterDone(false);
    f.host.clearCalls();
    const QString path = out.filePath("two.jpg");

    exportTo(path);

    EXPECT_EQ(calls().back(), convertCall("[1,3]", "preview", "3"));
    const QImage image(path);
    // Two bands: 2*900 + 3*6 = 1818.
    ASSERT_EQ(image.size(), QSize(1212, 1818));
    EXPECT_TRUE(near(image.pixel(606, 456), FakeJoinHost::pageColor(3)));
    EXPECT_TRUE(near(image.pixel(606, 1362), FakeJoinHost::pageColor(1)));
    // With open-after-done off, nothing is revealed.
    EXPECT_TRUE(f.platform.workspace.revealed().empty());
}

TEST_F(JoinImagesViewModelTest, ThePreviewAndTheExportJoinTheSameSlidesOfARealPresentation) {
    // Four slides, the second hidden: the host lists 1, 3 and 4, and the typed range 1-4 holds
    // the hidden one, which the preview leaves out. The export must join what the preview shows.
    QTemporaryDir pdfFolder;
    const QString pdf = pdfFolder.filePath("deck.pdf");
    writeSlidesPdf(pdf, 4);
    // With a real PDF the host renders actual pages, so the band colours tell the slides apart.
    f.host.realPdf = pdf.toStdString();
    // Slide 2 is hidden and so absent from the host's list.
    f.host.slides[SlideRangeKind::allSlides] = {1, 3, 4};
    JoinImagesViewModel& model = f.make();
    model.selectWatermarkKind(WatermarkSettingKind::none);
    model.setIsOpenFinderAfterDone(false);
    model.setSelectedRangeMode(SlideRangeKind::arraySlides);
    model.setSlideRange({1, 2, 3, 4});
    ASSERT_EQ(model.previewSlides(), (std::vector<int>{1, 3, 4}));
    const QImage preview = model.currentSettings().previewImage();
    const QString path = out.filePath("joined.jpg");

    exportTo(path);

    EXPECT_TRUE(f.platform.dialogs.shownAlerts().empty());
    const QImage joined(path);
    ASSERT_EQ(joined.size(), QSize(1212, 2724));
    ASSERT_EQ(preview.width(), 308);
    // Maps file coordinates onto the 308-wide preview. The sampling radius shrinks accordingly,
    // from 20 in the file to 4 in the preview.
    const double scale = 308.0 / 1212;
    // Header, one grid page and footer, 900 high each, their middles 906 apart.
    const int slides[] = {1, 3, 4};
    for (int band = 0; band < 3; ++band) {
        SCOPED_TRACE(band);
        const QPoint middle(606, 456 + band * 906);
        const QColor expected = FakeJoinHost::pageColor(slides[band]);
        EXPECT_TRUE(near(meanAround(joined, middle, 20).rgb(), expected));
        EXPECT_TRUE(near(meanAround(preview, middle * scale, 4).rgb(), expected));
    }
}

TEST_F(JoinImagesViewModelTest, ATranslucentBackgroundLooksTheSameInThePreviewAndTheFile) {
    JoinImagesViewModel& model = f.make();
    model.selectWatermarkKind(WatermarkSettingKind::none);
    model.setIsOpenFinderAfterDone(false);
    // Three slides in two columns without header or footer leave the last cell to the background.
    JoinImagesUiSettings& ui = *model.currentSettings().uiSettings();
    ui.setIncludeHeader(false);
    ui.setIncludeFooter(false);
    ui.setFillWithBlank(false);
    ui.setHorizontalCount(2);
    // Red at alpha 128.
    ui.setBackground(QColor(255, 0, 0, 128));
    const QImage preview = model.currentSettings().previewImage();
    const QString path = out.filePath("joined.jpg");

    exportTo(path);

    const QImage joined(path);
    // The cells are (1200 - 6)/2 = 597 wide and 447.75 high. Two rows, 6 pixels between them and 6
    // at each side give 913.5, kept as 913.
    ASSERT_EQ(joined.size(), QSize(1212, 913));
    // The middle of the right cell in the lower row: x = 6+597+6+298.5 and y = 6+447.75+6+223.9.
    const QPoint emptyCell(907, 683);
    // Half red over white, in both.
    const QColor shown(255, 127, 127);
    // Red stays 255, while green and blue are 255 * 127/255 = 127. That is half-alpha red over
    // white, as the JPEG stores it.
    EXPECT_TRUE(near(meanAround(joined, emptyCell, 40).rgb(), shown));
    const QColor previewed = meanAround(preview, emptyCell * (308.0 / 1212), 8);
    EXPECT_TRUE(near(previewed.rgb(), shown));
    // The preview is composed opaque, so it shows the same blend rather than a transparent cell.
    EXPECT_EQ(preview.pixelColor(emptyCell * (308.0 / 1212)).alpha(), 255);
}

TEST_F(JoinImagesViewModelTest, EachJobRemovesWhatItRenderedOnceNothingNeedsIt) {
    QTemporaryDir pdfFolder;
    const QString pdf = pdfFolder.filePath("deck.pdf");
    writeSlidesPdf(pdf, 3);
    f.host.realPdf = pdf.toStdString();
    // The system temporary folder is listed before any job, so leftovers from the jobs show up as
    // differences.
    const QString temporary = QString::fromStdString(platform::temporaryDirectory().string());
    const QStringList before = entries(temporary);
    JoinImagesViewModel& model = f.make();
    model.setIsOpenFinderAfterDone(false);

    // The preview keeps its pages and nothing else: the PDF they came from is gone.
    QStringList shown = entries(f.folder());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(entries(f.folder() + "/" + shown[0]), (QStringList{"1.png", "2.png", "3.png"}));
    EXPECT_EQ(entries(temporary), before);

    // A reload's pages replace the earlier ones.
    model.check();
    ASSERT_TRUE(f.waitForJob());
    const QStringList reloaded = entries(f.folder());
    ASSERT_EQ(reloaded.size(), 1);
    EXPECT_NE(reloaded, shown);
    EXPECT_EQ(entries(temporary), before);

    // An export keeps nothing of its own, whether it wrote its file or not.
    exportTo(out.filePath("joined.jpg"));
    EXPECT_TRUE(QFile::exists(out.filePath("joined.jpg")));
    EXPECT_EQ(entries(f.folder()), reloaded);
    EXPECT_EQ(entries(temporary), before);
    // A missing subfolder makes the write fail with one alert, and still nothing is left behind.
    exportTo(out.filePath("missing/joined.jpg"));
    EXPECT_EQ(f.platform.dialogs.shownAlerts().size(), 1u);
    EXPECT_EQ(entries(f.folder()), reloaded);
    EXPECT_EQ(entries(temporary), before);

    // Once the view model is gone, so is the preview's folder.
    f.viewModel.reset();
    EXPECT_TRUE(entries(f.folder()).isEmpty());
}

// Sets XDG_CACHE_HOME to a folder of its own, with or without a private temporary folder in it
// (a caches folder that others may change gives none), for the object's life.
class CachesFolder {
public:
    // Remembers the previous value so that the destructor can put it back.
    CachesFolder() : m_previous(std::getenv("XDG_CACHE_HOME")) {
        ::setenv("XDG_CACHE_HOME", m_folder.path().toUtf8().constData(), 1);
    }
    // Leaves the folder private again before restoring the previous XDG_CACHE_HOME.
    ~CachesFolder() {
        ::chmod(m_folder.path().toUtf8().constData(), 0700);
        ::setenv("XDG_CACHE_HOME", m_previous.c_str(), 1);
    }
    // 0700 keeps the caches folder to the user, so a temporary folder can be had in it. 0777 lets
    // others change it, so none is given.
    void setPrivate(bool withTemporaryFolder) {
        ::chmod(m_folder.path().toUtf8().constData(), withTemporaryFolder ? 0700 : 0777);
    }
    QString path() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
    std::string m_previous;
};

// Entries a job folder made from an empty base would be: "preview-…" and "export-…".
QStringList jobFolders(const QString& folder) {
    // Only these two name patterns are matched, so unrelated entries at the root do not count.
    return QDir(folder).entryList({"preview-*", "export-*"},
                                  QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// Without a private temporary folder the preview and the export fail with their alerts and make
// nothing anywhere: not at the root, not in the working folder, not among the caches. The folder
// is asked for as each job starts, so a load once it can be had again succeeds.
TEST_F(JoinImagesViewModelTest, WithoutAPrivateTemporaryFolderTheJobsFailAndMakeNothing) {
    CachesFolder caches;
    caches.setPrivate(false);
    // Everything below relies on there being no temporary folder at this point.
    ASSERT_TRUE(platform::temporaryDirectory().empty());
    QTemporaryDir working;
    const QString previousWorking = QDir::currentPath();
    // The working folder and the root are watched in case a job writes relative to them.
    ASSERT_TRUE(QDir::setCurrent(working.path()));
    const QStringList atRootBefore = jobFolders("/");
    const QStringList cachesBefore = entries(caches.path());
    f.inOwnFolder = false;

    JoinImagesViewModel& model = f.make();
    EXPECT_EQ(jobFolders("/"), atRootBefore);
    EXPECT_TRUE(entries(working.path()).isEmpty());
    EXPECT_FALSE(model.isBusy());
    auto shown = f.platform.dialogs.shownAlerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, text("Global.Error.Title"));
    EXPECT_EQ(shown[0].message, text("JoinImages.PreviewFailed"));
    EXPECT_FALSE(model.allSlidesWithPath());
    const Strings asked = f.host.calls();
    // The load fails before the host is asked for a PDF.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "exportTemporaryPdf"), 0);

    // The folder can be had again: the next load renders into it.
    caches.setPrivate(true);
    model.check();
    ASSERT_TRUE(f.waitForJob());
    const std::string temporary = platform::temporaryDirectory().string();
    ASSERT_FALSE(temporary.empty());
    ASSERT_TRUE(model.allSlidesWithPath());
    EXPECT_EQ(model.allSlidesWithPath()->size(), 3u);
    // The page paths start with the temporary folder, followed by a preview- job folder.
    EXPECT_EQ(page(1).rfind(temporary + "/preview-", 0), 0u) << page(1);
    // Still only the first load's alert.
    EXPECT_EQ(f.platform.dialogs.shownAlerts().size(), 1u);

    // Gone again before an export: it fails before the host is asked for anything.
    caches.setPrivate(false);
    f.host.clearCalls();
    const QString target = out.filePath("joined.jpg");
    exportTo(target);
    EXPECT_FALSE(model.isBusy());
    EXPECT_FALSE(QFile::exists(target));
    shown = f.platform.dialogs.shownAlerts();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].title, text("Global.Error.Title"));
    EXPECT_EQ(shown[1].message, text("JoinImages.ExportFailed"));
    // Only the export's check reached the host. The failure comes before any export call.
    EXPECT_EQ(f.host.calls(), (Strings{"hasOpenPresentation", "getSlideSize"}));
    EXPECT_TRUE(f.platform.workspace.revealed().empty());

    EXPECT_EQ(jobFolders("/"), atRootBefore);
    EXPECT_TRUE(entries(working.path()).isEmpty());
    caches.setPrivate(true);
    f.viewModel.reset();
    EXPECT_TRUE(entries(QString::fromStdString(temporary)).isEmpty());
    // After the view model goes, its temporary folder is empty, and only the platform's "orvane"
    // folder is new among the caches.
    EXPECT_EQ(entries(caches.path()), cachesBefore + QStringList{"orvane"});
    ASSERT_TRUE(QDir::setCurrent(previousWorking));
}

TEST_F(JoinImagesViewModelTest, RefusesAnImageTallerThanAJpegCanBeBeforeAskingWhereToSave) {
    // One slide makes a header alone: its height plus 12 pixels of margins.
    f.host.slides[SlideRangeKind::allSlides] = {1};
    JoinImagesViewModel& model = f.make();
    JoinImagesSettings& settings = model.currentSettings();
    const struct {
        double aspect;  // exact in binary, so that the height is exact
        int height;
        bool accepted;
    } cases[] = {{63.953125, 65500, true}, {63.9541015625, 65501, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        f.host.clearCalls();
        settings.setHeightDivideWidth(c.aspect);
        settings.uiSettings()->setImageWidth(1024);
        ASSERT_EQ(settings.targetHeight(), c.height);
        const auto panelsBefore = f.platform.dialogs.savePanels().size();
        const auto alertsBefore = f.platform.dialogs.shownAlerts().size();
        // Cancelling ends an accepted case at the save panel without exporting anything.
        f.platform.dialogs.cancelSavePanel();

        model.exportImage();
        QCoreApplication::processEvents();

        EXPECT_EQ(f.platform.dialogs.savePanels().size(), panelsBefore + (c.accepted ? 1 : 0));
        const auto shown = f.platform.dialogs.shownAlerts();
        ASSERT_EQ(shown.size(), alertsBefore + (c.accepted ? 0 : 1));
        if (!c.accepted) {
            EXPECT_EQ(shown.back().message, text("JoinImages.ErrorMaxsize"));
            // The message carries the limit with a thousands separator.
            EXPECT_NE(shown.back().message.find("65,500"), std::string::npos);
        }
        // The refusal comes after the check and before any host export.
        EXPECT_EQ(f.host.calls(), (Strings{"hasOpenPresentation", "getSlideSize"}));
    }
}

TEST_F(JoinImagesViewModelTest, RefusesPagesBelowOnePixelBeforeAskingWhereToSave) {
    // Width 350, inner margin 10 and 20 columns leave grid cells -1.5 pixels wide.
    std::vector<std::int32_t> all;
    for (int slide = 1; slide <= 22; ++slide) {
        all.push_back(slide);
    }
    f.host.slides[SlideRangeKind::allSlides] = all;
    JoinImagesViewModel& model = f.make();
    JoinImagesUiSettings& ui = *model.currentSettings().uiSettings();
    ui.setImageWidth(350);
    ui.setInnerMarginValue(10);
    // The stated -1.5 is (350 - 19*20)/20, so each gap costs 20 pixels at inner margin 10.
    ui.setHorizontalCount(20);
    ASSERT_DOUBLE_EQ(model.currentSettings().composer().itemWidth(), -1.5);
    f.host.clearCalls();

    model.exportImage();
    QCoreApplication::processEvents();

    EXPECT_TRUE(f.platform.dialogs.savePanels().empty());
    const auto shown = f.platform.dialogs.shownAlerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, text("JoinImages.ErrorMinsize"));
    EXPECT_EQ(f.host.calls(), (Strings{"hasOpenPresentation", "getSlideSize"}));

    // Eighteen columns leave cells of 0.56 pixels: still refused. Seventeen give 1.76.
    ui.setHorizontalCount(18);
    // 10/18 is about 0.56 and (350 - 16*20)/17 = 30/17 is about 1.76, so a cell's width must reach
    // one pixel.
    EXPECT_FALSE(model.currentSettings().isSizeValid());
    ui.setHorizontalCount(17);
    EXPECT_TRUE(model.currentSettings().isSizeValid());
}

TEST_F(JoinImagesViewModelTest, ACancelledSavePanelExportsNothing) {
    JoinImagesViewModel& model = f.make();
    f.host.clearCalls();
    // Queued before the press, so the panel the export opens is answered with a cancel.
    f.platform.dialogs.cancelSavePanel();

    model.exportImage();
    QCoreApplication::processEvents();

    EXPECT_EQ(f.host.calls(), (Strings{"hasOpenPresentation", "getSlideSize"}));
    EXPECT_FALSE(model.isBusy());
}

struct FailedExport {
    const char* name;
    std::function<void(FakeJoinHost&)> setUp;
    bool unwritableFolder;
    const char* alert;
    // Whether the settings record is expected to be stored after the failure.
    bool settingsSaved;
};

void PrintTo(const FailedExport& c, std::ostream* os) {
    *os << c.name;
}

class FailedExportTest : public JoinImagesViewModelTest,
                         public ::testing::WithParamInterface<FailedExport> {
protected:
    // Puts back the default page decoding, so later tests decode as usual.
    void TearDown() override { JoinComposer::setPageDecodeStart({}); }
};

TEST_P(FailedExportTest, ReportsTheFailureAndRevealsNothing) {
    const FailedExport& c = GetParam();
    JoinImagesViewModel& model = f.make();
    // Broken after make, so the first load succeeds and only the export meets the fault.
    c.setUp(f.host);
    const QString path =
        c.unwritableFolder ? out.filePath("missing/joined.jpg") : out.filePath("joined.jpg");
    const QStringList before = entries(f.folder());
    LogCapture log;
    // Captures standard output to show that failures reach the log only.
    testing::internal::CaptureStdout();

    exportTo(path);

    // A file that cannot be written is logged, never printed.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    if (c.unwritableFolder) {
        EXPECT_FALSE(log.messages().empty());
    }
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(entries(f.folder()), before);
    EXPECT_FALSE(model.isBusy());
    EXPECT_TRUE(f.platform.workspace.revealed().empty());
    const auto shown = f.platform.dialogs.shownAlerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, text("Global.Error.Title"));
    EXPECT_EQ(shown[0].message, text(c.alert));
    // The case table pins which failures still leave the record saved: all except NoPageMap.
    EXPECT_EQ(readRecord<UiSettings>(JoinImagesViewModel::joinImagesSettingKey).has_value(),
              c.settingsSaved);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedExportTest,
    ::testing::Values(
        FailedExport{"NoPageMap", [](FakeJoinHost& h) { h.rendersPages = false; }, false,
                     "JoinImages.ExportFailed", false},
        FailedExport{"PdfWithoutPages", [](FakeJoinHost& h) { h.pdfPages = std::vector<int>{}; },
                     false, "JoinImages.ExportFailed", true},
        FailedExport{"UnwritablePath", [](FakeJoinHost&) {}, true, "JoinImages.WriteFailed", true},
        // The system starts no thread to decode the pages on: the export fails, the process
        // goes on.
        FailedExport{"NoThreadForThePages",
                     [](FakeJoinHost&) {
                         // Throws std::system_error with resource_unavailable_try_again, the error
                         // that std::async reports when it cannot start a thread.
                         JoinComposer::setPageDecodeStart(
                             [](std::function<QImage()>) -> std::future<QImage> {
                                 throw std::system_error(std::make_error_code(
                                     std::errc::resource_unavailable_try_again));
                             });
                     },
                     false, "JoinImages.WriteFailed", true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The watermark kind selector ----

TEST_F(JoinImagesViewModelTest, ChoosingAKindMakesItsSettingTheDrawnWatermark) {
    JoinImagesViewModel& model = f.make();
    JoinImagesSettings& settings = model.currentSettings();
    model.selectWatermarkKind(WatermarkSettingKind::image);
    ASSERT_EQ(settings.selectedWatermarkSetting(), settings.imageSettings());
    QSignalSpy updates(&model, &BaseToolViewModel::lastUpdateTimeChanged);

    // Switching kinds swaps the drawn setting and marks one update.
    model.selectWatermarkKind(WatermarkSettingKind::pattern);
    EXPECT_TRUE(model.isWatermarkKindSelected(WatermarkSettingKind::pattern));
    EXPECT_FALSE(model.isWatermarkKindSelected(WatermarkSettingKind::image));
    EXPECT_EQ(settings.selectedWatermarkSetting(), settings.patternSettings());
    EXPECT_TRUE(settings.includeWatermark());
    EXPECT_EQ(updates.count(), 1);

    model.selectWatermarkKind(WatermarkSettingKind::none);
    EXPECT_EQ(settings.selectedWatermarkSetting(), settings.noneSettings());
    EXPECT_FALSE(settings.includeWatermark());
}

TEST_F(JoinImagesViewModelTest, ChoosingTheSelectedKindAgainDoesNotChooseItsSettingAgain) {
    JoinImagesViewModel& model = f.make();
    JoinImagesSettings& settings = model.currentSettings();
    model.selectWatermarkKind(WatermarkSettingKind::pattern);
    // A selection that no longer matches its kind shows whether the setting is chosen again.
    settings.chooseWatermarkSetting(settings.noneSettings());
    settings.uiSettings()->setSelectedWatermarkKind(WatermarkSettingKind::pattern);
    QSignalSpy updates(&model, &BaseToolViewModel::lastUpdateTimeChanged);

    // Choosing the selected kind again keeps the none setting, yet still marks one update.
    model.selectWatermarkKind(WatermarkSettingKind::pattern);
    EXPECT_TRUE(model.isWatermarkKindSelected(WatermarkSettingKind::pattern));
    EXPECT_EQ(settings.selectedWatermarkSetting(), settings.noneSettings());
    EXPECT_EQ(updates.count(), 1);
}

TEST_F(JoinImagesViewModelTest, NoKindIsSelectedWhileTheSettingsHoldNone) {
    JoinImagesViewModel& model = f.make();
    // With no kind held, every kind reads as unselected.
    model.currentSettings().uiSettings()->setSelectedWatermarkKind(std::nullopt);
    for (const auto kind : allCases<WatermarkSettingKind>()) {
        EXPECT_FALSE(model.isWatermarkKindSelected(kind));
    }
}

// ---- The watermark picture picker ----

class WatermarkPickerTest : public JoinImagesViewModelTest {
protected:
    void SetUp() override {
        // The picture folder lives in the test's private home; start it empty.
        JoinImagesWatermarkSettingsWithImage probe;
        // The probe only provides the folder path, which is emptied so the checks begin at zero
        // pictures.
        QDir(probe.watermarksFolder()).removeRecursively();
        writePng(out.filePath("a.png"), QSize(40, 20), Qt::red);
        writePng(out.filePath("b.png"), QSize(30, 30), Qt::green);
    }
    std::vector<WatermarkImageItem> addTwo(JoinImagesViewModel& model) {
        // Both paths answer a single open panel.
        f.platform.dialogs.answerOpenPanel(
            {out.filePath("a.png").toStdString(), out.filePath("b.png").toStdString()});
        model.addImages();
        const auto& images = model.currentSettings().imageSettings()->images();
        // Returns an empty list when no images are held.
        return images ? *images : std::vector<WatermarkImageItem>{};
    }
};

TEST_F(WatermarkPickerTest, AddsChosenPicturesAsCopiesInTheWatermarkFolder) {
    JoinImagesViewModel& model = f.make();
    QSignalSpy updates(&model, &BaseToolViewModel::lastUpdateTimeChanged);

    const auto images = addTwo(model);

    ASSERT_EQ(images.size(), 2u);
    const QString folder = model.currentSettings().imageSettings()->watermarksFolder();
    for (const auto& item : images) {
        // Each item points at a copy inside the watermark folder, not at the chosen file.
        EXPECT_TRUE(item.filePath.startsWith(folder + "/"));
        EXPECT_FALSE(QImage(item.filePath).isNull());
    }
    EXPECT_EQ(QImage(images[0].filePath).size(), QSize(40, 20));
    // The first added picture becomes the checked one.
    EXPECT_TRUE(model.isImageChecked(images[0]));
    EXPECT_EQ(model.currentSettings().imageSettings()->imageRowCount(), 1);
    // Adding two pictures marks a single update.
    EXPECT_EQ(updates.count(), 1);
    const auto panels = f.platform.dialogs.openPanels();
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_TRUE(panels[0].allowsMultipleSelection);
}

TEST_F(WatermarkPickerTest, TheCheckBoxSelectsAndAClickOnThePictureTogglesIt) {
    JoinImagesViewModel& model = f.make();
    const auto images = addTwo(model);
    ASSERT_EQ(images.size(), 2u);

    // Checking selects a picture, and checking it again keeps it selected.
    model.checkImage(images[1]);
    EXPECT_TRUE(model.isImageChecked(images[1]));
    EXPECT_FALSE(model.isImageChecked(images[0]));
    model.checkImage(images[1]);
    EXPECT_TRUE(model.isImageChecked(images[1]));

    // Clicking the checked picture clears the selection, and clicking another one checks it.
    model.clickImage(images[1]);
    EXPECT_FALSE(model.currentSettings().imageSettings()->selectedImage().has_value());
    model.clickImage(images[0]);
    EXPECT_TRUE(model.isImageChecked(images[0]));
}

TEST_F(WatermarkPickerTest, DeletingRemovesTheFileAndTheEntryAndSavesTheList) {
    JoinImagesViewModel& model = f.make();
    const auto images = addTwo(model);
    ASSERT_EQ(images.size(), 2u);
    model.checkImage(images[0]);
    QSignalSpy updates(&model, &BaseToolViewModel::lastUpdateTimeChanged);

    // Deleting the unchecked picture leaves the selection on the other.
    model.deleteImage(images[1]);

    EXPECT_FALSE(QFile::exists(images[1].filePath));
    EXPECT_TRUE(QFile::exists(images[0].filePath));
    EXPECT_EQ(*model.currentSettings().imageSettings()->images(),
              std::vector<WatermarkImageItem>{images[0]});
    EXPECT_TRUE(model.isImageChecked(images[0]));
    EXPECT_EQ(updates.count(), 1);
    // The stored list is read back under the settings' own key.
    const auto stored = readRecord<ImagesWatermarkSettings>(
        model.currentSettings().imageSettings()->settingKey().toStdString());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->selectedImage, images[0].filePath.toStdString());
}

// ---- Opened from a page ----

using JoinToolFromAPage = ShellFixture;

// A page that opens the join tool hears once the readiness alert of the opening has been
// answered, the first opening (whose check the new view model makes) like every later one.
TEST_F(JoinToolFromAPage, EveryOpeningIsAnsweredOnceTheReadinessAlertIsAnswered) {
    platform.chooseHost("none");
    const auto previous = currentApplicationKind();
    setCurrentApplicationKind(ApplicationKind::none);
    AppDelegate& app = makeDelegate();
    installImageTools(app);
    native.trustedOrigins().trust(library->url());
    platform.dialogs.holdAlerts(true);
    // The start of the success script that the page's callback receives.
    const QString done = R"(cb({"body":"","code":200,"message":"ok","traces":"","time":)";
    for (std::size_t opening = 1; opening <= 3; ++opening) {
        SCOPED_TRACE(opening);
        library->scripts.clear();
        // Each round posts the same message, naming cb as its callback.
        library->post(json::Json{{"method", "application.joinImage"}, {"callback", "cb"}});
        drainAll();
        EXPECT_NE(app.window("JoinImagesViewModel"), nullptr);
        EXPECT_NE(qobject_cast<JoinImagesViewModel*>(toolRegistry().find("JoinImagesViewModel")),
                  nullptr);
        EXPECT_EQ(platform.dialogs.alerts().size(), opening);
        // No answer reaches the page while the readiness alert waits.
        EXPECT_TRUE(library->scripts.isEmpty());
        ASSERT_TRUE(platform.dialogs.answerHeldAlert(2));
        drainAll();
        // Exactly one script answers each opening once the alert is answered.
        ASSERT_EQ(library->scripts.size(), 1);
        EXPECT_TRUE(library->scripts[0].startsWith(done));
    }
    // Puts back the application kind that was current before the test.
    setCurrentApplicationKind(previous);
}

}  // namespace
}  // namespace orvane::test
