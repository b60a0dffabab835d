#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "JoinViewModelFixture.h"
#include "app/ToolRegistry.h"
#include "host/ApplicationKind.h"
#include "imagetools/JoinSettingsRecords.h"
#include "platform/Localization.h"

namespace orvane::test {
namespace {

using Strings = std::vector<std::string>;

std::string text(const char* key) {
    return platform::localized(key);
}

QStringList texts(std::initializer_list<const char*> keys) {
    QStringList result;
    for (const char* key : keys) {
        result << QString::fromStdString(platform::localized(key));
    }
    return result;
}

// Near the colour, allowing for JPEG's losses.
bool near(QRgb pixel, const QColor& color) {
    return std::abs(qRed(pixel) - color.red()) < 40 && std::abs(qGreen(pixel) - color.green()) < 40 &&
           std::abs(qBlue(pixel) - color.blue()) < 40;
}

class JoinImagesViewModelTest : public ::testing::Test {
protected:
    std::string folder() const { return f.folder().toStdString(); }
    std::string convertCall(const std::string& pages, const std::string& prefix,
                            const std::string& scale) const {
        return "convertPdfToImages /tmp/fake-presentation.pdf " + folder() + " " + pages + " '" +
               prefix + "' " + scale;
    }
    std::string page(int slide, const std::string& prefix = "") const {
        return folder() + "/" + prefix + std::to_string(slide) + ".png";
    }
    // Runs an export to the path and waits for its job.
    void exportTo(const QString& path) {
        f.platform.dialogs.answerSavePanel(path.toStdString());
        f.viewModel->exportImage();
        ASSERT_TRUE(f.waitForJob());
    }

    JoinFixture f;
    QTemporaryDir out;
};

TEST_F(JoinImagesViewModelTest, FirstLoadRendersEverySlideAtPreviewWidthAndComposesThePreview) {
    JoinImagesViewModel& model = f.make();

    EXPECT_EQ(f.host.calls(), (Strings{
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
    EXPECT_EQ(*model.allSlidesWithPath(),
              (AppleScriptBase::PageImages{{1, page(1)}, {2, page(2)}, {3, page(3)}}));
    EXPECT_EQ(QImageReader(QString::fromStdString(page(2))).size(), QSize(308, 231));
    EXPECT_DOUBLE_EQ(model.currentSettings().thumbImageWidth(), 308);
    EXPECT_DOUBLE_EQ(model.currentSettings().thumbImageHeight(), 231);

    // Header, one grid page and footer at 1200 wide with margins 3: 1212 by 2724, shown 308 wide.
    const JoinImagesSettings& settings = model.currentSettings();
    ASSERT_TRUE(settings.previewImageFiles());
    EXPECT_EQ(settings.previewImageFiles()->size(), 3);
    EXPECT_EQ(settings.targetWidth(), 1212);
    EXPECT_EQ(settings.targetHeight(), 2724);
    EXPECT_EQ(settings.previewImage().width(), 308);
    EXPECT_NEAR(settings.previewImage().height(), 692, 1);
    EXPECT_EQ(toolRegistry().find("JoinImagesViewModel"), &model);
}

TEST_F(JoinImagesViewModelTest, OnlyRefreshesAfterTheFirstReloadThePreview) {
    JoinImagesViewModel& model = f.make();
    f.host.clearCalls();

    model.refresh();
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.isFirstLoad());
    EXPECT_TRUE(f.host.calls().empty());

    model.refresh();
    ASSERT_TRUE(f.waitForJob());
    EXPECT_EQ(f.host.calls().size(), 6u);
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
    EXPECT_EQ(f.host.calls(), (Strings{"getSlideSize"}));
    EXPECT_EQ(f.platform.dialogs.alerts().size(), 1u);

    setCurrentApplicationKind(ApplicationKind::powerPoint);
    f.platform.chooseHost("powerPoint");
    model.check();
    ASSERT_TRUE(f.waitForJob());
    EXPECT_EQ(model.slideRange(), (std::vector<std::int64_t>{1, 2, 3}));
}

struct FailedLoad {
    const char* name;
    std::function<void(FakeJoinHost&)> setUp;
    std::optional<const char*> alert;   // message key
    std::optional<const char*> prompt;  // key of the prompt left shown
    std::size_t calls;                   // host calls of the load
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
    EXPECT_EQ(f.host.calls().size(), c.calls + 1);
    const auto shown = f.platform.dialogs.shownAlerts();
    if (c.alert) {
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, text("Global.Error.Title"));
        EXPECT_EQ(shown[0].message, text(*c.alert));
    } else {
        EXPECT_TRUE(shown.empty());
    }
    EXPECT_EQ(model.isShowPrompt(), c.prompt.has_value());
    if (c.prompt) {
        EXPECT_EQ(model.promptMsg().toStdString(), text(*c.prompt));
    }
    EXPECT_TRUE(model.currentSettings().previewImage().isNull());
}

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
                   std::nullopt, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JoinImagesViewModelTest, ThePreviewFollowsTheOrderOfTheRangeAndSkipsSlidesNotRendered) {
    JoinImagesViewModel& model = f.make();

    model.setSlideRange({3, 1});
    EXPECT_EQ(*model.currentSettings().previewImageFiles(),
              (QStringList{QString::fromStdString(page(3)), QString::fromStdString(page(1))}));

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
    EXPECT_EQ(f.host.calls().back(), "getSlideIndices arraySlides visible [3,1] sorted");
    EXPECT_EQ(model.slideRange(), (std::vector<std::int64_t>{1, 3}));
}

TEST_F(JoinImagesViewModelTest, IncludingHiddenSlidesReloadsWithThem) {
    JoinImagesViewModel& model = f.make();
    f.host.clearCalls();

    model.setIncludeHiddenSlides(true);
    ASSERT_TRUE(f.waitForJob());
    EXPECT_EQ(f.host.calls().at(2), "getSlideIndices allSlides hidden [1,2,3] sorted");
}

TEST_F(JoinImagesViewModelTest, AssigningTheSameRangeValuesAgainReactsAgain) {
    JoinImagesViewModel& model = f.make();
    QSignalSpy recomposed(&model, &JoinImagesViewModel::currentSettingsChanged);
    f.host.clearCalls();

    model.setSlideRange(model.slideRange());
    EXPECT_EQ(recomposed.count(), 1);

    model.setIncludeHiddenSlides(false);
    ASSERT_TRUE(f.waitForJob());
    const auto calls = f.host.calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "exportTemporaryPdf"), 1);
}

TEST_F(JoinImagesViewModelTest, RestoresStoredSettingsWithoutAnExtraLoad) {
    UiSettings stored = UiSettings::make(false, true, false, 800, 4, 2, 1,
                                         WatermarkSettingKind::image, true, false);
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
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "exportTemporaryPdf"), 1);
    EXPECT_EQ(calls.at(3), "getSlideIndices allSlides hidden [] sorted");
}

TEST_F(JoinImagesViewModelTest, ExportWritesTheJoinedJpegAtFullWidthAndKeepsTheSettings) {
    JoinImagesViewModel& model = f.make();
    f.host.clearCalls();
    f.clearPromptTexts();
    const QString path = out.filePath("joined.jpg");

    exportTo(path);

    EXPECT_EQ(f.host.calls(), (Strings{
                                  "hasOpenPresentation",
                                  "getSlideSize",
                                  "exportTemporaryPdf",
                                  convertCall("[1,2,3]", "preview", "3"),
                              }));
    const auto panels = f.platform.dialogs.savePanels();
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0], (platform::SavePanelRequest{text("Global.SaveAsTo"), "", "", "", {"jpg"}}));
    EXPECT_EQ(f.promptTexts(),
              texts({"JoinImages.CheckEnvironment", "", "JoinImages.ExportPPTToPDF",
                     "JoinImages.ExportPDFToImage", "JoinImages.CreateJoinImages", ""}));
    EXPECT_FALSE(model.isBusy());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(page(2, "preview"))));

    QImageReader reader(path);
    EXPECT_EQ(reader.format(), "jpeg");
    const QImage image = reader.read();
    ASSERT_EQ(image.size(), QSize(1212, 2724));
    EXPECT_TRUE(near(image.pixel(606, 456), FakeJoinHost::pageColor(1)));
    EXPECT_TRUE(near(image.pixel(606, 1362), FakeJoinHost::pageColor(2)));
    EXPECT_TRUE(near(image.pixel(606, 2268), FakeJoinHost::pageColor(3)));

    EXPECT_EQ(f.platform.workspace.revealed(), Strings{path.toStdString()});
    EXPECT_TRUE(f.platform.dialogs.shownAlerts().empty());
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
    f.platform.dialogs.answerSavePanel(first.toStdString());
    f.platform.dialogs.answerSavePanel(second.toStdString());

    // The job's end is queued to the GUI thread, so it is still running at the second press.
    model.exportImage();
    EXPECT_TRUE(model.isExporting());
    model.exportImage();
    ASSERT_TRUE(f.waitForJob());

    EXPECT_FALSE(model.isExporting());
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

TEST_F(JoinImagesViewModelTest, ExportJoinsTheChosenSlidesInAscendingOrder) {
    JoinImagesViewModel& model = f.make();
    model.setSlideRange({3, 1});
    model.setIsOpenFinderAfterDone(false);
    f.host.clearCalls();
    const QString path = out.filePath("two.jpg");

    exportTo(path);

    EXPECT_EQ(f.host.calls().back(), convertCall("[3,1]", "preview", "3"));
    const QImage image(path);
    ASSERT_EQ(image.size(), QSize(1212, 1818));
    EXPECT_TRUE(near(image.pixel(606, 456), FakeJoinHost::pageColor(1)));
    EXPECT_TRUE(near(image.pixel(606, 1362), FakeJoinHost::pageColor(3)));
    EXPECT_TRUE(f.platform.workspace.revealed().empty());
}

TEST_F(JoinImagesViewModelTest, RefusesAnImageTallerThanTheLargestBeforeAskingWhereToSave) {
    f.host.slideSize = QSizeF(100, 1400);
    JoinImagesViewModel& model = f.make();
    model.currentSettings().uiSettings()->setImageWidth(5000);
    ASSERT_GT(model.currentSettings().targetHeight(), 65534);
    f.host.clearCalls();

    model.exportImage();
    QCoreApplication::processEvents();

    EXPECT_TRUE(f.platform.dialogs.savePanels().empty());
    const auto shown = f.platform.dialogs.shownAlerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, text("JoinImages.ErrorMaxsize"));
    EXPECT_EQ(f.host.calls(), (Strings{"hasOpenPresentation", "getSlideSize"}));
}

TEST_F(JoinImagesViewModelTest, ACancelledSavePanelExportsNothing) {
    JoinImagesViewModel& model = f.make();
    f.host.clearCalls();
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
    bool settingsSaved;
};

void PrintTo(const FailedExport& c, std::ostream* os) {
    *os << c.name;
}

class FailedExportTest : public JoinImagesViewModelTest,
                         public ::testing::WithParamInterface<FailedExport> {};

TEST_P(FailedExportTest, ReportsTheFailureAndRevealsNothing) {
    const FailedExport& c = GetParam();
    JoinImagesViewModel& model = f.make();
    c.setUp(f.host);
    const QString path = c.unwritableFolder ? out.filePath("missing/joined.jpg")
                                            : out.filePath("joined.jpg");

    exportTo(path);

    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(model.isBusy());
    EXPECT_TRUE(f.platform.workspace.revealed().empty());
    const auto shown = f.platform.dialogs.shownAlerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, text("Global.Error.Title"));
    EXPECT_EQ(shown[0].message, text(c.alert));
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
        FailedExport{"UnwritablePath", [](FakeJoinHost&) {}, true, "JoinImages.WriteFailed",
                     true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The watermark kind selector ----

TEST_F(JoinImagesViewModelTest, ChoosingAKindMakesItsSettingTheDrawnWatermark) {
    JoinImagesViewModel& model = f.make();
    JoinImagesSettings& settings = model.currentSettings();
    model.selectWatermarkKind(WatermarkSettingKind::image);
    ASSERT_EQ(settings.selectedWatermarkSetting(), settings.imageSettings());
    QSignalSpy updates(&model, &BaseToolViewModel::lastUpdateTimeChanged);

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
    settings.setSelectedWatermarkSetting(settings.noneSettings());
    QSignalSpy updates(&model, &BaseToolViewModel::lastUpdateTimeChanged);

    model.selectWatermarkKind(WatermarkSettingKind::pattern);
    EXPECT_TRUE(model.isWatermarkKindSelected(WatermarkSettingKind::pattern));
    EXPECT_EQ(settings.selectedWatermarkSetting(), settings.noneSettings());
    EXPECT_EQ(updates.count(), 1);
}

TEST_F(JoinImagesViewModelTest, NoKindIsSelectedWhileTheSettingsHoldNone) {
    JoinImagesViewModel& model = f.make();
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
        QDir(probe.watermarksFolder()).removeRecursively();
        writePng(out.filePath("a.png"), QSize(40, 20), Qt::red);
        writePng(out.filePath("b.png"), QSize(30, 30), Qt::green);
    }
    std::vector<WatermarkImageItem> addTwo(JoinImagesViewModel& model) {
        f.platform.dialogs.answerOpenPanel(
            {out.filePath("a.png").toStdString(), out.filePath("b.png").toStdString()});
        model.addImages();
        const auto& images = model.currentSettings().imageSettings()->images();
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
        EXPECT_TRUE(item.filePath.startsWith(folder + "/"));
        EXPECT_FALSE(QImage(item.filePath).isNull());
    }
    EXPECT_EQ(QImage(images[0].filePath).size(), QSize(40, 20));
    EXPECT_TRUE(model.isImageChecked(images[0]));
    EXPECT_EQ(model.currentSettings().imageSettings()->imageRowCount(), 1);
    EXPECT_EQ(updates.count(), 1);
    const auto panels = f.platform.dialogs.openPanels();
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_TRUE(panels[0].allowsMultipleSelection);
}

TEST_F(WatermarkPickerTest, TheCheckBoxSelectsAndAClickOnThePictureTogglesIt) {
    JoinImagesViewModel& model = f.make();
    const auto images = addTwo(model);
    ASSERT_EQ(images.size(), 2u);

    model.checkImage(images[1]);
    EXPECT_TRUE(model.isImageChecked(images[1]));
    EXPECT_FALSE(model.isImageChecked(images[0]));
    model.checkImage(images[1]);
    EXPECT_TRUE(model.isImageChecked(images[1]));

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

    model.deleteImage(images[1]);

    EXPECT_FALSE(QFile::exists(images[1].filePath));
    EXPECT_TRUE(QFile::exists(images[0].filePath));
    EXPECT_EQ(*model.currentSettings().imageSettings()->images(),
              std::vector<WatermarkImageItem>{images[0]});
    EXPECT_TRUE(model.isImageChecked(images[0]));
    EXPECT_EQ(updates.count(), 1);
    const auto stored = readRecord<ImagesWatermarkSettings>(
        model.currentSettings().imageSettings()->settingKey().toStdString());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->selectedImage, images[0].filePath.toStdString());
}

}  // namespace
}  // namespace orvane::test
