/*
 * Tests the shell's views and the helpers that derive a tool's title key, help id and help
 * language from raw values and locales. The tool frame tests drive a small BaseToolViewModel
 * subclass and check the busy and prompt layers by asking which widget lies at the content's
 * centre. The settings, home view, title bar and tools menu tests build views over the root view
 * model of a delegate made through ShellFixture. With makeDelegate, the library page is a
 * FakeJsPage whose recorded scripts and reloads show what a click ran. Several tests render
 * widgets into images and compare contrast ratios against palette colours in both appearances,
 * then set the shared ThemeSwitch back to light before leaving.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QFrame>
#include <QImage>
#include <QComboBox>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "app/BaseToolView.h"
#include "app/BaseToolViewModel.h"
#include "app/HomeView.h"
#include "app/HomeViewModel.h"
#include "app/LibraryTitlebarView.h"
#include "app/LoggingSetup.h"
#include "app/PageCommandRow.h"
#include "app/ScrollWindow.h"
#include "app/SettingsView.h"
#include "app/ShellFixture.h"
#include "app/TitleBar.h"
#include "app/ToolRegistry.h"
#include "app/ToolsMenuView.h"
#include "ui/BusySpinner.h"
#include "ui/StyledToggle.h"
#include "client/RequestHeaders.h"
#include "support/Contrast.h"
#include "support/ScopedEnvironment.h"
#include "ui/Palette.h"
#include "ui/StyledButton.h"
#include "ui/ThemeSwitch.h"

namespace orvane::test {
namespace {

// The expected values set these rules: the title key is "ToolKind." plus the raw value with its
// first letter capitalised and each trailing "ViewModel" removed, so a doubled suffix goes
// entirely. The help id only capitalises the first letter, and empty input gives the bare prefix
// and an empty id.
TEST(ToolFrameNames, TitleKeyAndHelpIdComeFromTheRawValue) {
    struct Case {
        std::string raw, titleKey, helpId;
    };
    const std::vector<Case> cases{
        {"ExportImagePresentationViewModel", "ToolKind.ExportImagePresentation",
         "ExportImagePresentationViewModel"},
        {"designToolsViewModel", "ToolKind.DesignTools", "DesignToolsViewModel"},
        {"JoinImagesViewModelViewModel", "ToolKind.JoinImages", "JoinImagesViewModelViewModel"},
        {"", "ToolKind.", ""},
    };
    for (const auto& c : cases) {
        // The cases share one set of assertions, so the trace labels any failure with the raw
        // value that caused it.
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(toolTitleKey(c.raw), c.titleKey);
        EXPECT_EQ(toolHelpId(c.raw), c.helpId);
    }
}

// Only an explicit Hant script, in any letter case and with either separator, gives zh-Hant. Every
// other zh name, Taiwan and Hong Kong regions included, gives zh-Hans, and all other locales
// (another script, "C", "POSIX", empty) fall back to en-US.
TEST(HelpLookup, DocumentLanguageTable) {
    // Only a script the name spells out counts: a region implies none.
    const std::vector<std::pair<const char*, const char*>> cases{
        {"zh_TW.UTF-8", "zh-Hans"},
        {"zh_HK", "zh-Hans"},
        {"zh-TW", "zh-Hans"},
        {"zh_CN.UTF-8", "zh-Hans"},
        {"zh", "zh-Hans"},
        {"zh-Hant-TW", "zh-Hant"},
        {"zh_Hant_HK.UTF-8", "zh-Hant"},
        {"zh_Hans_SG", "zh-Hans"},
        {"ZH_hant", "zh-Hant"},
        {"en_GB.UTF-8", "en-US"},
        {"de_DE.UTF-8", "en-US"},
        {"sr_Cyrl_RS", "en-US"},
        {"C", "en-US"},
        {"POSIX", "en-US"},
        {"", "en-US"},
    };
    for (const auto& [locale, language] : cases) {
        // Streaming the locale names the failing row, because a plain loop has no per-case trace.
        EXPECT_EQ(documentLanguage(locale), language) << locale;
    }
}

// With no locale passed, both lookups take their language from LC_ALL: zh_TW maps to zh-Hans
// through the table above, for a tool id and a page URL alike.
TEST(HelpLookup, AsksInTheLanguageOfTheUsersLocale) {
    ScopedEnvironment all("LC_ALL", "zh_TW.UTF-8");
    EXPECT_EQ(helpDocument("JoinImagesViewModel").lang, "zh-Hans");
    EXPECT_EQ(pageHelpDocument(QUrl("https://library.test/a")).lang, "zh-Hans");
    // This second override is set while the first is still in scope, and with an explicit Hant
    // script the answer becomes zh-Hant.
    ScopedEnvironment traditional("LC_ALL", "zh_Hant_TW.UTF-8");
    EXPECT_EQ(helpDocument("JoinImagesViewModel").lang, "zh-Hant");
}

TEST(HelpLookup, RewritesEveryOccurrenceOfTheRenamedDocumentExactly) {
    const char* english = "en_US.UTF-8";
    // Both occurrences of the wrongly cased name are rewritten, which shows the rewrite is not
    // limited to the first match.
    EXPECT_EQ(helpDocument("ExportImagepresentationExportImagepresentation", english).id,
              "ExportImagePresentationExportImagePresentation");
    // A lowercase initial does not match, so the id passes through unchanged: the match is exact
    // and case-sensitive.
    EXPECT_EQ(helpDocument("exportImagepresentation", english).id, "exportImagepresentation");
    // An empty id still yields a full model: empty id, platformName() as source and en-US from the
    // English locale, in that field order.
    EXPECT_EQ(helpDocument("", english), (DocumentModel{"", platformName(), "en-US"}));
}

// Counts check() calls, so the test can see that the prompt's button reached the model.
class CheckingModel : public BaseToolViewModel {
public:
    using BaseToolViewModel::BaseToolViewModel;
    void check() override { ++checks; }
    int checks = 0;
};

TEST(ToolFrame, TitleHelpAndLayersFollowTheModel) {
    TestPlatform platform;
    CheckingModel model(ToolKind::exportImagePresentation);
    auto* content = new QPushButton("content");
    std::vector<DocumentModel> asked;
    // The third argument receives the DocumentModel each time help is asked for; the test records
    // these to inspect the request.
    BaseToolView frame(model, content, [&](const DocumentModel& d) { asked.push_back(d); });
    frame.resize(400, 300);
    frame.show();

    // The label is the tool kind's display title, and the help id is the raw value of the
    // ToolKind.
    EXPECT_EQ(frame.titleBar()->label(), "Export an Image Presentation");
    EXPECT_EQ(frame.titleBar()->helpId(), "ExportImagePresentationViewModel");
    ASSERT_NE(frame.titleBar()->helpButton(), nullptr);
    QTest::mouseClick(frame.titleBar()->helpButton(), Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1U);
    EXPECT_EQ(asked[0].id, "ExportImagePresentationViewModel");
    EXPECT_EQ(asked[0].source, platformName());

    // Neither layer: the content takes clicks.
    EXPECT_FALSE(frame.busyLayer()->isVisible());
    EXPECT_FALSE(frame.promptLayer()->isVisible());
    // This is the content's centre in frame coordinates. Whatever childAt finds there is the
    // widget on top, the one that would take a click.
    const QPoint middle = content->mapTo(&frame, content->rect().center());
    EXPECT_EQ(frame.childAt(middle), content);

    // The message is set before the busy flag, so the busy label already carries it when the layer
    // appears.
    model.setPromptMsg("Working");
    model.setIsBusy(true);
    EXPECT_TRUE(frame.busyLayer()->isVisible());
    EXPECT_EQ(frame.busyText()->text(), "Working");
    // With the busy layer up, something other than the content sits at the centre, so the content
    // no longer takes clicks.
    EXPECT_NE(frame.childAt(middle), content);

    // Both: the prompt lies on top and shows the same text; its button runs the check.
    model.setIsShowPrompt(true);
    EXPECT_TRUE(frame.promptLayer()->isVisible());
    EXPECT_EQ(frame.promptText()->text(), "Working");
    // childAt returns the deepest widget, which may be the prompt layer itself or one of its
    // children, so either passes.
    QWidget* top = frame.childAt(middle);
    EXPECT_TRUE(top == frame.promptLayer() || frame.promptLayer()->isAncestorOf(top));
    EXPECT_EQ(frame.checkButton()->text(), "Check");
    QTest::mouseClick(frame.checkButton(), Qt::LeftButton);
    EXPECT_EQ(model.checks, 1);

    // Clearing both flags hides both layers and brings the content back on top.
    model.setIsBusy(false);
    model.setIsShowPrompt(false);
    EXPECT_EQ(frame.childAt(middle), content);
}

// Each pairing builds a fresh frame in the starting appearance, shows one layer, then switches
// appearance while it is visible. This checks that the layer restyles itself when the appearance
// changes, not only when it is built.
TEST(ToolFrame, CoversAndTheirTextFollowAnAppearanceSwitchWhileShown) {
    TestPlatform platform;
    struct Switch {
        const char* name;
        Appearance from, to;
    };
    const std::vector<Switch> switches{{"light to dark", Appearance::light, Appearance::dark},
                                       {"dark to light", Appearance::dark, Appearance::light}};
    struct Layer {
        const char* name;
        // Pointers to members let one loop body drive either layer: its setter on the model, and
        // the layer and label getters on the view.
        void (BaseToolViewModel::*show)(bool);
        QWidget* (BaseToolView::*layer)() const;
        QLabel* (BaseToolView::*text)() const;
    };
    const std::vector<Layer> layers{
        {"busy", &BaseToolViewModel::setIsBusy, &BaseToolView::busyLayer, &BaseToolView::busyText},
        {"prompt", &BaseToolViewModel::setIsShowPrompt, &BaseToolView::promptLayer,
         &BaseToolView::promptText}};
    for (const auto& change : switches) {
        for (const auto& shown : layers) {
            SCOPED_TRACE(std::string(change.name) + ", " + shown.name);
            // The starting appearance is set before the model and frame exist, so they are built
            // in it.
            ThemeSwitch::instance().setAppearance(change.from);
            CheckingModel model(ToolKind::joinImages);
            BaseToolView frame(model, new QWidget, {});
            frame.resize(400, 300);
            frame.show();
            model.setPromptMsg("Open a presentation first.");
            (model.*shown.show)(true);

            ThemeSwitch::instance().setAppearance(change.to);
            // Processing events lets the switch reach the widgets before the grab.
            QCoreApplication::processEvents();
            const QImage image = frame.grab().toImage();

            // The cover over the window's own colour: the new background, whatever its opacity.
            QWidget* layer = (frame.*shown.layer)();
            // The corner point (4, 4) of the layer lies away from the centred message and is
            // mapped into the frame so it can index the grabbed image.
            const QColor cover = image.pixelColor(layer->mapTo(&frame, QPoint(4, 4)));
            const QColor expected = palette::BackgroundColor.resolve(change.to);
            // A tolerance of 2 per channel allows for rounding when a translucent cover is
            // blended.
            EXPECT_NEAR(cover.red(), expected.red(), 2) << cover.name().toStdString();
            EXPECT_NEAR(cover.green(), expected.green(), 2) << cover.name().toStdString();
            EXPECT_NEAR(cover.blue(), expected.blue(), 2) << cover.name().toStdString();

            // The message reads on it: its pixel that differs most from the cover.
            const QLabel* text = (frame.*shown.text)();
            const QRect area(text->mapTo(&frame, QPoint(0, 0)), text->size());
            // The search starts at 1, the ratio of a colour with itself. Taking the maximum over
            // every pixel of the label's rectangle gives the strongest text pixel against the
            // cover.
            double best = 1;
            for (int x = area.left(); x <= area.right(); ++x) {
                for (int y = area.top(); y <= area.bottom(); ++y) {
                    best = std::max(best, contrastRatio(image.pixelColor(x, y), cover));
                }
            }
            // 4.5 is the usual minimum contrast for normal-size text.
            EXPECT_GE(best, 4.5);
        }
    }
    // ThemeSwitch is one shared instance, so the appearance is reset to keep it from carrying into
    // other tests.
    ThemeSwitch::instance().setAppearance(Appearance::light);
}

TEST(TitleBar, PinTogglesTheWindowLevelAndWithoutHelpIdThereIsNoHelpButton) {
    QWidget window;
    // The window is the parent, so the bar is deleted with it. std::nullopt as the help id means
    // no help button is made.
    auto* bar = new TitleBar("Title", nullptr, nullptr, Qt::AlignLeft, std::nullopt, {}, &window);
    window.show();
    EXPECT_EQ(bar->helpButton(), nullptr);
    QTest::mouseClick(bar->pinButton(), Qt::LeftButton);
    EXPECT_TRUE(bar->isPinned());
    // Pinning sets the stay-on-top hint on the enclosing window, not on the bar, and a second
    // click clears it again.
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    QTest::mouseClick(bar->pinButton(), Qt::LeftButton);
    EXPECT_FALSE(bar->isPinned());
    EXPECT_FALSE(window.windowFlags() & Qt::WindowStaysOnTopHint);
}

using SettingsPage = ShellFixture;

TEST_F(SettingsPage, PickersWriteThroughToTheRootModelAndFollowIt) {
    auto& model = makeDelegate().rootViewModel();
    SettingsView page(model);
    page.show();

    // QComboBox::activated fires only on user interaction, so after setting the index the test
    // emits it by hand to act as a user choice. Index 2 stores "dark".
    page.themePicker()->setCurrentIndex(2);
    emit page.themePicker()->activated(2);
    EXPECT_EQ(model.selectThemeIndex(), 2);
    EXPECT_EQ(platform.settings.string("applicationThemeKind"), "dark");

    // Each host radio index maps to a stored string. A click must update both the model's index
    // and the saved setting.
    for (const auto& [index, stored] :
         std::vector<std::pair<int, std::string>>{{2, "keynote"}, {1, "powerPoint"}, {0, "none"}}) {
        SCOPED_TRACE(stored);
        QTest::mouseClick(page.hostPicker()->button(index), Qt::LeftButton);
        EXPECT_EQ(model.selectApplicationKindIndex(), index);
        EXPECT_EQ(platform.settings.string("applicationKind"), stored);
    }

    // This is the opposite direction: changing the model moves both pickers without any input on
    // the page.
    model.setSelectThemeIndex(1);
    model.setKeynoteSelected(true);
    EXPECT_EQ(page.themePicker()->currentIndex(), 1);
    EXPECT_TRUE(page.hostPicker()->button(2)->isChecked());

    // The host radios answer the keyboard: an arrow moves to the next one and chooses it.
    QApplication::setActiveWindow(&page);
    page.hostPicker()->button(0)->click();
    page.hostPicker()->button(0)->setFocus();
    QTest::keyClick(page.hostPicker()->button(0), Qt::Key_Down);
    EXPECT_TRUE(page.hostPicker()->button(1)->isChecked());
    EXPECT_FALSE(page.hostPicker()->button(0)->isChecked());
    EXPECT_EQ(platform.settings.string("applicationKind"), "powerPoint");
}

TEST_F(SettingsPage, TheChosenHostStandsOutAndTheMarginsAreEven) {
    auto& model = makeDelegate().rootViewModel();
    for (const auto appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
        ThemeSwitch::instance().setAppearance(appearance);
        // A new page is built for each appearance, after the switch, so it starts in that
        // appearance.
        SettingsView page(model);
        page.show();
        model.setKeynoteSelected(true);
        auto* chosen = page.hostPicker()->button(2);
        // The image is filled with the settings background before the button is rendered onto it,
        // so any transparent part shows the page colour the ring is judged against.
        QImage image(chosen->size(), QImage::Format_ARGB32);
        const QColor window = palette::SettingBackgroundColor.resolve(appearance);
        image.fill(window);
        chosen->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // The indicator's filled ring, beside its white dot, against the page.
        const QColor ring = image.pixelColor(4 + 2, chosen->height() / 2);
        // 3.0 is the usual minimum contrast for a non-text indicator.
        EXPECT_GE(contrastRatio(ring, window), 3.0);

        // Even margins: the dividers reach as near the left edge as the right.
        const auto dividers = page.findChildren<QFrame*>();
        ASSERT_FALSE(dividers.empty());
        for (const QFrame* line : dividers) {
            if (line->frameShape() != QFrame::HLine)
                continue;
            const QRect at(line->mapTo(&page, QPoint(0, 0)), line->size());
            // The left gap is at.left(), and the right gap is the distance from the divider's last
            // pixel to the page's last column (width - 1).
            EXPECT_EQ(at.left(), page.width() - 1 - at.right());
        }
    }
    ThemeSwitch::instance().setAppearance(Appearance::light);
}

TEST_F(SettingsPage, ShowLogOpensTheLogFileOnlyWhenItExists) {
    auto& model = makeDelegate().rootViewModel();
    SettingsView page(model);
    // With no log file present, the click records nothing in the workspace. Once the platform's
    // file list holds the path, a click opens exactly that one file.
    page.showLogButton()->click();
    EXPECT_TRUE(platform.workspace.files().empty());
    platform.files.add(logFile().string());
    page.showLogButton()->click();
    EXPECT_EQ(platform.workspace.files(), std::vector<std::string>{logFile().string()});
}

}  // namespace
}  // namespace orvane::test

namespace orvane::test {
namespace {

// Counts refresh() calls, so the tests can see when opening a tool refreshes its model.
class RefreshCounter : public BaseToolViewModel {
public:
    using BaseToolViewModel::BaseToolViewModel;
    void refresh() override { ++refreshes; }
    int refreshes = 0;
};

// Used as the root builder for every tool kind. It makes a bare root and enters a RefreshCounter,
// built with that root, into the tool registry, where counted() can find it by the kind's raw
// value.
QWidget* countingRoot(AppDelegate&, ToolKind kind) {
    auto* root = new QWidget();
    toolRegistry().enter(*new RefreshCounter(kind, root));
    return root;
}

RefreshCounter* counted(ToolKind kind) {
    // This is null when nothing is registered for the kind or the registered model is not a
    // RefreshCounter.
    return dynamic_cast<RefreshCounter*>(toolRegistry().find(rawValue(kind)));
}

// Builds a title bar command with a fixed icon. As the command-button test shows, a null callback
// makes the button run "console.log()" on the page.
BrowserWindowCommandConfig command(std::string id, BrowserWindowCommandPosition position,
                                   std::optional<std::string> callback) {
    BrowserWindowCommandConfig config;
    config.id = std::move(id);
    config.position = position;
    config.callback = std::move(callback);
    config.icon = "M0 0 L16 0 L16 16 Z";
    return config;
}

using HomeViews = ShellFixture;

TEST_F(HomeViews, LoadingLayerCoversTheLibraryWhileInitialing) {
    auto& model = makeDelegate().rootViewModel();
    HomeView home(model);
    home.resize(420, 680);
    // A newly made delegate's model starts out initialising, so the cover is up before any page is
    // shown.
    ASSERT_TRUE(model.isInitialing());
    EXPECT_TRUE(home.loadingLayer()->isVisibleTo(&home));
    // (210, 20) is mid-width, inside the top 40-pixel band where the title bar sits once the
    // library shows.
    const QPoint middle(210, 20);
    QWidget* top = home.childAt(middle);
    EXPECT_TRUE(top == home.loadingLayer() || home.loadingLayer()->isAncestorOf(top));

    model.setIsInitialing(false);
    EXPECT_FALSE(home.loadingLayer()->isVisibleTo(&home));
    EXPECT_TRUE(home.isShowingLibrary());
    top = home.childAt(middle);
    EXPECT_TRUE(top == home.titleBar() || home.titleBar()->isAncestorOf(top));

    model.setIsInitialing(true);
    EXPECT_TRUE(home.loadingLayer()->isVisibleTo(&home));

    // The spinner follows the busy flag at its corner.
    EXPECT_FALSE(home.spinner()->isVisibleTo(&home));
    model.setIsBusy(true);
    EXPECT_TRUE(home.spinner()->isVisibleTo(&home));
    // The spinner sits at (60, 12) with a size of 16 by 16.
    EXPECT_EQ(home.spinner()->pos(), QPoint(60, 12));
    EXPECT_EQ(home.spinner()->size(), QSize(16, 16));
    EXPECT_TRUE(home.spinner()->isRunning());
}

TEST_F(HomeViews, TitleBarIconsKeepTheirContrastOverAWhitePageInBothAppearances) {
    auto& model = makeDelegate().rootViewModel();
    for (const auto appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
        ThemeSwitch::instance().setAppearance(appearance);
        // A white page under the bar, whatever the appearance.
        QWidget page;
        page.setAutoFillBackground(true);
        QPalette white = page.palette();
        white.setColor(QPalette::Window, Qt::white);
        page.setPalette(white);
        page.resize(420, 40);
        // Only the bar is placed over the white page, so each icon is judged against white
        // whatever the appearance's own window colour.
        auto* bar = new LibraryTitlebarView(model, {}, &page);
        bar->setGeometry(0, 0, 420, 40);
        page.show();
        QImage image(page.size(), QImage::Format_ARGB32);
        page.render(&image);

        const std::vector<QWidget*> buttons{bar->toolsToggle(), bar->reloadButton(),
                                            bar->helpButton(), bar->titleBar()->pinButton(),
                                            bar->primaryMenuButton()};
        for (QWidget* button : buttons) {
            const QRect area(button->mapTo(&page, QPoint(0, 0)), button->size());
            // What lies under the icon: the ground just outside the button.
            const QColor ground = image.pixelColor(area.left() - 2, area.center().y());
            // The icon: its pixel that differs most from that ground.
            double best = 1;
            for (int x = area.left(); x <= area.right(); ++x) {
                for (int y = area.top(); y <= area.bottom(); ++y) {
                    best = std::max(best, contrastRatio(image.pixelColor(x, y), ground));
                }
            }
            // The class name tells which button failed.
            EXPECT_GE(best, 3.0) << button->metaObject()->className();
        }
    }
    ThemeSwitch::instance().setAppearance(Appearance::light);
}

TEST_F(HomeViews, TitleBarKeepsClearOfThePagesScrollBar) {
    auto& model = makeDelegate().rootViewModel();
    HomeView home(model);
    home.resize(420, 680);
    home.show();
    // The web engine's scroll bar is 15 wide at the edge; 4 more keep the buttons off it.
    EXPECT_EQ(home.titleBar()->geometry(), QRect(0, 0, 420 - 19, 40));
    const QWidget* last = home.titleBar()->primaryMenuButton();
    // The last button's right edge, mapped into home coordinates, must not pass x = 401, which is
    // 420 less 19.
    EXPECT_LE(last->mapTo(&home, QPoint(last->width(), 0)).x(), 420 - 19);
}

TEST_F(HomeViews, ManyCommandChanges_RebuildTheMainTitleBarOncePerPass) {
    auto& model = makeDelegate().rootViewModel();
    LibraryTitlebarView bar(model);
    // Delivering posted events lets the initial build run before the spies attach, so the counts
    // below cover only the changes.
    QCoreApplication::sendPostedEvents();
    const auto rows = bar.findChildren<PageCommandRow*>();
    // The bar holds two command rows, one for left commands and one for right.
    ASSERT_EQ(rows.size(), 2);
    std::vector<std::unique_ptr<QSignalSpy>> rebuilds;
    for (auto* row : rows) {
        rebuilds.push_back(std::make_unique<QSignalSpy>(row, &PageCommandRow::rebuilt));
    }
    // Thousands of changes between two passes of the event loop, each within the bar's limit.
    for (int i = 0; i < 3000; ++i) {
        // Odd i go left and even i go right, and the ids cycle c0 to c5. So the right side gets
        // c0, c2 and c4 and the left gets c1, c3 and c5, re-added many times.
        const auto position =
            i % 2 ? BrowserWindowCommandPosition::left : BrowserWindowCommandPosition::right;
        ASSERT_TRUE(model.addCommand(command("c" + std::to_string(i % 6), position, "run")));
    }
    // One pass of posted events yields exactly one rebuilt signal per row for 3000 changes, so
    // rebuilds are coalesced, not run per change.
    QCoreApplication::sendPostedEvents();
    for (const auto& spy : rebuilds) {
        EXPECT_EQ(spy->count(), 1);
    }
    // Re-adding an existing id replaces it instead of adding a button, so each side ends with its
    // three distinct ids.
    EXPECT_EQ(bar.leftButtons().size(), 3U);
    EXPECT_EQ(bar.rightButtons().size(), 3U);
    // A second pass with changes rebuilds again, once.
    model.removeCommandsNamed(std::nullopt);
    model.removeCommandsNamed(std::nullopt);
    QCoreApplication::sendPostedEvents();
    for (const auto& spy : rebuilds) {
        EXPECT_EQ(spy->count(), 2);
    }
    EXPECT_TRUE(bar.leftButtons().empty());
}

TEST_F(HomeViews, CommandButtonsFollowTheRegisteredOrderAndCallThePageFunction) {
    auto& model = makeDelegate().rootViewModel();
    LibraryTitlebarView bar(model);
    EXPECT_TRUE(bar.leftButtons().empty());
    EXPECT_TRUE(bar.rightButtons().empty());

    model.addCommand(command("a", BrowserWindowCommandPosition::left, "first"));
    model.addCommand(command("b", BrowserWindowCommandPosition::right, "second"));
    model.addCommand(command("c", BrowserWindowCommandPosition::left, std::nullopt));
    model.addCommand(command("d", BrowserWindowCommandPosition::left, "fourth"));
    // The button lists change at once on addCommand. Their visibility is checked only after posted
    // events have run.
    ASSERT_EQ(bar.leftButtons().size(), 3U);
    ASSERT_EQ(bar.rightButtons().size(), 1U);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(bar.leftButtons()[0]->isVisibleTo(&bar));

    for (auto* button : bar.leftButtons())
        QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(bar.rightButtons()[0], Qt::LeftButton);
    drainAll();
    // Scripts are recorded in click order: the left buttons a, c and d, then the right button b.
    // The null callback on c ran "console.log()".
    EXPECT_EQ(library->scripts, (QStringList{"first()", "console.log()", "fourth()", "second()"}));

    // A new list rebuilds the row in its order: "a" moves to the end.
    model.addCommand(command("a", BrowserWindowCommandPosition::left, "again"));
    ASSERT_EQ(bar.leftButtons().size(), 3U);
    library->scripts.clear();
    QTest::mouseClick(bar.leftButtons()[2], Qt::LeftButton);
    drainAll();
    EXPECT_EQ(library->scripts, QStringList{"again()"});

    // Reload reloads the page shown; hidden title hides the whole bar.
    QTest::mouseClick(bar.reloadButton(), Qt::LeftButton);
    EXPECT_EQ(library->reloads, 1);
    bar.show();
    // The bar is shown first, so the false result comes from the hidden-title flag and not from
    // never having been shown.
    model.setHiddenTitle(true);
    EXPECT_FALSE(bar.isVisible());
}

TEST_F(HomeViews, HelpAsksForTheDocumentOfTheCurrentPage) {
    auto& model = makeDelegate().rootViewModel();
    LibraryTitlebarView bar(model);
    library->setUrl(QUrl("https://service.test/library/templates?x=1"));
    QTest::mouseClick(bar.helpButton(), Qt::LeftButton);
    // Collects only the recorded requests whose path ends in "/document", leaving out any other
    // traffic the delegate makes.
    const auto documentRequests = [&] {
        std::vector<RecordedRequest> found;
        for (const auto& request : standIn.requests()) {
            if (request.path.ends_with("/document"))
                found.push_back(request);
        }
        return found;
    };
    // Waits up to 20 seconds for the request to be recorded; drainAll then lets any second request
    // arrive before the count.
    ASSERT_TRUE(waitFor([&] { return !documentRequests().empty(); }));
    drainAll();
    const auto requests = documentRequests();
    ASSERT_EQ(requests.size(), 1U);
    // The id sent is the page URL's path alone, without host or query, with en-US and the platform
    // name as source.
    EXPECT_EQ(requests[0].rawQuery, "id=/library/templates&lang=en-US&source=" + platformName());
}

TEST_F(HomeViews, ToolsMenuOpensNothingWhenNotReadyElseOpensAndRefreshes) {
    auto& app = makeDelegate();
    // Every tool kind gets the counting builder, so any tool that opens registers a
    // RefreshCounter.
    for (const auto kind : allCases<ToolKind>())
        app.setToolRootBuilder(kind, countingRoot);
    ToolsMenuView menu;
    app.rootViewModel().setIsSidebarToolSelected(true);

    // No host chosen: the check tells the user and nothing opens.
    app.rootViewModel().setNoneSelected(true);
    // With no host selected, triggering the entry raises one alert, opens no window and leaves the
    // sidebar flag set.
    menu.entry(ToolKind::exportImages)->trigger();
    EXPECT_EQ(app.window("ExportImagesViewModel"), nullptr);
    EXPECT_EQ(platform.dialogs.alerts().size(), 1U);
    EXPECT_TRUE(app.rootViewModel().isSidebarToolSelected());

    // The design tools need PowerPoint even with Keynote chosen.
    platform.installKeynote();
    app.rootViewModel().setKeynoteSelected(true);
    menu.entry(ToolKind::designTools)->trigger();
    // Having a host installed and selected is not enough here: the design tools still open no
    // window.
    EXPECT_EQ(app.window("DesignToolsViewModel"), nullptr);

    menu.entry(ToolKind::joinImages)->trigger();
    auto* window = app.window("JoinImagesViewModel");
    ASSERT_NE(window, nullptr);
    // A successful open clears the sidebar flag and refreshes the tool's model once.
    EXPECT_FALSE(app.rootViewModel().isSidebarToolSelected());
    ASSERT_NE(counted(ToolKind::joinImages), nullptr);
    EXPECT_EQ(counted(ToolKind::joinImages)->refreshes, 1);
    window->close();
    menu.entry(ToolKind::joinImages)->trigger();
    // Reopening after a close returns the same window and refreshes its model again, so the count
    // is 2.
    EXPECT_EQ(app.window("JoinImagesViewModel"), window);
    EXPECT_EQ(counted(ToolKind::joinImages)->refreshes, 2);
}

TEST_F(HomeViews, ToolsMenu_ListsTheToolsWithIconsAndAnswersTheKeyboard) {
    auto& app = makeDelegate();
    for (const auto kind : allCases<ToolKind>())
        app.setToolRootBuilder(kind, countingRoot);
    platform.installKeynote();
    app.rootViewModel().setKeynoteSelected(true);
    LibraryTitlebarView bar(app.rootViewModel());
    bar.show();
    auto* menu = bar.toolsMenu();
    const auto entries = menu->actions();
    // Four entries, one per tool, in the order of the names below, each with an icon.
    ASSERT_EQ(entries.size(), 4);
    const std::vector<std::string> names{"Design Tools", "Export Slides as Images",
                                         "Export an Image Presentation",
                                         "Join Slides into One Image"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(entries[i]->text().toStdString(), names[std::size_t(i)]);
        EXPECT_FALSE(entries[i]->icon().isNull()) << names[std::size_t(i)];
    }

    // Its edge is drawn in the outline colour, which stands out from a white page and from the
    // window's colour in either appearance.
    for (const auto appearance : {Appearance::light, Appearance::dark}) {
        ThemeSwitch::instance().setAppearance(appearance);
        menu->resize(menu->sizeHint());
        QImage image(menu->size(), QImage::Format_ARGB32);
        menu->render(&image);
        // The pixel at x = 0 and mid-height lies on the menu's left edge, which must be exactly
        // the border colour.
        const QColor edge = image.pixelColor(0, menu->height() / 2);
        EXPECT_EQ(edge, palette::ControlBorderColor.resolve(appearance));
        EXPECT_GE(contrastRatio(edge, Qt::white), 3.0);
        EXPECT_GE(contrastRatio(edge, palette::BackgroundColor.resolve(appearance)), 3.0);
    }
    ThemeSwitch::instance().setAppearance(Appearance::light);

    // The toggle opens the menu; Escape closes it and turns the toggle off.
    QTest::mouseClick(bar.toolsToggle(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }));
    // Opening the menu through the toggle sets the sidebar flag, and Escape clears it along with
    // the toggle.
    EXPECT_TRUE(app.rootViewModel().isSidebarToolSelected());
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(bar.toolsToggle()->isChecked());
    EXPECT_FALSE(app.rootViewModel().isSidebarToolSelected());

    // Down to the third entry, up to the second, Return opens it.
    QTest::mouseClick(bar.toolsToggle(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }));
    for (const auto key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up})
        QTest::keyClick(menu, key);
    // entries[1] is "Export Slides as Images", whose window goes by the raw value
    // ExportImagesViewModel.
    EXPECT_EQ(menu->activeAction(), entries[1]);
    QTest::keyClick(menu, Qt::Key_Return);
    // Return opens that tool's window, then closes the menu and unchecks the toggle.
    EXPECT_NE(app.window("ExportImagesViewModel"), nullptr);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(bar.toolsToggle()->isChecked());
}

}  // namespace
}  // namespace orvane::test
