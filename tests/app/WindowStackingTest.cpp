// Keep on Top under a real window manager (openbox on the program's own Xvfb): with the library
// window pinned, whatever the application opens comes up above it and takes the keyboard, and
// alerts and the settings are transient for it. Read as the window manager sees it: its stacking
// list, its active window and the X server's keyboard focus.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <QWindow>

#include "app/BrowserWindowFixture.h"
#include "app/HomeView.h"
#include "app/HomeViewModel.h"
#include "app/LibraryTitlebarView.h"
#include "app/ScrollWindow.h"
#include "app/TitleBar.h"
#include "app/ToolsMenuView.h"
#include "app/UrlRouting.h"
#include "app/WebBrowserView.h"
#include "host/ApplicationKind.h"
#include "imagetools/ImageTools.h"
#include "imagetools/ImageWatermarkSettingsView.h"
#include "imagetools/JoinImagesWatermarkKindsView.h"
#include "imagetools/WatermarkSettingKind.h"
#include "platform/Localization.h"
#include "platform/Services.h"
#include "platform/StandardPaths.h"
#include "support/VirtualDesktop.h"
#include "support/XClient.h"
#include "ui/ColorPanel.h"
#include "ui/OutlinedMenu.h"
#include "ui/QtDialogs.h"
#include "ui/StyledButton.h"
#include "ui/StyledToggle.h"
#include "ui/ThemeSwitch.h"
#include "webbridge/BridgePage.h"
#include "webbridge/BrowserViewModel.h"
#include "webbridge/DragWebView.h"

namespace orvane::test {
namespace {

// What the window manager and the X server say about the windows.
class WindowManagerView : public XClient {
public:
    // The managed windows, bottom first.
    std::vector<xcb_window_t> stacking() { return windows(m_root, "_NET_CLIENT_LIST_STACKING"); }
    xcb_window_t transientFor(xcb_window_t window) {
        return first(windows(window, "WM_TRANSIENT_FOR"));
    }
    bool keptAbove(xcb_window_t window) {
        const auto states = atoms(window, "_NET_WM_STATE");
        return std::find(states.begin(), states.end(), atom("_NET_WM_STATE_ABOVE")) != states.end();
    }
    bool demandsAttention(xcb_window_t window) {
        const auto states = atoms(window, "_NET_WM_STATE");
        return std::find(states.begin(), states.end(), atom("_NET_WM_STATE_DEMANDS_ATTENTION")) !=
               states.end();
    }
    bool managed(xcb_window_t window) {
        const auto order = stacking();
        return std::find(order.begin(), order.end(), window) != order.end();
    }
    // The time of the user's action that the window came up by, where it says one: on the window
    // that its _NET_WM_USER_TIME_WINDOW names, else on itself.
    std::vector<uint32_t> userTime(xcb_window_t window) {
        const xcb_window_t holder = first(windows(window, "_NET_WM_USER_TIME_WINDOW"));
        return values(holder != XCB_NONE ? holder : window, "_NET_WM_USER_TIME", XCB_ATOM_CARDINAL);
    }
    // Whether `upper` lies above `lower` in the stacking order (both managed).
    bool above(xcb_window_t upper, xcb_window_t lower) {
        const auto order = stacking();
        const auto up = std::find(order.begin(), order.end(), upper);
        const auto low = std::find(order.begin(), order.end(), lower);
        return up != order.end() && low != order.end() && up > low;
    }
};

// The X window on screen: the platform window makes a new one when a window shown again changed
// its level meanwhile, which the widget's own id does not follow.
xcb_window_t idOf(const QWidget& window) {
    return window.windowHandle() ? static_cast<xcb_window_t>(window.windowHandle()->winId())
                                 : xcb_window_t{XCB_NONE};
}

class PinnedLibrary;

struct Opening {
    const char* name;
    // Opens the window while the pinned library is the active window, and returns it.
    std::function<QWidget*(PinnedLibrary&)> open;
    // Whether the window is a dialog of the library: transient for it.
    bool transientForTheLibrary;
};

void PrintTo(const Opening& opening, std::ostream* out) {
    *out << opening.name;
}

// Browser windows on the test's own desktop; a test that left an alert up has it closed.
class DesktopBrowserWindows : public BrowserWindowFixture {
protected:
    void SetUp() override {
        if (!desktopUnavailable().empty()) {
            GTEST_SKIP() << desktopUnavailable();
        }
    }
    void TearDown() override {
        // Closed while the dialogs that show it still exist.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
        }
        // The process's one colour panel outlives the test; left up and floating, the next
        // test's windows would come up floating along with it.
        ColorPanel::shared().cp().close();
    }
};

class PinnedLibrary : public DesktopBrowserWindows, public ::testing::WithParamInterface<Opening> {
protected:
public:
    using BrowserWindowFixture::openBrowser;
    using ShellFixture::delegate;
    using ShellFixture::native;

    // Launches the application, pins the library and waits until the window manager keeps it
    // above the other windows and it has the keyboard.
    ScrollWindow& pinLibrary() {
        auto& app = start();
        app.applicationDidFinishLaunching();
        app.finishInitialing();
        ScrollWindow& library = *app.mainWindow();
        EXPECT_TRUE(waitFor([&] {
            return desktop.activeWindow() == idOf(library) &&
                   QApplication::activeWindow() == &library;
        }));
        auto* home = qobject_cast<HomeView*>(library.content());
        EXPECT_NE(home, nullptr);
        QTest::mouseClick(home->titleBar()->titleBar()->pinButton(), Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return desktop.keptAbove(idOf(library)); }));
        return library;
    }

    WindowManagerView desktop;
    QtDialogs dialogs;
    // A page of the application whose developer tools a test opens.
    std::unique_ptr<BridgePage> inspected;
};

TEST_P(PinnedLibrary, WhatOpensComesUpAboveItAndTakesTheKeyboard) {
    ScrollWindow& library = pinLibrary();
    QWidget* opened = GetParam().open(*this);
    ASSERT_NE(opened, nullptr);
    const xcb_window_t id = idOf(*opened);
    // Qt hears of the focus from the server after the server has moved it.
    const bool settled = waitFor([&] {
        return desktop.above(id, idOf(library)) && desktop.activeWindow() == id &&
               desktop.keyboardFocus() == id &&
               QGuiApplication::focusWindow() == opened->windowHandle();
    });
    EXPECT_TRUE(settled);
    EXPECT_TRUE(desktop.above(id, idOf(library)));
    EXPECT_EQ(desktop.activeWindow(), id);
    EXPECT_EQ(desktop.keyboardFocus(), id);
    EXPECT_EQ(QGuiApplication::focusWindow(), opened->windowHandle());
    if (GetParam().transientForTheLibrary) {
        EXPECT_EQ(desktop.transientFor(id), idOf(library));
    }
}

// The alert that a failed open shows after Help: over the library, in its middle.
QWidget* failedOpenAlert(PinnedLibrary& test) {
    test.dialogs.showAlert("The address could not be opened",
                           "No program on this system opened it. To open it yourself, copy the "
                           "address: https://service.test/help?id=/library");
    return QApplication::activeModalWidget();
}

INSTANTIATE_TEST_SUITE_P(
    Windows, PinnedLibrary,
    ::testing::Values(Opening{"SettingsByItsShortcut",
                              [](PinnedLibrary& test) -> QWidget* {
                                  QTest::keyClick(test.delegate->mainWindow(), Qt::Key_Comma,
                                                  Qt::ControlModifier);
                                  return test.delegate->window("preferences");
                              },
                              true},
                      Opening{"AToolWindow",
                              [](PinnedLibrary& test) -> QWidget* {
                                  return test.delegate->openWindow("JoinImagesViewModel", [&test] {
                                      return test.delegate->buildToolRoot(ToolKind::joinImages);
                                  });
                              },
                              false},
                      Opening{"AnAlert", failedOpenAlert, true},
                      Opening{"TheDeveloperTools",
                              [](PinnedLibrary& test) -> QWidget* {
                                  test.inspected = std::make_unique<BridgePage>(
                                      test.native, BridgePage::Options{.developerTools = true});
                                  // What its "Inspect" entry does.
                                  test.inspected->openDeveloperTools();
                                  return test.inspected->developerToolsWindow();
                              },
                              false},
                      Opening{"TheColourPanel",
                              [](PinnedLibrary&) -> QWidget* {
                                  ColorPanel::shared().open();
                                  return &ColorPanel::shared().cp();
                              },
                              false},
                      Opening{"ABrowserWindow",
                              [](PinnedLibrary& test) -> QWidget* {
                                  return test.openBrowser("user", "https://service.test/account");
                              },
                              false}),
    [](const ::testing::TestParamInfo<Opening>& info) { return std::string(info.param.name); });

TEST_F(PinnedLibrary, AnAlertIsCentredOnTheLibrary) {
    ScrollWindow& library = pinLibrary();
    QWidget* alert = failedOpenAlert(*this);
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(waitFor([&] { return desktop.above(idOf(*alert), idOf(library)); }));
    // The library's frame has the window manager's title bar, the alert's its own. Qt hears of
    // where the window manager put the alert some time after it came up: waited for.
    QPoint offset;
    waitFor([&] {
        offset = alert->frameGeometry().center() - library.frameGeometry().center();
        return std::abs(offset.x()) <= 2 && std::abs(offset.y()) <= 40;
    });
    EXPECT_LE(std::abs(offset.x()), 2);
    EXPECT_LE(std::abs(offset.y()), 40);
}

TEST_F(PinnedLibrary, UnpinnedTheWindowsThatCameUpAboveItFloatNoLonger) {
    ScrollWindow& library = pinLibrary();
    ScrollWindow* tool = delegate->openWindow("ExportImagesViewModel", [this] {
        return delegate->buildToolRoot(ToolKind::exportImages);
    });
    ASSERT_TRUE(waitFor([&] { return desktop.keptAbove(idOf(*tool)); }));
    auto* home = qobject_cast<HomeView*>(library.content());
    ASSERT_NE(home, nullptr);
    home->titleBar()->titleBar()->togglePin();
    EXPECT_TRUE(waitFor(
        [&] { return !desktop.keptAbove(idOf(library)) && !desktop.keptAbove(idOf(*tool)); }));
}

// A browser window that comes up above the pinned library floats along: its pin says so, and a
// click on it puts the window back among the others, the library still above them.
TEST_F(PinnedLibrary, AWindowThatFloatsAlongShowsItsPinOn_AClickPutsItBack) {
    ScrollWindow& library = pinLibrary();
    ScrollWindow* browser = openBrowser("user", "https://service.test/account");
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(waitFor([&] { return desktop.keptAbove(idOf(*browser)); }));
    auto* view = qobject_cast<WebBrowserView*>(browser->content());
    ASSERT_NE(view, nullptr);
    TitleBar& bar = *view->titleBar();
    EXPECT_TRUE(bar.isPinned());

    QTest::mouseClick(bar.pinButton(), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return !desktop.keptAbove(idOf(*browser)); }));
    EXPECT_FALSE(bar.isPinned());
    EXPECT_TRUE(desktop.keptAbove(idOf(library)));
    QTest::mouseClick(bar.pinButton(), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return desktop.keptAbove(idOf(*browser)); }));
    EXPECT_TRUE(bar.isPinned());
}

// ---- Dialogs that a page's request raises ----

// An alert that a page's request raises is transient for that page's window, whichever of the
// application's windows is active when it comes up.
class PageDialogs : public DesktopBrowserWindows {
protected:
    void TearDown() override {
        DesktopBrowserWindows::TearDown();
        drainAll();
    }

    // Makes the window the active one, as the window manager and Qt see it.
    bool activate(QWidget& window) {
        window.activateWindow();
        window.raise();
        return waitFor([&] {
            return desktop.activeWindow() == idOf(window) &&
                   QApplication::activeWindow() == &window;
        });
    }
    // The alert box once it is up and the window manager manages it.
    QWidget* alertUp() {
        QWidget* box = nullptr;
        waitFor([&] {
            box = QApplication::activeModalWidget();
            if (box == nullptr || idOf(*box) == XCB_NONE) {
                return false;
            }
            const auto order = desktop.stacking();
            return std::find(order.begin(), order.end(), idOf(*box)) != order.end();
        });
        return box;
    }

    WindowManagerView desktop;
    QtDialogs dialogs;
    platform::ScopedServices realDialogs{{.dialogs = &dialogs}};
};

TEST_F(PageDialogs, AnAlertIsTransientForTheWindowOfThePageThatAsked) {
    auto& app = start();
    app.applicationDidFinishLaunching();
    app.finishInitialing();
    ScrollWindow* libraryWindow = app.mainWindow();
    ASSERT_NE(libraryWindow, nullptr);
    ScrollWindow* browser = openBrowser("user", "https://service.test/account");
    ASSERT_NE(browser, nullptr);
    ASSERT_NE(pages["user"], nullptr);
    native.trustedOrigins().trust(pages["user"]->url());
    // PowerPoint chosen but not installed: the check asks.
    const json::Json check{{"method", "application.checkChoicedApplicationKind"},
                           {"callback", "cb"}};
    struct Case {
        const char* name;
        FakeJsPage* asking;
        QWidget* askingWindow;
        QWidget* active;
    };
    const std::vector<Case> cases{
        {"the library's page while the browser window is active", library, libraryWindow, browser},
        {"the browser window's page while the library is active", pages["user"], browser,
         libraryWindow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(activate(*c.active));
        c.asking->post(check);
        QWidget* box = alertUp();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(waitFor([&] { return desktop.transientFor(idOf(*box)) != XCB_NONE; }));
        EXPECT_EQ(desktop.transientFor(idOf(*box)), idOf(*c.askingWindow));
        box->close();
        drainAll();
        ASSERT_TRUE(waitFor([] { return QApplication::activeModalWidget() == nullptr; }));
    }
}

// The save panel of a library insert without a host belongs to the library, also while a browser
// window is the active one. The panel runs its own loop: it is read, and cancelled, from inside.
TEST_F(PageDialogs, TheSavePanelOfALibraryInsertIsTransientForTheLibrary) {
    platform.settings.setString("Orvane.NoMoreReminder.None", "false");
    std::filesystem::create_directories(platform::downloadsDirectory());
    standIn.serveFile("/files/Deck.pptx", FileReply{"the deck"});
    auto& app = start();
    app.applicationDidFinishLaunching();
    app.finishInitialing();
    // No host chosen.
    const auto previous = currentApplicationKind();
    app.rootViewModel().setNoneSelected(true);
    ASSERT_EQ(currentApplicationKind(), ApplicationKind::none);
    ScrollWindow* libraryWindow = app.mainWindow();
    ASSERT_NE(libraryWindow, nullptr);
    ScrollWindow* browser = openBrowser("user", "https://service.test/account");
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(activate(*browser));

    // Read once the window manager manages the panel; a bounded number of looks.
    std::optional<xcb_window_t> owner;
    int looks = 0;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        const bool managed = panel != nullptr && idOf(*panel) != XCB_NONE &&
                             desktop.transientFor(idOf(*panel)) != XCB_NONE;
        if (managed || ++looks > 400) {
            look.stop();
            if (panel != nullptr) {
                owner = desktop.transientFor(idOf(*panel));
                panel->reject();
            }
        }
    });
    look.start(50);
    post("libraries.addPresentation",
         {{"id", "t1"}, {"url", standIn.origin() + "/files/Deck.pptx"}});
    EXPECT_TRUE(waitFor([&] { return owner.has_value(); }));
    look.stop();
    ASSERT_TRUE(owner.has_value());
    EXPECT_EQ(*owner, idOf(*libraryWindow));
    setCurrentApplicationKind(previous);
}

// ---- The application's keys in windows that are not the application's own ----

constexpr xcb_keysym_t kControlL = 0xffe3;
constexpr xcb_keysym_t kComma = 0x002c;
constexpr xcb_keysym_t kQ = 0x0071;
constexpr xcb_keysym_t kW = 0x0077;
constexpr xcb_keysym_t kEscape = 0xff1b;
constexpr xcb_keysym_t kSpace = 0x0020;
constexpr xcb_keysym_t kDown = 0xff54;
constexpr xcb_keysym_t kReturn = 0xff0d;
constexpr xcb_keysym_t kF10 = 0xffc7;

// What the user types, one key after another, each once the windows are as it needs them.
struct Keystroke {
    // What is waited for before the key is typed.
    const char* awaits;
    std::function<bool()> ready;
    // 0 for a key typed alone.
    xcb_keysym_t modifier;
    xcb_keysym_t key;
};

// The colour field over all of a page.
const char* const kColourPage =
    "<!doctype html><title>Colour</title><body style=\"margin:0\"><input id=\"colour\" "
    "type=\"color\" style=\"width:100vw;height:100vh;border:0;padding:0\"></body>";

// Notes when a window is made Qt's active one.
class ActivationSeen : public QObject {
public:
    explicit ActivationSeen(QWidget& window) : m_window(window) { window.installEventFilter(this); }
    ~ActivationSeen() override { m_window.removeEventFilter(this); }
    ActivationSeen(const ActivationSeen&) = delete;
    ActivationSeen& operator=(const ActivationSeen&) = delete;

    bool seen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        seen = seen || (watched == &m_window && event->type() == QEvent::WindowActivate);
        return false;
    }

private:
    QWidget& m_window;
};

// The application on the test's own desktop; the user types on the keyboard and clicks with the
// mouse, through the X server, as the window manager lets them.
class DesktopKeys : public ShellFixture {
public:
    using ShellFixture::delegate;
    using ShellFixture::native;
    using ShellFixture::standIn;

    void SetUp() override {
        if (!desktopUnavailable().empty()) {
            GTEST_SKIP() << desktopUnavailable();
        }
    }
    void TearDown() override {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
        }
    }

    // Launches the application whose library page, and a browser window's page, is a colour
    // field over all of it, and waits until the library is the active window.
    void launchOverColourPages() {
        standIn.setReply("/library", Reply::html(kColourPage));
        standIn.setReply("/colour", Reply::html(kColourPage));
        auto& app = makeDelegateWithPages();
        app.applicationDidFinishLaunching();
        ASSERT_TRUE(waitFor([&] {
            return !app.rootViewModel().isInitialing() &&
                   desktop.activeWindow() == idOf(*app.mainWindow());
        }));
    }

    // A click in the page of a window (the library, "libraries", or a browser window): its colour
    // field asks for the colour dialog. `then` runs once the dialog is up.
    void openPageColourDialog(const std::string& key, std::function<void()> then = {}) {
        if (key != "libraries") {
            navigate(standIn.origin() + "/colour", key);
        }
        // Clicked again until the dialog is up: the page may not be drawn at the first click. Not
        // once the dialog was seen, which the keys may have closed since.
        m_clickColour = std::make_unique<QTimer>();
        QObject::connect(m_clickColour.get(), &QTimer::timeout, [this, key, then] {
            if (m_colourDialogSeen || pageColourDialog() != nullptr) {
                m_clickColour->stop();
                if (then) {
                    then();
                }
                return;
            }
            const bool inLibrary = key == "libraries";
            BrowserViewModel* model =
                inLibrary ? delegate->rootViewModel().browserManager() : native.webBrowser(key);
            QWidget* view = model ? model->webView() : nullptr;
            QWidget* window = inLibrary ? delegate->mainWindow() : delegate->window(key);
            if (!view || !view->focusProxy() || !window || model->isLoading() ||
                desktop.activeWindow() != idOf(*window)) {
                return;
            }
            QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {},
                              view->focusProxy()->rect().center());
        });
        m_clickColour->start(300);
    }

    QWidget* pageColourDialog() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (qobject_cast<QColorDialog*>(window) && window->isVisible()) {
                m_colourDialogSeen = true;
                return window;
            }
        }
        return nullptr;
    }

    // Turns to the browser window of the key once its page is there, as a click on it would: to
    // the front with the keyboard, again until it has it. Then it is done (turned()).
    void turnTo(const std::string& key) {
        m_turnTo = std::make_unique<QTimer>();
        QObject::connect(m_turnTo.get(), &QTimer::timeout, [this, key] {
            ScrollWindow* window = delegate->window(key);
            BrowserViewModel* model = native.webBrowser(key);
            if (!window || !model || model->isLoading()) {
                return;
            }
            if (hasTheKeyboard(window)) {
                m_turnTo->stop();
                return;
            }
            window->raise();
            window->activateWindow();
        });
        m_turnTo->start(300);
    }
    bool turned() const { return m_turnTo && !m_turnTo->isActive(); }

    // A click of the mouse into the window where `avoid` does not cover it (a corner of its
    // inside), as the user turns to a window, once. clickedInto() tells once Qt has heard that the
    // window manager made the window the active one.
    void clickInto(QWidget& window, const QWidget* avoid = nullptr) {
        const auto inside = desktop.area(idOf(window));
        const auto covered = avoid ? desktop.area(idOf(*avoid)) : XClient::Area{};
        for (const auto& [x, y] :
             {std::pair{inside.x + 4, inside.y + inside.height - 5},
              std::pair{inside.x + inside.width - 5, inside.y + inside.height - 5},
              std::pair{inside.x + 4, inside.y + 4}}) {
            if (!covered.contains(x, y)) {
                m_activated = std::make_unique<ActivationSeen>(window);
                desktop.click(int16_t(x), int16_t(y));
                return;
            }
        }
        ADD_FAILURE() << "every corner of the window is covered";
    }
    bool clickedInto() const { return m_activated && m_activated->seen; }

    // Does what the user does next once the windows are ready for it, once.
    void once(std::function<bool()> ready, std::function<void()> act) {
        auto* timer = m_steps.emplace_back(std::make_unique<QTimer>()).get();
        QObject::connect(timer, &QTimer::timeout, [timer, ready, act] {
            if (ready()) {
                timer->stop();
                act();
            }
        });
        timer->start(50);
    }

    // Whether the window is up on top of the others, with the keyboard, as the window manager,
    // the X server and Qt see it.
    bool hasTheKeyboard(const QWidget* window) {
        if (!window || !window->isVisible() || !window->windowHandle()) {
            return false;
        }
        const xcb_window_t id = idOf(*window);
        const auto order = desktop.stacking();
        return desktop.activeWindow() == id && desktop.keyboardFocus() == id &&
               QGuiApplication::focusWindow() == window->windowHandle() && !order.empty() &&
               order.back() == id;
    }

    // The alert once it is up, managed by the window manager and transient for a window; null
    // when none came up.
    QMessageBox* managedAlert() {
        QMessageBox* alert = nullptr;
        const bool up = waitFor([&] {
            alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            return alert != nullptr && idOf(*alert) != XCB_NONE && desktop.managed(idOf(*alert)) &&
                   desktop.transientFor(idOf(*alert)) != XCB_NONE;
        });
        return up ? alert : nullptr;
    }

    // The alert comes over the tool, transient for it, with the keyboard, and the tool over the
    // library; once the key answers it, the tool is in front with the keyboard, above the library.
    void expectOverTheToolUntilAnswered(QMessageBox& alert, QWidget& tool, QWidget& library,
                                        xcb_keysym_t answer) {
        EXPECT_EQ(desktop.transientFor(idOf(alert)), idOf(tool));
        const auto overTheTool = [&] {
            return desktop.above(idOf(alert), idOf(tool)) &&
                   desktop.above(idOf(tool), idOf(library));
        };
        EXPECT_TRUE(waitFor([&] { return overTheTool() && hasTheKeyboard(&alert); }));
        EXPECT_TRUE(overTheTool());

        desktop.press(answer);
        EXPECT_TRUE(waitFor(
            [&] { return QApplication::activeModalWidget() == nullptr && hasTheKeyboard(&tool); }));
        EXPECT_TRUE(hasTheKeyboard(&tool));
        EXPECT_TRUE(desktop.above(idOf(tool), idOf(library)));
    }

    ScrollWindow* settings() { return delegate ? delegate->window("preferences") : nullptr; }
    // The settings up on top with the keyboard, no modal window left.
    bool settingsUp() {
        return hasTheKeyboard(settings()) && QApplication::activeModalWidget() == nullptr;
    }
    // The settings closed, a window with the keyboard.
    bool settingsClosed() {
        return settings() && !settings()->isVisible() &&
               hasTheKeyboard(QApplication::activeWindow());
    }

    // Runs the application's loop: `open` once it runs, then the keys, each once it is ready. The
    // loop ends with the keys (the last one quits) or, should they do nothing, after a minute.
    // Answers how many keys were typed.
    std::size_t typeInTheLoop(const std::function<void()>& open,
                              const std::vector<Keystroke>& keys) {
        QObject bound;
        if (open) {
            QTimer::singleShot(0, &bound, open);
        }
        std::size_t typed = 0;
        QTimer drive;
        QObject::connect(&drive, &QTimer::timeout, [&] {
            if (typed == keys.size() || !keys[typed].ready()) {
                return;
            }
            const Keystroke& next = keys[typed];
            if (next.modifier != 0) {
                desktop.type(next.modifier, next.key);
            } else {
                desktop.press(next.key);
            }
            ++typed;
        });
        drive.start(50);
        // Should the keys do nothing: a modal window's own loop is ended first.
        QTimer::singleShot(60000, &bound, [&drive] {
            drive.stop();
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modal->close();
            }
            QCoreApplication::exit(99);
        });
        EXPECT_EQ(QApplication::exec(), 0);
        drive.stop();
        // What the quit still queued ends a loop here, not one of a later test.
        QObject drain;
        QTimer::singleShot(0, &drain, [] { QCoreApplication::exit(0); });
        QApplication::exec();
        return typed;
    }

    WindowManagerView desktop;
    QtDialogs dialogs;
    std::unique_ptr<BridgePage> inspected;
    std::unique_ptr<QTimer> m_clickColour;
    bool m_colourDialogSeen = false;
    std::unique_ptr<QTimer> m_turnTo;
    std::unique_ptr<ActivationSeen> m_activated;
    std::vector<std::unique_ptr<QTimer>> m_steps;
};

class KeysEverywhere;

struct KeyCase {
    const char* name;
    // Opens the window (a modal one runs its loop from here), once the application's loop runs.
    std::function<void(KeysEverywhere&)> open;
    // The window, once it is up.
    std::function<QWidget*(KeysEverywhere&)> window;
    // Ctrl+Q; else Ctrl+,.
    bool quit;
    // Whether the keys may be typed in the window; none: once it is up on top with the keyboard.
    std::function<bool(KeysEverywhere&, QWidget&)> ready = {};
};

void PrintTo(const KeyCase& keyCase, std::ostream* out) {
    *out << keyCase.name;
}

// The application whose library page, and a browser window's page, is a colour field over all of
// it; the user types the application's keys in another window of the program, on the keyboard.
class KeysEverywhere : public DesktopKeys, public ::testing::WithParamInterface<KeyCase> {
public:
    void SetUp() override {
        DesktopKeys::SetUp();
        if (!IsSkipped()) {
            launchOverColourPages();
        }
    }
};

// Ctrl+Q ends the application's loop. Ctrl+, answers as closed the modal window it is typed in and
// one that would hold the settings back (a dialog over the library), and brings the settings up on
// top with the keyboard; they take the keys from then on: Ctrl+W and Escape close them, Ctrl+, in
// the window that has the keyboard then brings them back, and Ctrl+Q quits.
TEST_P(KeysEverywhere, TheApplicationsKeysActInTheWindow) {
    const KeyCase& c = GetParam();
    const auto windowReady = [&] {
        QWidget* window = c.window(*this);
        return window && (c.ready ? c.ready(*this, *window) : hasTheKeyboard(window));
    };
    std::vector<Keystroke> keys{
        {"the window up with the keyboard", windowReady, kControlL, c.quit ? kQ : kComma}};
    if (!c.quit) {
        keys.push_back({"the settings up with the keyboard, no modal window left",
                        [this] { return settingsUp(); }, kControlL, kW});
        keys.push_back({"the settings closed, a window with the keyboard",
                        [this] { return settingsClosed(); }, kControlL, kComma});
        keys.push_back({"the settings up with the keyboard again, no modal window left",
                        [this] { return settingsUp(); }, 0, kEscape});
        keys.push_back({"the settings closed again, a window with the keyboard",
                        [this] { return settingsClosed(); }, kControlL, kQ});
    }
    const std::size_t typed = typeInTheLoop([this, &c] { c.open(*this); }, keys);
    EXPECT_EQ(typed, keys.size()) << "still waiting for "
                                  << keys[std::min(typed, keys.size() - 1)].awaits;
}

QWidget* savePanel(KeysEverywhere&) {
    return qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
}

void openSavePanel(KeysEverywhere& test) {
    test.dialogs.runSavePanel({"Save the Deck", "Save", "", "", {"pptx"}});
}

QWidget* pageColourDialog(KeysEverywhere& test) {
    return test.pageColourDialog();
}

void openLibraryColourDialog(KeysEverywhere& test) {
    test.openPageColourDialog("libraries");
}

void openBrowserColourDialog(KeysEverywhere& test) {
    test.openPageColourDialog("colour");
}

// A browser window opened over the library while the library page's colour dialog is up.
void openBrowserOverLibraryColourDialog(KeysEverywhere& test) {
    test.openPageColourDialog("libraries", [&test] {
        navigate(test.standIn.origin() + "/colour", "colour");
        test.turnTo("colour");
    });
}

// Once the user has turned to it: the keys come after the turn, never before it is done.
QWidget* browserOverLibraryColourDialog(KeysEverywhere& test) {
    return test.pageColourDialog() && test.turned() ? test.delegate->window("colour") : nullptr;
}

// The library page's colour dialog is up, and the user clicks into the library beside it.
void openLibraryColourDialogAndClickIntoTheLibrary(KeysEverywhere& test) {
    test.openPageColourDialog("libraries", [&test] {
        test.once(
            [&test] { return test.hasTheKeyboard(test.pageColourDialog()); },
            [&test] { test.clickInto(*test.delegate->mainWindow(), test.pageColourDialog()); });
    });
}

// The library was made the active window at the click, its page's colour dialog still up over it:
// the dialog, once it has the keyboard again.
QWidget* dialogOverTheLibraryClickedInto(KeysEverywhere& test) {
    return test.clickedInto() ? test.pageColourDialog() : nullptr;
}

OutlinedMenu* libraryMenu(KeysEverywhere& test) {
    auto* home = qobject_cast<HomeView*>(test.delegate->mainWindow()->content());
    return home ? home->titleBar()->primaryMenu() : nullptr;
}

// F10 in the library opens the menu of its title bar, as on the desktop's own windows.
void openLibraryMenu(KeysEverywhere& test) {
    test.once([&test] { return test.hasTheKeyboard(test.delegate->mainWindow()); },
              [&test] { test.desktop.press(kF10); });
}

QWidget* openLibraryMenuWindow(KeysEverywhere& test) {
    OutlinedMenu* menu = libraryMenu(test);
    return menu && menu->isVisible() ? menu : nullptr;
}

// The menu is up, the pop-up that takes the keys.
bool menuTakesTheKeys(KeysEverywhere&, QWidget& menu) {
    return QApplication::activePopupWidget() == &menu && menu.windowHandle() &&
           menu.windowHandle()->isExposed();
}

void openDeveloperTools(KeysEverywhere& test) {
    test.inspected =
        std::make_unique<BridgePage>(test.native, BridgePage::Options{.developerTools = true});
    test.inspected->openDeveloperTools();
}

QWidget* developerTools(KeysEverywhere& test) {
    return test.inspected ? test.inspected->developerToolsWindow() : nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, KeysEverywhere,
    ::testing::Values(
        KeyCase{"SettingsInTheSavePanel", openSavePanel, savePanel, false},
        KeyCase{"QuitInTheSavePanel", openSavePanel, savePanel, true},
        KeyCase{"SettingsInTheLibraryPagesColourDialog", openLibraryColourDialog, pageColourDialog,
                false},
        KeyCase{"QuitInTheLibraryPagesColourDialog", openLibraryColourDialog, pageColourDialog,
                true},
        KeyCase{"SettingsInThePagesColourDialog", openBrowserColourDialog, pageColourDialog, false},
        KeyCase{"QuitInThePagesColourDialog", openBrowserColourDialog, pageColourDialog, true},
        KeyCase{"SettingsInABrowserWindowOverTheLibraryPagesColourDialog",
                openBrowserOverLibraryColourDialog, browserOverLibraryColourDialog, false},
        KeyCase{"SettingsAfterAClickIntoTheLibraryUnderItsPagesColourDialog",
                openLibraryColourDialogAndClickIntoTheLibrary, dialogOverTheLibraryClickedInto,
                false},
        KeyCase{"QuitAfterAClickIntoTheLibraryUnderItsPagesColourDialog",
                openLibraryColourDialogAndClickIntoTheLibrary, dialogOverTheLibraryClickedInto,
                true},
        KeyCase{"SettingsWithTheLibrarysMenuOpen", openLibraryMenu, openLibraryMenuWindow, false,
                menuTakesTheKeys},
        KeyCase{"QuitWithTheLibrarysMenuOpen", openLibraryMenu, openLibraryMenuWindow, true,
                menuTakesTheKeys},
        KeyCase{"SettingsInTheDeveloperTools", openDeveloperTools, developerTools, false},
        KeyCase{"QuitInTheDeveloperTools", openDeveloperTools, developerTools, true}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Escape in the settings' open drop-down list closes the list alone, as in every dialog of the
// desktop; the next Escape closes the settings.
TEST_F(DesktopKeys, EscapeInAnOpenListClosesTheListAlone) {
    launchOverColourPages();
    const auto appearance = [this]() -> QComboBox* {
        return settings() ? settings()->findChild<QComboBox*>() : nullptr;
    };
    const auto listOpen = [&] {
        QComboBox* list = appearance();
        return list && list->view()->isVisible() && QApplication::activePopupWidget() != nullptr &&
               QApplication::activePopupWidget()->windowHandle() &&
               QApplication::activePopupWidget()->windowHandle()->isExposed();
    };
    const std::vector<Keystroke> keys{
        {"the library with the keyboard", [this] { return hasTheKeyboard(delegate->mainWindow()); },
         kControlL, kComma},
        {"the settings up with the keyboard in their appearance list",
         [&] { return settingsUp() && appearance() && appearance()->hasFocus(); }, 0, kSpace},
        {"the list open", listOpen, 0, kEscape},
        {"the list closed, the settings still up with the keyboard",
         [&] { return !listOpen() && settingsUp() && appearance()->hasFocus(); }, 0, kEscape},
        {"the settings closed, a window with the keyboard", [this] { return settingsClosed(); },
         kControlL, kQ},
    };
    const std::size_t typed = typeInTheLoop({}, keys);
    EXPECT_EQ(typed, keys.size()) << "still waiting for "
                                  << keys[std::min(typed, keys.size() - 1)].awaits;
}

// A run whose settings last for that run only says so at the user's first change of a setting, and
// that alert answers the keys as every other one: Ctrl+, answers it as closed and brings the
// settings up on top with the keyboard, and Ctrl+Q quits from there.
TEST_F(DesktopKeys, TheAlertThatTheSettingsLastForThisRunOnlyAnswersTheKeys) {
    platform.settings = platform::SettingsStore::forThisRunOnly("a folder others may change");
    platform::ScopedServices realDialogs{{.dialogs = &dialogs}};
    launchOverColourPages();
    const auto appearance = [this]() -> QComboBox* {
        return settings() ? settings()->findChild<QComboBox*>() : nullptr;
    };
    const auto listOpen = [&] {
        QComboBox* list = appearance();
        return list && list->view()->isVisible() && QApplication::activePopupWidget() != nullptr;
    };
    QWidget* alert = nullptr;
    const auto alertUp = [&] {
        alert = QApplication::activeModalWidget();
        return qobject_cast<QMessageBox*>(alert) != nullptr && hasTheKeyboard(alert) &&
               static_cast<QMessageBox*>(alert)->text().contains(QStringLiteral("saved"));
    };
    const std::vector<Keystroke> keys{
        {"the library with the keyboard, no alert at start",
         [this] {
             return hasTheKeyboard(delegate->mainWindow()) &&
                    QApplication::activeModalWidget() == nullptr;
         },
         kControlL, kComma},
        {"the settings up with the keyboard in their appearance list, no alert at their opening",
         [&] { return settingsUp() && appearance() && appearance()->hasFocus(); }, 0, kSpace},
        {"the list open", listOpen, 0, kDown},
        {"the list still open", listOpen, 0, kReturn},
        {"the alert that the settings are not saved, with the keyboard", alertUp, kControlL,
         kComma},
        {"the settings up with the keyboard, no modal window left", [this] { return settingsUp(); },
         kControlL, kQ},
    };
    const std::size_t typed = typeInTheLoop({}, keys);
    EXPECT_EQ(typed, keys.size()) << "still waiting for "
                                  << keys[std::min(typed, keys.size() - 1)].awaits;
}

// When the alert that comes at start-up is raised: before the application's delegate is made (the
// services main sets up first may raise one), or while it is made (here as the root view model
// takes on the stored appearance).
struct StartUpAlertCase {
    const char* name;
    bool whileTheDelegateIsMade;
    // Ctrl+Q; else Ctrl+,.
    bool quit;
};

void PrintTo(const StartUpAlertCase& alertCase, std::ostream* out) {
    *out << alertCase.name;
}

// An alert up before the application's windows answers its keys as every other one: Ctrl+, answers
// it as closed and brings the settings up on top with the keyboard, Ctrl+Q quits.
class StartUpAlert : public DesktopKeys, public ::testing::WithParamInterface<StartUpAlertCase> {
protected:
    void TearDown() override {
        DesktopKeys::TearDown();
        ThemeSwitch::instance().setAppearance(m_appearance);
        if (m_followedSystem) {
            ThemeSwitch::instance().followSystem();
        }
    }

    Appearance m_appearance = ThemeSwitch::instance().appearance();
    bool m_followedSystem = ThemeSwitch::instance().isFollowingSystem();
};

TEST_P(StartUpAlert, TheApplicationsKeysAnswerIt) {
    const StartUpAlertCase& c = GetParam();
    const auto raise = [this] {
        dialogs.showAlert("Settings could not be saved",
                          "Changes to the settings last for this run only.");
    };
    QObject hook;
    if (c.whileTheDelegateIsMade) {
        ThemeSwitch::instance().setAppearance(Appearance::light);
        platform.settings.setString("applicationThemeKind", "dark");
        QObject::connect(&ThemeSwitch::instance(), &ThemeSwitch::appearanceChanged, &hook,
                         [&hook, raise] {
                             QObject::disconnect(&ThemeSwitch::instance(), nullptr, &hook, nullptr);
                             raise();
                         });
    } else {
        raise();
    }
    ASSERT_EQ(QApplication::activeModalWidget() != nullptr, !c.whileTheDelegateIsMade);
    auto& app = makeDelegate();
    QWidget* alert = QApplication::activeModalWidget();
    ASSERT_NE(alert, nullptr);
    app.applicationDidFinishLaunching();
    app.finishInitialing();

    std::vector<Keystroke> keys{
        {"the alert up with the keyboard",
         [&] { return QApplication::activeModalWidget() == alert && hasTheKeyboard(alert); },
         kControlL, c.quit ? kQ : kComma}};
    if (!c.quit) {
        keys.push_back({"the settings up with the keyboard, no modal window left",
                        [this] { return settingsUp(); }, kControlL, kQ});
    }
    const std::size_t typed = typeInTheLoop({}, keys);
    EXPECT_EQ(typed, keys.size()) << "still waiting for "
                                  << keys[std::min(typed, keys.size() - 1)].awaits;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, StartUpAlert,
    ::testing::Values(StartUpAlertCase{"SettingsInAnAlertRaisedBeforeTheDelegate", false, false},
                      StartUpAlertCase{"QuitInAnAlertRaisedBeforeTheDelegate", false, true},
                      StartUpAlertCase{"SettingsInAnAlertRaisedWhileTheDelegateIsMade", true,
                                       false},
                      StartUpAlertCase{"QuitInAnAlertRaisedWhileTheDelegateIsMade", true, true}),
    [](const ::testing::TestParamInfo<StartUpAlertCase>& info) {
        return std::string(info.param.name);
    });

// What the user does once Ctrl+, in the alert that the content service cannot be reached has
// brought the settings up.
struct StartUpFailureCase {
    const char* name;
    // Close the settings (Ctrl+W, then Escape the second time) and answer the alert that comes
    // back; else Ctrl+Q in the settings.
    bool answerTheAlert;
};

void PrintTo(const StartUpFailureCase& failureCase, std::ostream* out) {
    *out << failureCase.name;
}

class StartUpFailure : public DesktopKeys,
                       public ::testing::WithParamInterface<StartUpFailureCase> {};

// The content service cannot be reached as the application starts: its alert ends the application
// once it is answered. Ctrl+, there answers it as closed and brings the settings up on top with the
// keyboard, the application still running; the alert comes back once they close, and answering it
// ends the application with the failure's status, as Ctrl+Q in the settings does.
TEST_P(StartUpFailure, TheSettingsComeUpAndTheApplicationEndsOnceTheFailureIsAnswered) {
    const StartUpFailureCase& c = GetParam();
    platform::ScopedServices realDialogs{{.dialogs = &dialogs}};
    standIn.stop();
    auto& app = makeDelegate();
    // The end of the process ends the test's loop.
    app.setExitHandler([this](int status) {
        exits.push_back(status);
        QCoreApplication::exit(0);
    });
    const QString failure = QString::fromStdString(platform::localized("Global.NetWorkError"));
    const auto alertUp = [this, failure] {
        auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return alert != nullptr && alert->informativeText() == failure && hasTheKeyboard(alert) &&
               exits.empty();
    };
    const auto settingsUpStillRunning = [this] { return settingsUp() && exits.empty(); };
    std::vector<Keystroke> keys{
        {"the alert that the content service cannot be reached, with the keyboard", alertUp,
         kControlL, kComma}};
    if (c.answerTheAlert) {
        keys.push_back({"the settings up with the keyboard, no modal window left, still running",
                        settingsUpStillRunning, kControlL, kW});
        keys.push_back({"the alert back with the keyboard once the settings closed", alertUp,
                        kControlL, kComma});
        keys.push_back(
            {"the settings up again, still running", settingsUpStillRunning, 0, kEscape});
        keys.push_back({"the alert back again", alertUp, 0, kReturn});
    } else {
        keys.push_back({"the settings up with the keyboard, no modal window left, still running",
                        settingsUpStillRunning, kControlL, kQ});
    }
    const std::size_t typed = typeInTheLoop([&app] { app.applicationDidFinishLaunching(); }, keys);
    EXPECT_EQ(typed, keys.size()) << "still waiting for "
                                  << keys[std::min(typed, keys.size() - 1)].awaits;
    EXPECT_EQ(exits, std::vector<int>{Client::kStartupFailureStatus});
}

INSTANTIATE_TEST_SUITE_P(Windows, StartUpFailure,
                         ::testing::Values(StartUpFailureCase{"SettingsThenTheAlertAgainAnswered",
                                                              true},
                                           StartUpFailureCase{"SettingsThenQuit", false}),
                         [](const ::testing::TestParamInfo<StartUpFailureCase>& info) {
                             return std::string(info.param.name);
                         });

// Every window has its title for the window manager's title bar, also where the display platform
// puts no name of its own in place of an empty one (Wayland).
TEST_F(PageDialogs, EveryWindowHasItsTitle) {
    auto& app = start();
    app.applicationDidFinishLaunching();
    app.finishInitialing();
    app.orderFrontSettingsPanel();
    app.openWindow("JoinImagesViewModel",
                   [&app] { return app.buildToolRoot(ToolKind::joinImages); });
    dialogs.showAlert("The address could not be opened", "No program on this system opened it.");
    QWidget* alert = alertUp();
    ASSERT_NE(alert, nullptr);
    // The program's name ("Orvane" in the program), which names its windows that have no name of
    // their own.
    const std::string name = QGuiApplication::applicationDisplayName().toStdString();
    ASSERT_FALSE(name.empty());
    const std::vector<std::pair<std::string, QWidget*>> windows{
        {name, app.mainWindow()},
        {"Settings", app.window("preferences")},
        {"Join Slides into One Image", app.window("JoinImagesViewModel")},
        {name, alert},
    };
    for (const auto& [title, window] : windows) {
        SCOPED_TRACE(title);
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->windowHandle(), nullptr);
        EXPECT_EQ(window->windowHandle()->title().toStdString(), title);
    }
}

// Another program's window, made and activated over a connection of its own.
class OtherProgram {
public:
    OtherProgram() {
        m_connection = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const uint32_t background = screen->white_pixel;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 40, 40, 500,
                          400, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL, &background);
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
    }
    ~OtherProgram() { xcb_disconnect(m_connection); }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    xcb_window_t window() const { return m_window; }

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = XCB_NONE;
};

// A page of the library opens a browser window with a form whose field has the keyboard first.
class PageOpensAWindow : public ShellFixture {
protected:
    void SetUp() override {
        if (!desktopUnavailable().empty()) {
            GTEST_SKIP() << desktopUnavailable();
        }
        standIn.setReply("/form", Reply::html("<!doctype html><title>Form</title>"
                                              "<input id=\"field\" autofocus>"));
        auto& app = makeDelegate();
        native.trustedOrigins().trust(library->url());
        app.applicationDidFinishLaunching();
        app.finishInitialing();
        libraryWindow = app.mainWindow();
        ASSERT_TRUE(waitFor([&] {
            return desktop.activeWindow() == idOf(*libraryWindow) &&
                   QApplication::activeWindow() == libraryWindow;
        }));
    }

    ScrollWindow* openForm() {
        json::Json params{{"id", "form"}, {"url", standIn.origin() + "/form"}};
        library->post({{"method", "browser.open"}, {"callback", "cb"}, {"params", params.dump()}});
        EXPECT_TRUE(waitFor([&] { return delegate->window("form") != nullptr; }));
        return delegate->window("form");
    }

    QString field() { return evaluateIn("document.getElementById('field').value"); }
    QString evaluateIn(const QString& script) {
        QString value;
        bool done = false;
        auto& page = static_cast<BridgePage&>(native.webBrowser("form")->page());
        page.enginePage()->runJavaScript(script, [&](const QVariant& result) {
            value = result.toString();
            done = true;
        });
        EXPECT_TRUE(waitFor([&] { return done; }));
        return value;
    }

    WindowManagerView desktop;
    ScrollWindow* libraryWindow = nullptr;
};

TEST_F(PageOpensAWindow, WhileTheApplicationIsActiveItTakesTheKeyboardIntoThePage) {
    ScrollWindow* form = openForm();
    ASSERT_NE(form, nullptr);
    // The window's X window is made again as the page's drawing surface comes in.
    ASSERT_TRUE(waitFor([&] {
        const xcb_window_t id = idOf(*form);
        return desktop.above(id, idOf(*libraryWindow)) && desktop.activeWindow() == id &&
               desktop.keyboardFocus() == id &&
               QGuiApplication::focusWindow() == form->windowHandle() &&
               native.webBrowser("form")->webView()->isVisible();
    }));
    // The page knows it has the keyboard, and its field has it first.
    ASSERT_TRUE(waitFor([&] {
        return evaluateIn("document.hasFocus() ? document.activeElement.id : ''") == "field";
    }));
    // Typed where the window with the keyboard hands the keys on.
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QWidget* page = native.webBrowser("form")->webView();
    EXPECT_TRUE(focused == page || page->isAncestorOf(focused))
        << focused->metaObject()->className();
    QTest::keyClicks(focused, "abc");
    EXPECT_TRUE(waitFor([&] { return field() == "abc"; })) << field().toStdString();
}

TEST_F(PageOpensAWindow, WhileAnotherProgramIsActiveItLeavesTheKeyboardThereAndAsksForAttention) {
    OtherProgram other;
    ASSERT_TRUE(waitFor([&] {
        return desktop.activeWindow() == other.window() &&
               desktop.keyboardFocus() == other.window() && QApplication::activeWindow() == nullptr;
    }));
    ScrollWindow* form = openForm();
    ASSERT_NE(form, nullptr);
    // Up, above the application's own window, once its page has loaded.
    ASSERT_TRUE(waitFor([&] {
        const xcb_window_t id = idOf(*form);
        return desktop.managed(id) && desktop.above(id, idOf(*libraryWindow)) &&
               desktop.demandsAttention(id) && native.webBrowser("form")->webView()->isVisible();
    }));
    const xcb_window_t id = idOf(*form);
    EXPECT_EQ(desktop.userTime(id), std::vector<uint32_t>{0});
    EXPECT_EQ(desktop.activeWindow(), other.window());
    EXPECT_EQ(desktop.keyboardFocus(), other.window());
    EXPECT_EQ(QApplication::activeWindow(), nullptr);
}

// ---- Alerts that a tool's own action brings ----

// The join tool on the test's own desktop, over the library, with the watermark folder taken by a
// file: a picture the user adds cannot be copied into it. The folder is put back as it was.
class ToolAlerts : public DesktopKeys {
protected:
    void SetUp() override {
        DesktopKeys::SetUp();
        if (IsSkipped()) {
            return;
        }
        namespace fs = std::filesystem;
        std::error_code error;
        fs::create_directories(m_folder.parent_path(), error);
        if (fs::exists(fs::symlink_status(m_folder, error))) {
            fs::rename(m_folder, m_aside, error);
            ASSERT_FALSE(error) << error.message();
            m_setAside = true;
        }
        ASSERT_TRUE(QFile(QString::fromStdString(m_folder.string())).open(QIODevice::WriteOnly));
        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(m_pictures.filePath("red.png"), "PNG"));
    }
    void TearDown() override {
        DesktopKeys::TearDown();
        std::error_code error;
        std::filesystem::remove(m_folder, error);
        if (m_setAside) {
            std::filesystem::rename(m_aside, m_folder, error);
        }
    }

    const std::filesystem::path m_folder = platform::configDirectory() / "orvane" / "Watermarks";
    const std::filesystem::path m_aside =
        platform::configDirectory() / "orvane" / "Watermarks.set-aside";
    bool m_setAside = false;
    QTemporaryDir m_pictures;
};

// The alert comes over the join tool's window, which stays above the library, and once it is
// answered (OK, from the keyboard) the tool is in front with the keyboard, as with every other
// window's alerts. The open panel that asked for the picture is the tool's too.
TEST_F(ToolAlerts, APictureThatCannotBeCopied_TheAlertComesOverTheToolWhichStaysInFront) {
    platform::ScopedServices realDialogs{{.dialogs = &dialogs}};
    auto& app = makeDelegate();
    // The tool's own page, as the program has it.
    installImageTools(app);
    app.applicationDidFinishLaunching();
    app.finishInitialing();
    ScrollWindow* library = app.mainWindow();
    ASSERT_NE(library, nullptr);
    ASSERT_TRUE(waitFor([&] { return hasTheKeyboard(library); }));
    ScrollWindow* tool = app.openWindow("JoinImagesViewModel",
                                        [&app] { return app.buildToolRoot(ToolKind::joinImages); });
    ASSERT_NE(tool, nullptr);
    // The chosen host is not installed (no presentation program is, here): the tool says so as it
    // opens. That is answered, and the user turns back to the tool.
    QMessageBox* startAlert = nullptr;
    ASSERT_TRUE(waitFor([&] {
        startAlert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return startAlert != nullptr && hasTheKeyboard(startAlert);
    }));
    EXPECT_EQ(startAlert->text().toStdString(), "PowerPoint is not installed");
    startAlert->close();
    ASSERT_TRUE(waitFor([] { return QApplication::activeModalWidget() == nullptr; }));
    tool->raise();
    tool->activateWindow();
    ASSERT_TRUE(waitFor([&] { return hasTheKeyboard(tool); }));

    // The picture watermark's settings, and in them the popover of its pictures.
    auto* kinds = tool->findChild<JoinImagesWatermarkKindsView*>();
    ASSERT_NE(kinds, nullptr);
    JoinImagesWaterwarkSelectorView& selector = kinds->selector(WatermarkSettingKind::image);
    QTest::mouseClick(&selector.radioButton(), Qt::LeftButton);
    ASSERT_NE(selector.chevronButton(), nullptr);
    QTest::mouseClick(selector.chevronButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return selector.popover() && selector.popover()->isVisible(); }));
    auto* picker = selector.popover()->findChild<ImagePickerView*>();
    ASSERT_NE(picker, nullptr);
    QTest::mouseClick(&picker->header(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] {
        return picker->popover() && picker->popover()->isVisible() && picker->popoverView() &&
               picker->popoverView()->addTile();
    }));

    // The open panel runs its own loop: it is read, and answered with the picture, from inside.
    std::optional<xcb_window_t> panelOwner;
    int looks = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        const bool managed = panel != nullptr && idOf(*panel) != XCB_NONE &&
                             desktop.transientFor(idOf(*panel)) != XCB_NONE;
        if (managed || ++looks > 400) {
            answer.stop();
            if (panel != nullptr) {
                panelOwner = desktop.transientFor(idOf(*panel));
                // As the user types it into the panel's name field, which has the keyboard.
                if (auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                    name->setText(m_pictures.filePath("red.png"));
                }
                static_cast<QDialog*>(panel)->accept();
            }
        }
    });
    answer.start(50);
    QTest::mouseClick(&picker->popoverView()->addTile()->button(), Qt::LeftButton);
    answer.stop();
    ASSERT_TRUE(panelOwner.has_value());
    EXPECT_EQ(*panelOwner, idOf(*tool));

    QMessageBox* alert = managedAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->informativeText().toStdString(),
              "1 picture(s) could not be copied into the watermark folder and were not added.");
    expectOverTheToolUntilAnswered(*alert, *tool, *library, kReturn);
}

// ---- Alerts that a tool brings as it opens ----

// How the join tool is opened: by the library's page (application.joinImage), once or a second
// time after it was closed, or from the tools menu.
enum class ToolOpening { byThePage, byThePageAgain, fromTheToolsMenu };

struct StartAlertCase {
    const char* name;
    ToolOpening opening;
    // The program's state, set before the application is made.
    std::function<void(TestPlatform&)> prepare;
    // What the alert says: its title and its text.
    std::string title;
    std::string message;
    // The key that answers it without opening anything else.
    xcb_keysym_t answer;
};

void PrintTo(const StartAlertCase& alertCase, std::ostream* out) {
    *out << alertCase.name;
}

// The join tool opened over the library, which has the keyboard; the tool says as it opens why it
// cannot show a preview.
class ToolStartAlerts : public DesktopKeys, public ::testing::WithParamInterface<StartAlertCase> {
protected:
    // Opens the join tool as the case does, and answers its window.
    ScrollWindow* openTheTool() {
        if (GetParam().opening == ToolOpening::fromTheToolsMenu) {
            openToolFromMenu(ToolKind::joinImages);
        } else {
            library->post({{"method", "application.joinImage"}, {"callback", "cb"}});
        }
        return delegate->window("JoinImagesViewModel");
    }
};

// The alert comes over the tool, transient for it, and the tool over the library; once it is
// answered from the keyboard the tool is in front with the keyboard, above the library.
TEST_P(ToolStartAlerts, TheAlertComesOverTheToolWhichStaysInFront) {
    const StartAlertCase& c = GetParam();
    c.prepare(platform);
    platform::ScopedServices realDialogs{{.dialogs = &dialogs}};
    auto& app = makeDelegate();
    native.trustedOrigins().trust(library->url());
    installImageTools(app);
    app.applicationDidFinishLaunching();
    app.finishInitialing();
    ScrollWindow* libraryWindow = app.mainWindow();
    ASSERT_NE(libraryWindow, nullptr);

    const int openings = c.opening == ToolOpening::byThePageAgain ? 2 : 1;
    for (int opening = 1; opening <= openings; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening));
        ASSERT_TRUE(waitFor([&] { return hasTheKeyboard(libraryWindow); }));
        ScrollWindow* tool = openTheTool();
        ASSERT_NE(tool, nullptr);
        QMessageBox* alert = managedAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->text().toStdString(), c.title);
        EXPECT_EQ(alert->informativeText().toStdString(), c.message);
        expectOverTheToolUntilAnswered(*alert, *tool, *libraryWindow, c.answer);
        // Closed; the library has the keyboard again when the page opens it the next time.
        tool->close();
    }
}

void noScriptRunner(TestPlatform& platform) {
    platform.scripts.setCanRun(false);
}

// PowerPoint is the chosen host here.
void noHostInstalled(TestPlatform&) {}

// Installed, and its scripts answer that no presentation is open.
void noPresentationOpen(TestPlatform& platform) {
    platform.installPowerPoint();
}

const char* const kNotInstalled =
    "Choose another presentation program in the settings, or get PowerPoint from the App Store.";

INSTANTIATE_TEST_SUITE_P(
    Windows, ToolStartAlerts,
    ::testing::Values(
        StartAlertCase{"NoScriptRunner_ByThePage", ToolOpening::byThePage, noScriptRunner,
                       "No presentation program can be used on this system",
                       "The tools work with PowerPoint or Keynote on macOS. This system cannot "
                       "drive a presentation program.",
                       kReturn},
        StartAlertCase{"NoHostInstalled_ByThePage", ToolOpening::byThePage, noHostInstalled,
                       "PowerPoint is not installed", kNotInstalled, kEscape},
        StartAlertCase{"NoHostInstalled_ByThePageAgain", ToolOpening::byThePageAgain,
                       noHostInstalled, "PowerPoint is not installed", kNotInstalled, kEscape},
        StartAlertCase{"NoPresentationOpen_ByThePage", ToolOpening::byThePage, noPresentationOpen,
                       "Something went wrong", "Open a presentation first.", kReturn},
        StartAlertCase{"NoPresentationOpen_ByThePageAgain", ToolOpening::byThePageAgain,
                       noPresentationOpen, "Something went wrong", "Open a presentation first.",
                       kReturn},
        StartAlertCase{"NoPresentationOpen_FromTheToolsMenu", ToolOpening::fromTheToolsMenu,
                       noPresentationOpen, "Something went wrong", "Open a presentation first.",
                       kReturn}),
    [](const ::testing::TestParamInfo<StartAlertCase>& info) {
        return std::string(info.param.name);
    });

}  // namespace
}  // namespace orvane::test
