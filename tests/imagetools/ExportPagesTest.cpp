/*
 * Builds the two export pages, ExportImagesView and ExportImagePresentationView, on their view
 * models. The tests check sizes, label texts, the two-way binding of the width field and the box,
 * the Export button's state, and which range choices each host application offers. A second group
 * builds whole tool windows through AppDelegate after installImageTools. It checks their titles,
 * registry entries, tab order and the range selector's reaction to the root view model's host
 * choice. Pages are shown so geometry and visibility are real, and drawsSomething grabs them
 * offscreen to confirm that controls are painted.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScopeGuard>
#include <QSlider>
#include <QTest>

#include "app/AppDelegate.h"
#include "app/BaseToolView.h"
#include "app/HomeViewModel.h"
#include "app/ShellFixture.h"
#include "app/ToolRegistry.h"
#include "imagetools/ExportFixture.h"
#include "imagetools/ExportImagePresentationView.h"
#include "imagetools/ExportImagePresentationViewModel.h"
#include "imagetools/ExportImagesView.h"
#include "imagetools/ExportImagesViewModel.h"
#include "imagetools/ImageTools.h"
#include "imagetools/SlideRangeSelector.h"
#include "support/FocusWalk.h"
#include "ui/FocusableTextField.h"
#include "ui/SliderWithStepperField.h"
#include "ui/StepperField.h"
#include "ui/StyledButton.h"
#include "ui/StyledToggle.h"

namespace orvane {
namespace {

using test::ExportFixture;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// Collects the text of every QLabel under the page at any depth, so a test can check which
// headings it carries.
std::vector<std::string> labelTexts(const QWidget& page) {
    std::vector<std::string> texts;
    for (const QLabel* label : page.findChildren<QLabel*>()) {
        texts.push_back(label->text().toStdString());
    }
    return texts;
}

// The page drawn offscreen is not one flat colour: its controls are there to see.
bool drawsSomething(QWidget& page) {
    // Compares every second pixel in both directions against the top-left one and returns true at
    // the first difference. A page of one colour gives false.
    const QImage image = page.grab().toImage();
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            if (image.pixel(x, y) != first) {
                return true;
            }
        }
    }
    return false;
}

class ExportPagesTest : public ExportFixture {};

TEST_F(ExportPagesTest, TheImagesPageShowsAndWritesTheWidthAndTheBox) {
    // The width is written with the group separator of the locale the test asserts on.
    const QLocale machine;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto restore = qScopeGuard([machine] { QLocale::setDefault(machine); });
    ExportImagesViewModel model(picker(host));
    ExportImagesView page(model, nullptr);
    page.show();

    EXPECT_EQ(page.size(), QSize(386, 364));
    // The range heading keeps its room above and below once shown.
    const QLabel* heading = nullptr;
    for (const QLabel* label : page.findChildren<QLabel*>()) {
        if (label->text() == "Slides") {
            heading = label;
        }
    }
    ASSERT_NE(heading, nullptr);
    // The heading's top, in page coordinates, must be at least 26 pixels below the width field's
    // bottom. The range selector must sit at least 16 pixels below the heading's bottom.
    const int headingTop = heading->mapTo(&page, QPoint(0, 0)).y();
    EXPECT_GE(headingTop, page.widthField()->geometry().bottom() + 26);
    EXPECT_GE(page.rangeSelector()->geometry().top(), headingTop + heading->height() + 16);
    EXPECT_THAT(labelTexts(page), Contains("Image Width (Pixels)"));
    EXPECT_THAT(labelTexts(page), Contains("Slides"));
    // The default width 1920 shows with the US group separator, and the stepper runs from 100 to
    // 5000.
    EXPECT_EQ(page.widthField()->stepperField().editor().text(), "1,920");
    EXPECT_EQ(page.widthField()->stepperField().model().bounds().lower, 100);
    EXPECT_EQ(page.widthField()->stepperField().model().bounds().upper, 5000);

    // Text written into the field's model reaches the view model as a number, and a width set on
    // the view model flows back to the field.
    page.widthField()->stepperField().model().textWritten("1280");
    EXPECT_EQ(model.imageWidth(), 1280);
    model.setImageWidth(640);
    EXPECT_EQ(page.widthField()->stepperField().model().value(), 640);

    EXPECT_EQ(page.openAfterDoneBox()->text(), "Show in folder when done");
    // The box starts off, so one click turns opening the folder on.
    QTest::mouseClick(page.openAfterDoneBox(), Qt::LeftButton);
    EXPECT_TRUE(model.isOpenFinderAfterDone());
    EXPECT_TRUE(drawsSomething(page));
}

TEST_F(ExportPagesTest, TheExportButtonFollowsTheRangeAndRunsTheExport) {
    ExportImagesViewModel model(picker(host));
    ExportImagesView page(model, nullptr);
    page.show();
    EXPECT_EQ(page.exportButton()->text(), "Export");
    EXPECT_EQ(page.exportButton()->size(), QSize(80, 26));

    // Typed numbers that are no range disable the button.
    QTest::mouseClick(page.rangeSelector()->kindButton(SlideRangeKind::arraySlides),
                      Qt::LeftButton);
    // In the numbers mode, "1," is no complete range, so the model, the button and the button's
    // drawn style all turn disabled.
    QTest::keyClicks(page.rangeSelector()->rangeField(), "1,");
    EXPECT_FALSE(model.isExportButtonEnabled());
    EXPECT_FALSE(page.exportButton()->isEnabled());
    EXPECT_TRUE(page.exportButton()->buttonStyle().disabled);

    // The added digit makes "1,2", which parses to slides 1 and 2 and enables the button again.
    QTest::keyClicks(page.rangeSelector()->rangeField(), "2");
    EXPECT_TRUE(page.exportButton()->isEnabled());
    EXPECT_FALSE(page.exportButton()->buttonStyle().disabled);
    EXPECT_THAT(model.slideRange(), ElementsAre(1, 2));

    // The cancelled panel ends the press early, but the click must still have opened exactly one
    // panel.
    platform.dialogs.cancelOpenPanel();
    QTest::mouseClick(page.exportButton(), Qt::LeftButton);
    EXPECT_EQ(platform.dialogs.openPanels().size(), 1u);
    // The selector asked the tool's own host.
    EXPECT_EQ(host.calls().front().operation, "getSlideIndices");
}

TEST_F(ExportPagesTest, ThePresentationPageHoldsTheRangeTheBoxAndTheButton) {
    ExportImagePresentationViewModel model(picker(host));
    ExportImagePresentationView page(model, nullptr);
    page.show();

    // Without the width row the page is 92 pixels shorter: 272 against 364.
    EXPECT_EQ(page.size(), QSize(386, 272));
    EXPECT_THAT(labelTexts(page), Contains("Slides"));
    EXPECT_THAT(labelTexts(page), Not(Contains("Image Width (Pixels)")));
    EXPECT_TRUE(page.findChildren<SliderWithStepperField*>().isEmpty());
    // Under the default PowerPoint host, the selected-slides choice is offered.
    EXPECT_TRUE(page.rangeSelector()->kindButton(SlideRangeKind::selectedSlides)->isVisible());

    QTest::mouseClick(page.openAfterDoneBox(), Qt::LeftButton);
    EXPECT_TRUE(model.isOpenFinderAfterDone());
    // The button follows the model's enabled flag directly.
    model.setIsExportButtonEnabled(false);
    EXPECT_FALSE(page.exportButton()->isEnabled());
    EXPECT_TRUE(drawsSomething(page));
}

TEST_F(ExportPagesTest, WithKeynoteCurrentSelectedSlidesIsNotOffered) {
    // After the host switches to Keynote, the selected-slides choice is hidden while slide numbers
    // stay offered.
    useHost(ApplicationKind::keynote);
    ExportImagePresentationViewModel model(picker(host));
    ExportImagePresentationView page(model, nullptr);
    page.show();

    EXPECT_FALSE(page.rangeSelector()->kindButton(SlideRangeKind::selectedSlides)->isVisible());
    EXPECT_TRUE(page.rangeSelector()->kindButton(SlideRangeKind::arraySlides)->isVisible());
}

// ---- The shell's tool windows ----

using ShellWithImageTools = test::ShellFixture;
using ShellWithImageToolsKeys = test::ShellFixture;

TEST_F(ShellWithImageToolsKeys, TheImagesToolIsReachableByTabInReadingOrder) {
    AppDelegate& app = makeDelegate();
    installImageTools(app);
    // The test owns the root window, which is destroyed when the test ends.
    std::unique_ptr<QWidget> root(app.buildToolRoot(ToolKind::exportImages));
    auto* page = root->findChild<ExportImagesView*>();
    ASSERT_NE(page, nullptr);
    page->rangeSelector()->kindButton(SlideRangeKind::arraySlides)->click();
    QTest::keyClicks(page->rangeSelector()->rangeField(), "1-2");
    // tabWalk follows Tab from the root and focusNames names each stop; a name appears twice when
    // two stops carry it.
    const auto walk = test::focusNames(test::tabWalk(*root));
    // The title bar, then the page from top to bottom; the radios are one stop, at the chosen.
    EXPECT_THAT(walk, ElementsAre("Help", "Keep on Top", "Image Width (Pixels)",
                                  "Image Width (Pixels)", "Slide Numbers", "Slide Numbers",
                                  "Include hidden slides", "Show in folder when done", "Export"));
}

TEST_F(ShellWithImageTools, InstalledPagesBuildTheExportToolWindows) {
    AppDelegate& app = makeDelegate();
    installImageTools(app);

    struct Case {
        ToolKind kind;
        const char* key;
        const char* title;
    };
    // Each case pairs a tool kind with its registry key and window title.
    for (const Case& c :
         {Case{ToolKind::exportImages, "ExportImagesViewModel", "Export Slides as Images"},
          Case{ToolKind::exportImagePresentation, "ExportImagePresentationViewModel",
               "Export an Image Presentation"}}) {
        SCOPED_TRACE(c.key);
        std::unique_ptr<QWidget> root(app.buildToolRoot(c.kind));
        // The root must itself be the BaseToolView frame, and its model must be the one the
        // registry holds under the key.
        auto* frame = qobject_cast<BaseToolView*>(root.get());
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->titleBar()->label(), c.title);
        EXPECT_EQ(toolRegistry().find(c.key), &frame->model());
        EXPECT_EQ(frame->model().kind(), c.kind);
        // Each kind must get its own view model class and exactly one page of the matching type.
        if (c.kind == ToolKind::exportImages) {
            EXPECT_NE(qobject_cast<ExportImagesViewModel*>(&frame->model()), nullptr);
            EXPECT_EQ(frame->findChildren<ExportImagesView*>().size(), 1);
        } else {
            EXPECT_NE(qobject_cast<ExportImagePresentationViewModel*>(&frame->model()), nullptr);
            EXPECT_EQ(frame->findChildren<ExportImagePresentationView*>().size(), 1);
        }
    }
}

TEST_F(ShellWithImageTools, TheRangeSelectorFollowsTheRootViewModelsHostChoice) {
    AppDelegate& app = makeDelegate();
    installImageTools(app);
    std::unique_ptr<QWidget> root(app.buildToolRoot(ToolKind::exportImages));
    // The window is shown, so isVisible reflects what the selector really displays.
    root->show();
    auto* selector = root->findChild<SlideRangeSelector*>();
    ASSERT_NE(selector, nullptr);

    // Choosing PowerPoint on the root view model shows the selected-slides choice. Choosing
    // Keynote then clears the PowerPoint choice and hides it again.
    app.rootViewModel().setPptSelected(true);
    EXPECT_TRUE(selector->kindButton(SlideRangeKind::selectedSlides)->isVisible());
    app.rootViewModel().setKeynoteSelected(true);
    EXPECT_FALSE(app.rootViewModel().pptSelected());
    EXPECT_FALSE(selector->kindButton(SlideRangeKind::selectedSlides)->isVisible());
    // The window goes first, then the process-wide application kind is set back to PowerPoint for
    // the tests that follow.
    root.reset();
    setCurrentApplicationKind(ApplicationKind::powerPoint);
}

}  // namespace
}  // namespace orvane
