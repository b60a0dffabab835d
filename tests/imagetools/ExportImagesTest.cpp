/*
 * Drives ExportImagesViewModel through ExportFixture against a FakeExportHost and a scripted
 * platform. Each test checks what reaches the host, what lands in the output folder, which panels
 * and alerts appear, and what is stored in settings. A typical test does four things: it sets the
 * host's answers, builds a model, queues a folder answer for the open panel and runs the job to
 * its end. It then compares the host's recorded calls in order. The failure and alert tests build
 * a fresh TestPlatform, folder and host for each case, so no panel answer, alert or setting
 * carries over between cases.
 */
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QSignalSpy>

#include "app/ToolRegistry.h"
#include "imagetools/ExportFixture.h"
#include "imagetools/ExportImagesViewModel.h"
#include "platform/Services.h"
#include "platform/StandardPaths.h"
#include "support/AskingWindows.h"

namespace orvane {
namespace {

using test::ExportFixture;
using test::ExportTool;
using test::FakeExportHost;
using test::kBusyTexts;
using test::ScriptedDialogs;
using Call = FakeExportHost::Call;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ExportImagesTest : public ExportFixture {
protected:
    std::unique_ptr<ExportImagesViewModel> makeModel() {
        return ExportFixture::makeModel<ExportImagesViewModel>(host);
    }

    // Runs the Export action with the folder panel answered and waits for the job.
    bool exportInto(ExportImagesViewModel& model, const std::string& folder) {
        // The folder answer is queued before the run starts, since the run itself asks for the
        // panel and takes the waiting answer.
        platform.dialogs.answerOpenPanel({folder});
        // runToEnd gives an optional: empty when the job never ended, otherwise whether it
        // succeeded. The EXPECT flags the empty case and value_or turns it into a failed export.
        const auto succeeded = runToEnd(model);
        EXPECT_TRUE(succeeded);
        return succeeded.value_or(false);
    }
};

TEST_F(ExportImagesTest, ExportWritesOnePngPerSlideAtTheChosenWidth) {
    // The query answers only slides 1 and 3, so only those pages are rendered and slide 2 must
    // leave no file.
    host.slideIndices = std::vector<std::int32_t>{1, 3};
    auto model = makeModel();
    const auto folder = output.path().toStdString();

    EXPECT_TRUE(exportInto(*model, folder));

    // Reads the path the host recorded for exportTemporaryPdf, so the later expectations can name
    // the same file.
    const std::string pdf = argument(host, "exportTemporaryPdf", 0);
    EXPECT_EQ(std::filesystem::path(pdf).parent_path(), platform::temporaryDirectory());
    // The five calls must come in this order. The scale "2" is the default width 1920 over the
    // host's default slide width 960, and the empty fourth argument is the file prefix, so images
    // are named by slide number alone.
    EXPECT_EQ(host.calls(), (std::vector<Call>{
                                {"hasOpenPresentation", {}},
                                {"getSlideSize", {}},
                                {"getSlideIndices", {"allSlides", "true", "", "true"}},
                                {"exportTemporaryPdf", {pdf}},
                                {"convertPdfToImages", {pdf, folder, "1,3", "", "2"}},
                            }));
    // The folder panel must allow only directories, with creating new ones allowed, and must be
    // shown exactly once.
    platform::OpenPanelRequest panel;
    panel.title = "Choose a Folder";
    panel.message = "Choose a Folder";
    panel.canChooseFiles = false;
    panel.canChooseDirectories = true;
    panel.canCreateDirectories = true;
    EXPECT_THAT(platform.dialogs.openPanels(), ElementsAre(panel));
    // The fake's page is 960 by 540, so a scale of 2 gives 1920 by 1080 pictures.
    EXPECT_EQ(imageSize(path("1.png")), QSize(1920, 1080));
    EXPECT_EQ(imageSize(path("3.png")), QSize(1920, 1080));
    EXPECT_FALSE(std::filesystem::exists(path("2.png")));
    // The PDF the pictures came from is gone.
    EXPECT_FALSE(std::filesystem::exists(pdf));
    // The busy texts must match the fixture's list exactly. Afterwards the model must be idle,
    // with no alert, and no folder may be opened, since that option is off by default.
    EXPECT_EQ(busy, kBusyTexts);
    EXPECT_FALSE(model->isBusy());
    EXPECT_THAT(platform.dialogs.shownAlerts(), IsEmpty());
    EXPECT_THAT(platform.workspace.files(), IsEmpty());
}

TEST_F(ExportImagesTest, TheScaleIsTheWidthOverTheSlideWidth) {
    // Each case pairs a width and a slide width with the scale text the fake records at ten
    // significant digits. For example, 104 over 720 is written 0.1444444444, and 50 over 1000
    // gives 0.05 even though 50 is below the page slider's lower bound.
    struct Case {
        int width;
        double slideWidth;
        const char* scale;
    };
    for (const Case& c : {Case{1920, 960, "2"}, Case{1000, 800, "1.25"},
                          Case{104, 720, "0.1444444444"}, Case{50, 1000, "0.05"}}) {
        SCOPED_TRACE(c.width);
        // A fresh fake per case makes the last recorded call belong to this case alone.
        FakeExportHost fake;
        fake.slideSize = QSizeF(c.slideWidth, c.slideWidth / 2);
        fake.slideIndices = std::vector<std::int32_t>{1};
        ExportImagesViewModel model(picker(fake));
        model.setImageWidth(c.width);
        platform.dialogs.answerOpenPanel({output.path().toStdString()});

        ASSERT_TRUE(runToEnd(model));
        // Argument 4 of the last call, convertPdfToImages, is the scale.
        EXPECT_EQ(fake.calls().back().arguments.at(4), c.scale);
    }
}

TEST_F(ExportImagesTest, TheChosenRangeAndHiddenFlagGoToTheQuery) {
    host.slideIndices = std::vector<std::int32_t>{2};
    auto model = makeModel();
    // The range {5,2} reaches the query as "5,2" in the order set, with hidden slides off and the
    // sorted flag still true. The host answers slide 2, which is then the only page rendered.
    model->setSelectedRangeMode(SlideRangeKind::arraySlides);
    model->setSlideRange({5, 2});
    model->setIncludeHiddenSlides(false);

    EXPECT_TRUE(exportInto(*model, output.path().toStdString()));

    EXPECT_EQ(host.calls().at(2),
              (Call{"getSlideIndices", {"arraySlides", "false", "5,2", "true"}}));
    // Argument 2 of the fifth call is the page list handed to convertPdfToImages.
    EXPECT_EQ(host.calls().at(4).arguments.at(2), "2");
    EXPECT_TRUE(std::filesystem::exists(path("2.png")));
}

TEST_F(ExportImagesTest, OpensTheFolderWhenAskedAndDone) {
    auto model = makeModel();
    // With the option on, the finished folder goes to the workspace as a file to open, not as an
    // item to reveal.
    model->setIsOpenFinderAfterDone(true);

    EXPECT_TRUE(exportInto(*model, output.path().toStdString()));

    EXPECT_THAT(platform.workspace.files(), ElementsAre(output.path().toStdString()));
    EXPECT_THAT(platform.workspace.revealed(), IsEmpty());
}

TEST_F(ExportImagesTest, AnotherExportReplacesFilesOfTheSameSlidesAndLeavesTheRest) {
    // 2.png is part of the new export but 5.png is not, so the first must be overwritten with a
    // 1920 by 1080 picture while the second keeps its five bytes.
    writeOldFile(path("2.png"), "old");
    writeOldFile(path("5.png"), "other");
    host.slideIndices = std::vector<std::int32_t>{1, 2};
    auto model = makeModel();

    EXPECT_TRUE(exportInto(*model, output.path().toStdString()));

    EXPECT_EQ(imageSize(path("2.png")), QSize(1920, 1080));
    EXPECT_EQ(std::filesystem::file_size(path("5.png")), 5u);
}

TEST_F(ExportImagesTest, TheFlowStopsBeforeTheJobWithTheRightMessage) {
    // The shared check takes the tool kind and a setup for the model; this one sets the width to
    // 800.
    expectStopsBeforeTheJob<ExportImagesViewModel>(
        ExportTool::images, [](ExportImagesViewModel& model) { model.setImageWidth(800); });
}

TEST_F(ExportImagesTest, AFailedExportIsReportedAndNotShown) {
    struct Case {
        const char* name;
        std::function<void(FakeExportHost&)> arrange;
    };
    // Each case breaks one step. With no PDF, the renderer finds no file and returns an empty map;
    // with no rendering, it also returns an empty map; with page 3 unwritten, the map has slides 1
    // and 2 only.
    const std::vector<Case> cases{
        {"no PDF", [](FakeExportHost& fake) { fake.writesPdf = false; }},
        {"nothing rendered", [](FakeExportHost& fake) { fake.rendersPages = false; }},
        {"a page not written", [](FakeExportHost& fake) { fake.unwrittenPages = {3}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestPlatform fresh;
        readyPowerPoint(fresh);
        QTemporaryDir folder;
        FakeExportHost fake;
        c.arrange(fake);
        ExportImagesViewModel model(picker(fake));
        model.setIsOpenFinderAfterDone(true);
        fresh.dialogs.answerOpenPanel({folder.path().toStdString()});

        const auto succeeded = runToEnd(model);

        // The optional must hold a value, meaning the job ended, and that value must be false.
        ASSERT_TRUE(succeeded);
        EXPECT_FALSE(*succeeded);
        EXPECT_EQ(fresh.dialogs.shownAlerts(),
                  (std::vector<ScriptedDialogs::ShownAlert>{
                      {"Something went wrong",
                       "The slides could not be saved as images. Check that the folder can be "
                       "written to and try again."}}));
        // Even though opening the folder was asked for, a failed job opens nothing.
        EXPECT_THAT(fresh.workspace.files(), IsEmpty());
        EXPECT_FALSE(model.isBusy());
        EXPECT_FALSE(model.isExporting());
        // The job got past the panel, so the settings are kept all the same.
        EXPECT_TRUE(fresh.settings.data(ExportImagesViewModel::userDefaultsKey));
    }
}

// The tool's error alerts are its own, asked from the view model (which lies in the tool's
// window): at the Export press, and at the end of a job that failed, when the user may be in
// another window.
TEST_F(ExportImagesTest, ItsErrorAlertsAreAskedFromTheTool) {
    struct Case {
        const char* name;
        std::function<void(FakeExportHost&)> arrange;
        // Tells whether the case starts a job whose end must be awaited, or fails already at the
        // press.
        bool jobRuns;
        std::string alert;
    };
    const std::vector<Case> cases{
        {"no open presentation at the press",
         [](FakeExportHost& fake) { fake.openPresentation = false; }, false,
         "Open a presentation first."},
        {"nothing rendered by the job", [](FakeExportHost& fake) { fake.rendersPages = false; },
         true,
         "The slides could not be saved as images. Check that the folder can be written to and "
         "try again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestPlatform fresh;
        readyPowerPoint(fresh);
        test::AskingWindows dialogs;
        // For the rest of the loop body, AskingWindows replaces the dialog service. It records
        // which window each alert is asked from and answers the folder panel with chosen.
        const platform::ScopedServices scope({.dialogs = &dialogs});
        QTemporaryDir folder;
        dialogs.chosen = {folder.path().toStdString()};
        FakeExportHost fake;
        c.arrange(fake);
        ExportImagesViewModel model(picker(fake));
        model.setIsOpenFinderAfterDone(false);

        QSignalSpy finished(&model, &ExportImagesViewModel::exportFinished);
        model.runExport();
        if (c.jobRuns) {
            ASSERT_TRUE(finished.wait(20000));
        }
        // Handles posted events, so an alert delivered through the event loop is asked before the
        // checks.
        QCoreApplication::processEvents();

        ASSERT_FALSE(dialogs.asked.empty());
        EXPECT_EQ(dialogs.asked.back().what, c.alert);
        // The window the alert was asked from must be the model itself, not whichever window is in
        // front.
        EXPECT_EQ(dialogs.asked.back().window.data(), static_cast<QObject*>(&model));
    }
}

TEST_F(ExportImagesTest, AFileLeftFromBeforeDoesNotPassForANewOne) {
    // The old 3.png is already in the folder when page 3 fails to render, yet the export must
    // still fail with one alert. A file that was there before therefore does not count as a newly
    // written picture.
    writeOldFile(path("3.png"), "old");
    host.unwrittenPages = {3};
    auto model = makeModel();

    EXPECT_FALSE(exportInto(*model, output.path().toStdString()));

    EXPECT_EQ(platform.dialogs.shownAlerts().size(), 1u);
}

TEST_F(ExportImagesTest, ASecondPressWhileTheFirstIsPendingIsIgnored) {
    auto model = makeModel();
    // Two answers are queued, yet only one panel may be opened, and the host must see only the
    // five operations of a single run.
    platform.dialogs.answerOpenPanel({output.path().toStdString()});
    platform.dialogs.answerOpenPanel({output.path().toStdString()});
    QSignalSpy finished(model.get(), &ExportImagesViewModel::exportFinished);

    model->runExport();
    model->runExport();

    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(platform.dialogs.openPanels().size(), 1u);
    EXPECT_EQ(host.operations().size(), 5u);
    EXPECT_FALSE(model->isExporting());
}

// ---- Settings ----

TEST_F(ExportImagesTest, StoredSettingsAreReadWhenDecodableAndIgnoredOtherwise) {
    // Each case gives the stored text, or none, plus the width and open-folder flag the new model
    // must show. The fallback values are 1920 and false.
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        int width;
        bool openAfterDone;
    };
    const std::vector<Case> cases{
        {"nothing stored", std::nullopt, 1920, false},
        {"both values",
         R"({"id":"9A1F7A52-2B0B-4C83-9F43-1D3C8C4B2E11","imageWidth":800,"isOpenFinderAfterDone":true})",
         800, true},
        {"key order does not matter", R"({"isOpenFinderAfterDone":true,"imageWidth":640,"id":"x"})",
         640, true},
        {"a width outside the slider is kept",
         R"({"id":"x","imageWidth":50,"isOpenFinderAfterDone":false})", 50, false},
        {"a missing key spoils the record", R"({"id":"x","imageWidth":800})", 1920, false},
        {"a missing id spoils the record", R"({"imageWidth":800,"isOpenFinderAfterDone":true})",
         1920, false},
        {"a width as text spoils the record",
         R"({"id":"x","imageWidth":"800","isOpenFinderAfterDone":true})", 1920, false},
        {"not JSON", "imageWidth=800", 1920, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the key before each case, so no record from an earlier case is read.
        platform.settings.remove(ExportImagesViewModel::userDefaultsKey);
        if (c.stored) {
            platform.settings.setData(ExportImagesViewModel::userDefaultsKey,
                                      QByteArray::fromStdString(*c.stored));
        }
        ExportImagesViewModel model(picker(host));
        EXPECT_EQ(model.imageWidth(), c.width);
        EXPECT_EQ(model.isOpenFinderAfterDone(), c.openAfterDone);
        // The range kind, hidden flag and range are not part of the record. Every case therefore
        // starts at all slides with hidden ones included, an empty range and an enabled button.
        EXPECT_EQ(model.selectedRangeMode(), SlideRangeKind::allSlides);
        EXPECT_TRUE(model.includeHiddenSlides());
        EXPECT_THAT(model.slideRange(), IsEmpty());
        EXPECT_TRUE(model.isExportButtonEnabled());
    }
}

TEST_F(ExportImagesTest, SavingWritesTheThreeKeysWithAFreshId) {
    ExportImagesViewModel model(picker(host));
    model.setImageWidth(1280);
    model.setIsOpenFinderAfterDone(true);

    // The first of the two saved records is the one checked below.
    const auto [first, second] = saveTwice(model);

    // The stored text contains no spaces, so it is written compact.
    EXPECT_EQ(
        platform.settings.data(ExportImagesViewModel::userDefaultsKey)->toStdString().find(' '),
        std::string::npos);
    // The id is copied from the record itself, so the comparison pins the key set and the two
    // values while accepting any id.
    json::Json expected{
        {"id", first.value("id", "")}, {"imageWidth", 1280}, {"isOpenFinderAfterDone", true}};
    EXPECT_EQ(first, expected);
}

TEST_F(ExportImagesTest, SettingsAreSavedOnlyByAJobPastThePanel) {
    auto model = makeModel();
    model->setImageWidth(2400);
    // A cancelled panel must leave settings unwritten, even though the width was changed.
    platform.dialogs.cancelOpenPanel();
    model->runExport();
    EXPECT_FALSE(platform.settings.data(ExportImagesViewModel::userDefaultsKey));

    EXPECT_TRUE(exportInto(*model, output.path().toStdString()));

    // The later run gets past the panel and saves width 2400 and the default false for opening the
    // folder.
    const auto saved = stored(ExportImagesViewModel::userDefaultsKey);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->at("imageWidth"), 2400);
    EXPECT_EQ(saved->at("isOpenFinderAfterDone"), false);
}

TEST_F(ExportImagesTest, OnlyAChangedRangeValueIsAnnounced) {
    const auto model = makeModel();
    QSignalSpy ranges(model.get(), &ExportImagesViewModel::slideRangeChanged);
    QSignalSpy hidden(model.get(), &ExportImagesViewModel::includeHiddenSlidesChanged);

    // The defaults are an empty range and hidden slides included, so setting those values again
    // must emit neither signal.
    model->setSlideRange({});
    model->setIncludeHiddenSlides(true);
    EXPECT_EQ(ranges.count() + hidden.count(), 0);

    model->setSlideRange({2});
    model->setIncludeHiddenSlides(false);
    EXPECT_EQ(ranges.count(), 1);
    EXPECT_EQ(hidden.count(), 1);
}

TEST_F(ExportImagesTest, EachNewModelEntersTheToolRegistry) {
    // The registry holds the most recently built model under its class name, so the second
    // construction replaces the first.
    ExportImagesViewModel first(picker(host));
    EXPECT_EQ(toolRegistry().find("ExportImagesViewModel"), &first);
    ExportImagesViewModel second(picker(host));
    EXPECT_EQ(toolRegistry().find("ExportImagesViewModel"), &second);
    EXPECT_EQ(second.kind(), ToolKind::exportImages);
}

}  // namespace
}  // namespace orvane
