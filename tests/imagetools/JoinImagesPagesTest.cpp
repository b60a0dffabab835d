/*
 * Drives the join-images page and its watermark panels as a user would, through real widgets
 * backed by a JoinFixture's view model and fake host. Each test checks that the widgets show the
 * loaded settings, that clicks, key presses and slider moves write back into the settings and
 * recompose the preview, and that export runs to a file. The page is built lazily on the first
 * call to page(), so a test may change the fixture's host beforehand; the picker tests start from
 * an empty watermark folder and add pictures through an answered open panel.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include "JoinViewModelFixture.h"
#include "imagetools/ImageWatermarkSettingsView.h"
#include "imagetools/JoinControls.h"
#include "imagetools/JoinImagesPreviewImageView.h"
#include "imagetools/JoinImagesView.h"
#include "imagetools/JoinImagesWatermarkKindsView.h"
#include "imagetools/JoinPopover.h"
#include "imagetools/PatternWatermarkSettingsView.h"
#include "imagetools/SlideRangeSelector.h"
#include "imagetools/SlideRangeSelectorModel.h"
#include "platform/Dialogs.h"
#include "platform/Localization.h"
#include "platform/Services.h"
#include "ui/CustomColorPicker.h"
#include "ui/FocusableTextField.h"
#include "ui/SharedWidth.h"
#include "ui/SliderWithStepperField.h"
#include "support/AccessibleNames.h"
#include "support/AskingWindows.h"
#include "ui/StepperField.h"
#include "ui/StyledButton.h"
#include "ui/StyledToggle.h"
#include "ui/Palette.h"
#include "ui/ThemeSwitch.h"

namespace orvane::test {
namespace {

class JoinImagesPagesTest : public ::testing::Test {
protected:
    // Builds the fixture and the view only once, on first use, so fields of f.host set before the
    // first call shape what the view model loads.
    JoinImagesView& page() {
        if (!m_page) {
            f.make();
            m_page = std::make_unique<JoinImagesView>(*f.viewModel, nullptr, nullptr);
            m_page->show();
        }
        return *m_page;
    }
    // Valid only after f.make() has run, which page() does, so tests call page() before touching
    // the model.
    JoinImagesViewModel& model() { return *f.viewModel; }
    JoinImagesUiSettings& ui() { return *model().currentSettings().uiSettings(); }

    JoinFixture f;
    std::unique_ptr<JoinImagesView> m_page;
    // Receives exported files and the pictures the picker tests add, and is removed when the
    // fixture goes.
    QTemporaryDir out;

    // Destroys the view before the fixture's view model and host are torn down, since the view
    // holds a reference to the model.
    void TearDown() override { m_page.reset(); }
};

TEST_F(JoinImagesPagesTest, ShowsTheLoadedSettingsAndThePreview) {
    JoinImagesView& view = page();

    // The sizes here are fixed expectations of the page as laid out with the loaded settings; the
    // image is 308 wide inside a 324-wide preview, leaving 16 pixels beside it.
    EXPECT_EQ(view.size(), QSize(718, 582));
    EXPECT_TRUE(view.coverSettings().includeHeader().isChecked());
    EXPECT_EQ(view.appearance().imageWidth().model().value(), 1200);
    EXPECT_EQ(view.appearance().outerMargin().model().value(), 3);
    EXPECT_TRUE(view.openFinderAfterDone().isChecked());
    EXPECT_TRUE(view.exportButton().isEnabled());
    EXPECT_TRUE(view.watermarkKinds().selector(WatermarkSettingKind::pattern).radioButton().isChecked());
    EXPECT_EQ(view.preview().image().width(), 308);
    EXPECT_EQ(view.preview().imageLabel().width(), 308);
    EXPECT_EQ(view.preview().width(), 324);
    EXPECT_EQ(view.preview().caption().text().toStdString(), platform::localized("JoinImages.Preview"));
    EXPECT_EQ(view.preview().scrollArea().verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST(JoinImagesPreviewImageViewTest, ShowsATallPreviewAtItsWidthAndScrollsItUnderTheCaption) {
    JoinImagesPreviewImageView preview;
    preview.resize(324, 500);
    preview.show();
    // Before any image is set the label has no height while the caption is still shown.
    EXPECT_EQ(preview.imageLabel().height(), 0);
    EXPECT_TRUE(preview.caption().isVisible());

    QImage tall(308, 2000, QImage::Format_RGB32);
    tall.fill(Qt::red);
    preview.setImage(tall);
    // Lets the scroll area lay the label out for the new image before its size is read.
    QCoreApplication::processEvents();

    EXPECT_EQ(preview.imageLabel().size(), QSize(308, 2000));
    QScrollBar* bar = preview.scrollArea().verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    // The caption stays 4 in from the top and trailing edges.
    EXPECT_EQ(preview.caption().geometry().top(), 4);
    // QRect::right() is left plus width minus one, so width minus 5 leaves the same 4-pixel gap at
    // the trailing edge as at the top.
    EXPECT_EQ(preview.caption().geometry().right(), preview.width() - 5);

    preview.setImage(QImage());
    // Setting an empty image collapses the label back to zero height.
    EXPECT_EQ(preview.imageLabel().height(), 0);
}

TEST_F(JoinImagesPagesTest, AppearanceLabelsShareTheWidthOfTheWidest) {
    JoinImagesView& view = page();
    QCoreApplication::processEvents();

    const auto& labels = view.appearance().labels();
    // The appearance section has five labelled rows.
    ASSERT_EQ(labels.size(), 5u);
    int widest = 0;
    for (QWidget* label : labels) {
        // Each row wraps a QLabel; its size hint is the width its text needs in the current font.
        widest = std::max(widest, label->findChild<QLabel*>()->sizeHint().width());
    }
    // The shared width must cover the widest text so that no label is cut short.
    EXPECT_GE(view.appearance().labelWidth().width(), widest);
    for (QWidget* label : labels) {
        EXPECT_EQ(label->width(), labels.front()->width());
    }
}

TEST_F(JoinImagesPagesTest, TheSlideRangeKindsShowTheirWholeLabelsInTheSettingsColumn) {
    // The labels are measured in the font they are drawn with.
    const QFont applicationFont = QApplication::font();
    QFont font = applicationFont;
    font.setFamily("DejaVu Sans");
    QApplication::setFont(font);
    // The guard restores the application font even when an assertion ends the test early.
    const auto restore = qScopeGuard([applicationFont] { QApplication::setFont(applicationFont); });

    JoinImagesView& view = page();
    SlideRangeSelector& selector = view.slideRangeSelector();
    // The preview's left edge in page coordinates bounds where the range buttons may reach.
    const int previewLeft = view.preview().mapTo(&view, QPoint(0, 0)).x();
    struct Case {
        const char* name;
        bool pptSelected;
        std::vector<SlideRangeKind> shown;
    };
    const std::vector<Case> cases{
        {"three kinds with PowerPoint",
         true,
         {SlideRangeKind::allSlides, SlideRangeKind::selectedSlides, SlideRangeKind::arraySlides}},
        {"two kinds with Keynote", false, {SlideRangeKind::allSlides, SlideRangeKind::arraySlides}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Toggling the PowerPoint flag changes which kinds the selector shows, and processing
        // events lets the row lay out again.
        selector.model().setPptSelected(c.pptSelected);
        QCoreApplication::processEvents();
        // Starts below any real coordinate so the first button only has to lie at or right of the
        // page's left edge.
        int previousRight = -1;
        for (const SlideRangeKind kind : c.shown) {
            StyledToggle* button = selector.kindButton(kind);
            SCOPED_TRACE(button->text().toStdString());
            ASSERT_TRUE(button->isVisible());
            // As wide as the radio and the whole label ask, so the label is not cut short.
            EXPECT_GE(button->width(), button->sizeHint().width());
            // One row, in order, clear of its neighbour and of the preview.
            const QRect placed(button->mapTo(&view, QPoint(0, 0)), button->size());
            EXPECT_GT(placed.left(), previousRight);
            EXPECT_LT(placed.right(), previewLeft);
            EXPECT_TRUE(view.rect().contains(placed));
            previousRight = placed.right();
        }
    }
}

TEST_F(JoinImagesPagesTest, UncheckingTheHeaderWritesItAndRedraws) {
    JoinImagesView& view = page();
    QSignalSpy written(&model(), &JoinImagesViewModel::currentSettingsChanged);
    QSignalSpy recomposed(&model().currentSettings(), &JoinImagesSettings::previewImageChanged);

    // A real mouse click, so the checkbox's own signal path writes the setting rather than a
    // direct setter.
    QTest::mouseClick(&view.coverSettings().includeHeader(), Qt::LeftButton);

    EXPECT_FALSE(ui().includeHeader());
    EXPECT_FALSE(view.coverSettings().includeHeader().isChecked());
    // At least one change signal, since the edit may ripple through more than one write.
    EXPECT_GE(written.count(), 1);
    // The layout no longer splits off a header, and the preview was composed again.
    EXPECT_FALSE(model().currentSettings().composer().hasHeader());
    EXPECT_GE(recomposed.count(), 1);
    // The view must show exactly the image the settings composed, not a stale one.
    EXPECT_EQ(view.preview().image(), model().currentSettings().previewImage());
}

TEST_F(JoinImagesPagesTest, MovingTheWidthSliderWritesEachWidth) {
    JoinImagesView& view = page();
    QSlider& slider = view.appearance().imageWidth().control().slider();

    // Each setValue writes through at once; the slider spans widths 350 to 5000.
    slider.setValue(slider.maximum());
    EXPECT_EQ(ui().imageWidth(), 5000);
    // The composed target width is 12 wider than the image width with the loaded margins.
    EXPECT_EQ(model().currentSettings().targetWidth(), 5012);
    slider.setValue(slider.minimum());
    EXPECT_EQ(ui().imageWidth(), 350);
    EXPECT_EQ(view.appearance().imageWidth().model().value(), 350);
}

TEST_F(JoinImagesPagesTest, TheColumnsRowTakesNewBoundsAfterTheSlidesChange) {
    // Set before page() so the view model loads six slides.
    f.host.slides[SlideRangeKind::allSlides] = {1, 2, 3, 4, 5, 6};
    JoinImagesView& view = page();
    // With six slides the columns stepper allows up to four; with three it is pinned to exactly
    // one.
    EXPECT_EQ(view.appearance().horizontalCount().model().bounds().upper, 4);

    model().setSlideRange({1, 2, 3});
    EXPECT_EQ(view.appearance().horizontalCount().model().bounds().upper, 1);
    EXPECT_EQ(view.appearance().horizontalCount().model().bounds().lower, 1);
}

TEST_F(JoinImagesPagesTest, AnInvalidRangeDisablesExportUntilItIsValidAgain) {
    JoinImagesView& view = page();
    QTest::mouseClick(view.slideRangeSelector().kindButton(SlideRangeKind::arraySlides),
                      Qt::LeftButton);
    FocusableTextField& field = *view.slideRangeSelector().rangeField();

    // A trailing comma leaves an unfinished range, which must disable export in the model, the
    // button and its disabled style.
    QTest::keyClicks(&field, "1,");
    EXPECT_FALSE(model().isExportButtonEnabled());
    EXPECT_FALSE(view.exportButton().isEnabled());
    EXPECT_TRUE(view.exportButton().buttonStyle().disabled);

    // "1,3" completes the range, which parses to the slides 1 and 3.
    QTest::keyClicks(&field, "3");
    EXPECT_TRUE(view.exportButton().isEnabled());
    EXPECT_EQ(model().slideRange(), (std::vector<std::int64_t>{1, 3}));
}

TEST_F(JoinImagesPagesTest, TheExportButtonRunsTheExport) {
    JoinImagesView& view = page();
    const QString path = out.filePath("page.jpg");
    // The fake dialogs answer the next save panel with this path, so the export writes there
    // without asking anyone.
    f.platform.dialogs.answerSavePanel(path.toStdString());

    QTest::mouseClick(&view.exportButton(), Qt::LeftButton);
    // The export runs as a job; waiting for it to finish before the file is looked for.
    ASSERT_TRUE(f.waitForJob());
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(JoinImagesPagesTest, RadioButtonsChooseTheKindAndOnlyItsChevronOpensItsPanel) {
    JoinImagesView& view = page();
    JoinImagesWatermarkKindsView& kinds = view.watermarkKinds();
    auto& pattern = kinds.selector(WatermarkSettingKind::pattern);
    auto& image = kinds.selector(WatermarkSettingKind::image);
    // The kind without a watermark has no settings panel, so its selector has no chevron.
    EXPECT_EQ(kinds.selector(WatermarkSettingKind::none).chevronButton(), nullptr);

    QTest::mouseClick(&image.radioButton(), Qt::LeftButton);
    EXPECT_TRUE(image.radioButton().isChecked());
    EXPECT_FALSE(pattern.radioButton().isChecked());
    EXPECT_EQ(model().currentSettings().selectedWatermarkSetting(),
              model().currentSettings().imageSettings());

    // The chevron of a kind that is not selected does nothing.
    QTest::mouseClick(pattern.chevronButton(), Qt::LeftButton);
    EXPECT_FALSE(pattern.isPresented());

    // Called directly on the selected kind; the same call both opens and closes its popover.
    image.toggleSettingsPopover();
    EXPECT_TRUE(image.isPresented());
    ASSERT_NE(image.popover(), nullptr);
    EXPECT_TRUE(image.popover()->isVisible());
    auto* panel = qobject_cast<ImageWatermarkSettingsView*>(image.popover()->content());
    ASSERT_NE(panel, nullptr);
    // The picture panel is laid out at a fixed 324 by 212 inside its popover.
    EXPECT_EQ(panel->size(), QSize(324, 212));

    image.toggleSettingsPopover();
    EXPECT_FALSE(image.isPresented());
    EXPECT_FALSE(image.popover()->isVisible());
}

TEST_F(JoinImagesPagesTest, TheTextPanelWritesEveryEditToTheTextWatermark) {
    page();
    // Makes the text watermark current so the panel's edits land on it.
    model().selectWatermarkKind(WatermarkSettingKind::pattern);
    PatternWatermarkSettingsView panel(model(), 70);
    panel.show();
    auto* pattern = model().currentSettings().patternSettings();

    // Focus first, so the typed keys reach the content field and append to the existing text.
    panel.contentField().setFocus();
    QTest::keyClicks(&panel.contentField(), "ab");
    EXPECT_EQ(pattern->watermarkText().right(2), "ab");

    // Values outside the steppers' bounds are clamped: font size 2 becomes 8, border 500 becomes
    // 96 and margin -80 becomes -50.
    panel.fontSize().model().setValue(2);
    EXPECT_EQ(pattern->fontSize(), 8);
    panel.borderWidth().model().setValue(500);
    EXPECT_EQ(pattern->borderWidth(), 96);
    panel.margin().model().setValue(-80);
    EXPECT_EQ(pattern->margin(), -50);
    panel.fontColor().setSelectColor(Qt::red);
    EXPECT_EQ(pattern->fontColor(), QColor(Qt::red));
    // Only run when the fonts list offers a second font to pick.
    if (pattern->fonts().size() > 1) {
        panel.fontMenu().setCurrentIndex(1);
        emit panel.fontMenu().activated(1);
        EXPECT_EQ(pattern->selectFont(), pattern->fonts().at(1));
    }
    // The menu has one entry per font.
    EXPECT_EQ(panel.fontMenu().count(), pattern->fonts().size());
}

TEST_F(JoinImagesPagesTest, ThePreviewShowsTheWindowsColourAroundTheImageInEitherAppearance) {
    // Starts in light, then switches to dark after the page exists, so the preview must follow a
    // live appearance change.
    ThemeSwitch::instance().setAppearance(Appearance::light);
    JoinImagesView& view = page();
    // Switched while the page is up, as the settings window does.
    ThemeSwitch::instance().setAppearance(Appearance::dark);
    QCoreApplication::processEvents();
    auto* preview = view.findChild<JoinImagesPreviewImageView*>();
    ASSERT_NE(preview, nullptr);
    // Prefilling with the dark window colour means that any pixel the preview leaves unpainted, or
    // paints in the same colour, matches.
    QImage image(preview->size(), QImage::Format_ARGB32);
    const QColor window = palette::BackgroundColor.resolve(Appearance::dark);
    image.fill(window);
    preview->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The strip above the image and the margin beside it, well inside the rounded corners.
    for (const QPoint at : {QPoint(preview->width() / 2, 3), QPoint(3, preview->height() / 2)}) {
        EXPECT_EQ(image.pixelColor(at), window) << at.x() << "," << at.y();
    }
    // Puts the shared theme back to light for the tests that follow.
    ThemeSwitch::instance().setAppearance(Appearance::light);
}

TEST_F(JoinImagesPagesTest, TheFontMenuShowsFamilyNamesWithoutFoundries) {
    page();
    model().selectWatermarkKind(WatermarkSettingKind::pattern);
    auto* pattern = model().currentSettings().patternSettings();
    // Two foundries of the same family, and a name whose bracket never closes and so is left
    // whole.
    pattern->setFonts({"C059 [UKWN]", "C059 [URW]", "DejaVu Sans", "Odd [Name"});
    // Selects the second C059, the entry whose row is hidden, to check that it still shows as
    // current.
    pattern->setSelectFontIndex(1);
    PatternWatermarkSettingsView panel(model(), 70);
    panel.show();

    QComboBox& menu = panel.fontMenu();
    // One entry per place in the fonts, so that indices still match.
    ASSERT_EQ(menu.count(), 4);
    const QStringList shown{"C059", "C059", "DejaVu Sans", "Odd [Name"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(menu.itemText(i), shown[i]) << i;
    }
    auto* list = qobject_cast<QListView*>(menu.view());
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isRowHidden(0));
    // The second C059 duplicates the first family name, so its row is hidden from the drop-down
    // while keeping its index.
    EXPECT_TRUE(list->isRowHidden(1));
    EXPECT_FALSE(list->isRowHidden(2));
    // The chosen family is shown by its name, whichever foundry it came from.
    EXPECT_EQ(menu.currentIndex(), 1);
    EXPECT_EQ(menu.currentText(), "C059");

    // Picking writes the family itself.
    menu.setCurrentIndex(2);
    // Emitting activated stands in for a user's pick, which is what writes the choice;
    // setCurrentIndex alone does not.
    emit menu.activated(2);
    EXPECT_EQ(pattern->selectFont(), "DejaVu Sans");
}

class PickerPageTest : public JoinImagesPagesTest {
protected:
    void SetUp() override {
        // A throwaway settings object, used only to learn the watermark folder and empty it so
        // each picker test starts with no pictures.
        JoinImagesWatermarkSettingsWithImage probe;
        QDir(probe.watermarksFolder()).removeRecursively();
    }
    void addPictures(int count) {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) {
            const QString path = out.filePath(QString("p%1.png").arg(i));
            // Each picture is one pixel wider than the one before, so no two files are alike.
            writePng(path, QSize(20 + i, 20), Qt::blue);
            paths.push_back(path.toStdString());
        }
        // The fake dialogs answer the next open panel with these paths, then the model adds them
        // as if picked.
        f.platform.dialogs.answerOpenPanel(paths);
        model().addImages();
    }
};

TEST_F(PickerPageTest, TheGridHoldsThePicturesThreeToARowAndTheAddTileAfterThem) {
    page();
    ImagePickerPopoverView popover(model());
    ASSERT_NE(popover.grid(), nullptr);
    // With no pictures the grid holds only the add tile, in one row.
    EXPECT_EQ(popover.grid()->rows(), 1);
    EXPECT_TRUE(popover.itemTiles().isEmpty());
    ASSERT_NE(popover.addTile(), nullptr);

    addPictures(3);
    ASSERT_NE(popover.grid(), nullptr);
    // Three pictures plus the add tile make four tiles, two rows at three to a row; a fourth
    // picture makes five tiles, still two rows.
    EXPECT_EQ(popover.grid()->rows(), 2);
    EXPECT_EQ(popover.itemTiles().size(), 3);

    addPictures(1);
    EXPECT_EQ(popover.itemTiles().size(), 4);
    EXPECT_EQ(popover.grid()->rows(), 2);
}

TEST_F(PickerPageTest, OnlyPictureAndSelectionChangesRebuildTheGrid) {
    page();
    addPictures(2);
    ImagePickerPopoverView popover(model());
    JoinImagesWatermarkSettingsWithImage& pictures = *model().currentSettings().imageSettings();
    const auto images = *pictures.images();
    GridStack* grid = popover.grid();
    ASSERT_NE(grid, nullptr);

    // What a slider tick elsewhere on the page sends.
    pictures.setOpacity(0.3);
    ui().setImageWidth(ui().imageWidth() + 10);
    model().settingsWritten();
    model().setLastUpdateTime(QDateTime::currentDateTime().addSecs(5));
    EXPECT_EQ(popover.grid(), grid);

    // The old grid is deleted later, so a new one cannot take its address.
    model().checkImage(images[1]);
    ASSERT_NE(popover.grid(), grid);
    grid = popover.grid();
    int checked = 0;
    for (auto* tile : popover.itemTiles()) {
        checked += tile->checkBox().isChecked() ? 1 : 0;
    }
    EXPECT_EQ(checked, 1);
}

TEST_F(PickerPageTest, TilesSelectToggleAndDeleteTheirPicture) {
    page();
    addPictures(2);
    ImagePickerPopoverView popover(model());
    popover.show();
    const auto images = *model().currentSettings().imageSettings()->images();

    // Looks up the visible tile showing a given picture, or null when none does, such as after its
    // deletion.
    auto tileOf = [&](const WatermarkImageItem& item) -> ImagePickerItemView* {
        for (auto* tile : popover.itemTiles()) {
            if (tile->isVisible() && tile->item() == item) {
                return tile;
            }
        }
        return nullptr;
    };
    ASSERT_NE(tileOf(images[1]), nullptr);
    QTest::mouseClick(&tileOf(images[1])->checkBox(), Qt::LeftButton);
    EXPECT_TRUE(model().isImageChecked(images[1]));
    EXPECT_TRUE(tileOf(images[1])->checkBox().isChecked());
    EXPECT_FALSE(tileOf(images[0])->checkBox().isChecked());

    // Clicking the picture of the checked tile leaves no picture selected.
    QTest::mouseClick(&tileOf(images[1])->imageButton(), Qt::LeftButton);
    EXPECT_FALSE(model().currentSettings().imageSettings()->selectedImage().has_value());

    // Deleting removes the picture's file from disk and its tile from the grid, and leaves the
    // other tile in place.
    QTest::mouseClick(&tileOf(images[0])->deleteButton(), Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(images[0].filePath));
    EXPECT_EQ(tileOf(images[0]), nullptr);
    EXPECT_NE(tileOf(images[1]), nullptr);
}

TEST_F(PickerPageTest, EveryButtonWithoutTextHasAnAccessibleName) {
    JoinImagesView& view = page();
    addPictures(2);
    // unnamedButtons answers the buttons that show no text and have no accessible name, so an
    // empty list passes.
    EXPECT_EQ(unnamedButtons(view), std::vector<std::string>());
    auto& kinds = view.watermarkKinds();
    for (const auto kind : {WatermarkSettingKind::pattern, WatermarkSettingKind::image}) {
        const QString name = kinds.selector(kind).chevronButton()->accessibleName();
        EXPECT_FALSE(name.isEmpty());
        // Each chevron's tooltip repeats its accessible name, and the two chevrons are named
        // apart.
        EXPECT_EQ(kinds.selector(kind).chevronButton()->toolTip(), name);
    }
    EXPECT_NE(kinds.selector(WatermarkSettingKind::pattern).chevronButton()->accessibleName(),
              kinds.selector(WatermarkSettingKind::image).chevronButton()->accessibleName());

    // The pictures' panel and the grid of pictures that its header opens.
    model().selectWatermarkKind(WatermarkSettingKind::image);
    ImageWatermarkSettingsView panel(model());
    panel.show();
    EXPECT_EQ(unnamedButtons(panel), std::vector<std::string>());
    // Clicking the picker's header opens the popover holding the grid of pictures.
    QTest::mouseClick(&panel.picker().header(), Qt::LeftButton);
    ImagePickerPopoverView* grid = panel.picker().popoverView();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->itemTiles().size(), 2);
    EXPECT_EQ(unnamedButtons(*grid), std::vector<std::string>());
    // Each picture's button is told apart by its file's name.
    const auto tiles = grid->itemTiles();
    EXPECT_NE(tiles[0]->imageButton().accessibleName(), tiles[1]->imageButton().accessibleName());
    EXPECT_EQ(tiles[0]->deleteButton().toolTip(), tiles[0]->deleteButton().accessibleName());
}

TEST_F(PickerPageTest, TheHeaderOpensAndClosesThePicturesPopover) {
    page();
    ImageWatermarkSettingsView panel(model());
    panel.show();
    ImagePickerView& picker = panel.picker();
    // The drop-down starts closed; the header opens it, and closing the popover by any means
    // clears the flag.
    EXPECT_FALSE(picker.shouldShowDropdown());

    QTest::mouseClick(&picker.header(), Qt::LeftButton);
    EXPECT_TRUE(picker.shouldShowDropdown());
    ASSERT_NE(picker.popoverView(), nullptr);
    EXPECT_TRUE(picker.popover()->isVisible());

    picker.popover()->close();
    EXPECT_FALSE(picker.shouldShowDropdown());
}

// The add tile lies in the picker's popover, which lies in the popover of the picture watermark's
// settings, each a window of its own. The open panel and the alert that adding brings (here the
// watermark folder is taken by a file) are asked from the page's window, the tool's, and not
// left for the dialogs to find as the panel closes.
TEST_F(PickerPageTest, ThePanelAndTheAlertOfAddingPicturesBelongToTheToolsWindow) {
    const QString folder = JoinImagesWatermarkSettingsWithImage().watermarksFolder();
    // A plain file is made where the watermark folder belongs, so copying an added picture into it
    // fails and raises the alert; the guard removes it afterwards.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).absolutePath()));
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto unblock = qScopeGuard([&] { QFile::remove(folder); });
    const QString picture = out.filePath("red.png");
    writePng(picture, QSize(8, 8), Qt::red);
    JoinImagesView& view = page();
    // AskingWindows records each dialog with the window it was asked from and answers the open
    // panel with the chosen picture; the scope installs it as the dialogs service.
    AskingWindows dialogs;
    dialogs.chosen = {picture.toStdString()};
    const platform::ScopedServices scope({.dialogs = &dialogs});

    JoinImagesWaterwarkSelectorView& selector =
        view.watermarkKinds().selector(WatermarkSettingKind::image);
    // Selects the picture watermark first, since only the selected kind's chevron opens its
    // popover.
    QTest::mouseClick(&selector.radioButton(), Qt::LeftButton);
    ASSERT_NE(selector.chevronButton(), nullptr);
    QTest::mouseClick(selector.chevronButton(), Qt::LeftButton);
    ASSERT_TRUE(selector.popover() && selector.popover()->isVisible());
    auto* picker = selector.popover()->findChild<ImagePickerView*>();
    ASSERT_NE(picker, nullptr);
    QTest::mouseClick(&picker->header(), Qt::LeftButton);
    ASSERT_TRUE(picker->popoverView() && picker->popoverView()->addTile());
    QTest::mouseClick(&picker->popoverView()->addTile()->button(), Qt::LeftButton);

    const std::vector<std::string> what{
        "the open panel",
        "1 picture(s) could not be copied into the watermark folder and were not added."};
    // Exactly two dialogs, first the open panel, then the alert naming one picture that was not
    // added.
    ASSERT_EQ(dialogs.asked.size(), what.size());
    for (std::size_t i = 0; i < what.size(); ++i) {
        SCOPED_TRACE(what[i]);
        EXPECT_EQ(dialogs.asked[i].what, what[i]);
        // Both must be asked from the page itself, not from either popover window.
        EXPECT_EQ(dialogs.asked[i].window.data(), static_cast<QObject*>(&view));
    }
}

}  // namespace
}  // namespace orvane::test
