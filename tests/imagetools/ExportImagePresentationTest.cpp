/*
 * Tests the image presentation export. The view model asks the host, played here by a
 * FakeExportHost, for its slides and has it export a PDF into the temporary folder. That PDF is
 * rendered to PNG pictures in a folder named after it, and a new presentation is built from them
 * at the place the save panel gave. ExportFixture supplies the ready PowerPoint, the output folder
 * and the recorded busy texts, and runToEnd waits on exportFinished for the outcome. Further cases
 * cover failure reporting, the shared stop cases, the stored settings record and the tool
 * registry.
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
#include "imagetools/ExportImagePresentationViewModel.h"
#include "platform/StandardPaths.h"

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

// The alert the tool shows when the job ends without a usable presentation, as in the
// missing-picture cases.
const ScriptedDialogs::ShownAlert kFailed{
    "Something went wrong",
    "The image presentation could not be saved. Check that the place can be written to and try "
    "again."};

class ExportImagePresentationTest : public ExportFixture {
protected:
    // Hides the fixture's template so that tests name no model type; the busy states of the new
    // model are recorded in `busy`.
    std::unique_ptr<ExportImagePresentationViewModel> makeModel(const FakeExportHost& fake) {
        return ExportFixture::makeModel<ExportImagePresentationViewModel>(fake);
    }

    // Runs the Export action with the save panel answered and waits for the job.
    bool exportTo(ExportImagePresentationViewModel& model, const std::string& target) {
        // The answer must be set before the run, because the panel is shown during runExport. When
        // no job ends within the wait, the test fails and the result counts as false.
        platform.dialogs.answerSavePanel(target);
        const auto succeeded = runToEnd(model);
        EXPECT_TRUE(succeeded);
        return succeeded.value_or(false);
    }
};

// With slides 2 and 4 chosen, the PDF gets a fresh UUID name, and the same stem names the picture
// folder. The pictures therefore land at stem/2.png and stem/4.png and are passed to the host
// joined by '|' in slide order.
TEST_F(ExportImagePresentationTest, ExportBuildsThePresentationFromTheJobsOwnPictures) {
    host.slideIndices = std::vector<std::int32_t>{2, 4};
    auto model = makeModel(host);
    const std::string target = path("Deck.pptx");

    EXPECT_TRUE(exportTo(*model, target));

    const std::string pdf = argument(host, "exportPdf", 0);
    const std::filesystem::path pdfPath(pdf);
    EXPECT_EQ(pdfPath.parent_path(), platform::temporaryDirectory());
    EXPECT_EQ(pdfPath.extension(), ".pdf");
    EXPECT_TRUE(isUuid(pdfPath.stem().string())) << pdf;
    const std::string pictures = (platform::temporaryDirectory() / pdfPath.stem()).string();
    const std::string second = pictures + "/2.png";
    const std::string fourth = pictures + "/4.png";
    // The exact call sequence: this tool never asks for the slide size, and convertPdfToImages
    // receives the chosen slides as "2,4".
    EXPECT_EQ(host.calls(), (std::vector<Call>{
                                {"hasOpenPresentation", {}},
                                {"getSlideIndices", {"allSlides", "true", "", "true"}},
                                {"exportPdf", {pdf}},
                                {"convertPdfToImages", {pdf, pictures, "2,4", "", "2"}},
                                {"createPresentationFromImages", {second + "|" + fourth, target}},
                            }));
    EXPECT_THAT(platform.dialogs.savePanels(),
                ElementsAre(platform::SavePanelRequest{"Save As", "", "", "", {"pptx"}}));
    // The fake records the sizes of the pictures it was handed; both are 1920 by 1080.
    EXPECT_EQ(host.lastPictureSizes(), (std::vector<QSize>{{1920, 1080}, {1920, 1080}}));
    EXPECT_TRUE(std::filesystem::exists(target));
    // Nothing of the job stays in the temporary folder.
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_FALSE(std::filesystem::exists(pictures));
    // The busy messages go through exporting, then making the images, and end idle with an empty
    // message.
    EXPECT_EQ(busy, kBusyTexts);
    EXPECT_FALSE(model->isBusy());
    EXPECT_THAT(platform.dialogs.shownAlerts(), IsEmpty());
    EXPECT_THAT(platform.workspace.revealed(), IsEmpty());
}

// The host kind decides the file type of the save panel: Keynote asks for key instead of pptx, and
// the job still ends in createPresentationFromImages.
TEST_F(ExportImagePresentationTest, KeynoteSavesAKeyFile) {
    useHost(ApplicationKind::keynote);
    FakeExportHost keynote(ApplicationKind::keynote);
    auto model = makeModel(keynote);

    EXPECT_TRUE(exportTo(*model, path("Deck.key")));

    EXPECT_THAT(platform.dialogs.savePanels(),
                ElementsAre(platform::SavePanelRequest{"Save As", "", "", "", {"key"}}));
    EXPECT_EQ(keynote.operations().back(), "createPresentationFromImages");
}

// Revealing after the job selects the new file in the workspace; files() stays empty, so the file
// is revealed but not opened.
TEST_F(ExportImagePresentationTest, RevealsTheNewFileWhenAskedAndDone) {
    auto model = makeModel(host);
    model->setIsOpenFinderAfterDone(true);

    EXPECT_TRUE(exportTo(*model, path("Deck.pptx")));

    EXPECT_THAT(platform.workspace.revealed(), ElementsAre(path("Deck.pptx")));
    EXPECT_THAT(platform.workspace.files(), IsEmpty());
}

// Two jobs must not share a picture folder: a second model with its own fake gets a different
// folder, and both folders lie under the temporary directory.
TEST_F(ExportImagePresentationTest, EveryJobRendersIntoAFolderOfItsOwn) {
    auto model = makeModel(host);
    EXPECT_TRUE(exportTo(*model, path("One.pptx")));
    const std::string first = argument(host, "convertPdfToImages", 1);
    FakeExportHost again;
    auto other = makeModel(again);

    EXPECT_TRUE(exportTo(*other, path("Two.pptx")));

    EXPECT_NE(argument(again, "convertPdfToImages", 1), first);
    EXPECT_EQ(std::filesystem::path(first).parent_path(), platform::temporaryDirectory());
}

// Success follows whether the fake wrote the target, not whether some file sits there. An old file
// left untouched still fails, with one alert and no reveal, while a replaced one succeeds.
TEST_F(ExportImagePresentationTest, SucceedsOnlyWhenThePresentationWasWritten) {
    struct Case {
        const char* name;
        bool writes;
        bool oldFileThere;
        bool succeeded;
    };
    for (const Case& c :
         {Case{"written", true, false, true}, Case{"not written", false, false, false},
          Case{"an old file left as it was", false, true, false},
          Case{"an old file replaced", true, true, true}}) {
        SCOPED_TRACE(c.name);
        // Each case gets its own platform and folder, so that alerts, reveals and old files do not
        // carry over from the previous case.
        test::TestPlatform fresh;
        readyPowerPoint(fresh);
        QTemporaryDir folder;
        const std::string target = folder.path().toStdString() + "/Deck.pptx";
        if (c.oldFileThere) {
            writeOldFile(target, "earlier deck");
        }
        FakeExportHost fake;
        fake.writesPresentation = c.writes;
        ExportImagePresentationViewModel model(picker(fake));
        model.setIsOpenFinderAfterDone(true);
        fresh.dialogs.answerSavePanel(target);

        const auto succeeded = runToEnd(model);

        ASSERT_TRUE(succeeded);
        EXPECT_EQ(*succeeded, c.succeeded);
        EXPECT_EQ(fresh.dialogs.shownAlerts().size(), c.succeeded ? 0u : 1u);
        EXPECT_EQ(fresh.workspace.revealed().size(), c.succeeded ? 1u : 0u);
        EXPECT_FALSE(model.isBusy());
    }
}

// When the PDF, the renders or one page's picture is missing, the job stops after
// convertPdfToImages and shows kFailed. The old 12-byte file ("earlier deck") stays as it was, yet
// the settings are still stored.
TEST_F(ExportImagePresentationTest, MissingPicturesBuildNoPresentationAndAreReported) {
    struct Case {
        const char* name;
        std::function<void(FakeExportHost&)> arrange;
    };
    const std::vector<Case> cases{
        {"no PDF", [](FakeExportHost& fake) { fake.writesPdf = false; }},
        {"nothing rendered", [](FakeExportHost& fake) { fake.rendersPages = false; }},
        {"a page not written", [](FakeExportHost& fake) { fake.unwrittenPages = {2}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestPlatform fresh;
        readyPowerPoint(fresh);
        QTemporaryDir folder;
        const std::string target = folder.path().toStdString() + "/Deck.pptx";
        writeOldFile(target, "earlier deck");
        FakeExportHost fake;
        c.arrange(fake);
        ExportImagePresentationViewModel model(picker(fake));
        fresh.dialogs.answerSavePanel(target);

        const auto succeeded = runToEnd(model);

        ASSERT_TRUE(succeeded);
        EXPECT_FALSE(*succeeded);
        EXPECT_THAT(fake.operations(), ElementsAre("hasOpenPresentation", "getSlideIndices",
                                                   "exportPdf", "convertPdfToImages"));
        EXPECT_EQ(fresh.dialogs.shownAlerts(), (std::vector<ScriptedDialogs::ShownAlert>{kFailed}));
        EXPECT_EQ(std::filesystem::file_size(target), 12u);
        EXPECT_FALSE(model.isBusy());
        EXPECT_TRUE(fresh.settings.data(ExportImagePresentationViewModel::userDefaultsKey));
    }
}

// The presentation tool's stop cases use the save panel and never ask for the slide size, so the
// two size cases are skipped.
TEST_F(ExportImagePresentationTest, TheFlowStopsBeforeTheJobWithTheRightMessage) {
    expectStopsBeforeTheJob<ExportImagePresentationViewModel>(ExportTool::presentation);
}

// ---- Settings ----

TEST_F(ExportImagePresentationTest, StoredSettingsAreReadWhenDecodableAndIgnoredOtherwise) {
    // The stored record is read only when it decodes with an id and a boolean
    // isOpenFinderAfterDone; the id need not be a UUID, and other keys such as imageWidth are
    // ignored. When the record fails, the defaults stay: box off, all slides, hidden slides
    // included, Export enabled.
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        bool openAfterDone;
    };
    const std::vector<Case> cases{
        {"nothing stored", std::nullopt, false},
        {"the box on",
         R"({"id":"5E0C1D9A-7F5B-4E2A-8E86-3C1B6F0A9D42","isOpenFinderAfterDone":true})", true},
        {"the other tool's width plays no part",
         R"({"id":"x","imageWidth":800,"isOpenFinderAfterDone":true})", true},
        {"no id", R"({"isOpenFinderAfterDone":true})", false},
        {"a flag as text", R"({"id":"x","isOpenFinderAfterDone":"true"})", false},
        {"not JSON", "{", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The key is cleared first because the fixture platform is shared across the cases.
        platform.settings.remove(ExportImagePresentationViewModel::userDefaultsKey);
        if (c.stored) {
            platform.settings.setData(ExportImagePresentationViewModel::userDefaultsKey,
                                      QByteArray::fromStdString(*c.stored));
        }
        ExportImagePresentationViewModel model(picker(host));
        EXPECT_EQ(model.isOpenFinderAfterDone(), c.openAfterDone);
        EXPECT_EQ(model.selectedRangeMode(), SlideRangeKind::allSlides);
        EXPECT_TRUE(model.includeHiddenSlides());
        EXPECT_TRUE(model.isExportButtonEnabled());
    }
}

// Saving writes exactly the id and the flag; saveTwice also checks that the id is a UUID and that
// it changes with each save.
TEST_F(ExportImagePresentationTest, SavingWritesBothKeysWithAFreshId) {
    ExportImagePresentationViewModel model(picker(host));
    model.setIsOpenFinderAfterDone(true);

    const auto [first, second] = saveTwice(model);

    EXPECT_EQ(first, (json::Json{{"id", first.value("id", "")}, {"isOpenFinderAfterDone", true}}));
    // No imageWidth key is written into this tool's record.
    EXPECT_FALSE(platform.settings.data(ExportImagePresentationViewModel::userDefaultsKey)
                     ->contains("imageWidth"));
}

// Constructing a model registers it under its class name, so find returns this very instance, and
// its kind is exportImagePresentation.
TEST_F(ExportImagePresentationTest, EachNewModelEntersTheToolRegistry) {
    ExportImagePresentationViewModel model(picker(host));
    EXPECT_EQ(toolRegistry().find("ExportImagePresentationViewModel"), &model);
    EXPECT_EQ(model.kind(), ToolKind::exportImagePresentation);
}

}  // namespace
}  // namespace orvane
