#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QPointer>
#include <QTest>

#include "app/BrowserWindowFixture.h"
#include "app/HomeViewModel.h"
#include "app/ScrollWindow.h"
#include "app/WebBrowserView.h"
#include "bridge/BridgeTestSupport.h"
#include "host/ApplicationKind.h"
#include "webbridge/BrowserViewModel.h"
#include "webbridge/Native.h"

namespace orvane {
namespace {

using test::drainAll;
using test::FakeJsPage;

class BrowserNamespace : public test::BrowserWindowFixture {
protected:
    // The last answer the page got, its time replaced by T.
    static std::string lastAnswer(const FakeJsPage& page) {
        bool inRange = false;
        const auto answers =
            test::withoutTimes(QStringList{page.scripts.back()}, 0, test::nowSeconds(), &inRange);
        EXPECT_TRUE(inRange);
        return answers[0];
    }
    // Makes the window the key window. A window whose level changed is a new native window that
    // the platform takes for active already: another one is activated first.
    static void activate(QWidget& window, QWidget& other) {
        for (QWidget* next : {&other, &window}) {
            next->activateWindow();
            ASSERT_TRUE(test::waitFor([&] { return QApplication::activeWindow() == next; }));
        }
    }
};

const std::string kOk = R"(cb({"body":"","code":200,"message":"ok","traces":"","time":T}))";

TEST_F(BrowserNamespace, Open_MakesOneModelAndWindowPerIdLoadsAndReusesThem) {
    auto& app = start();
    post("browser.open", {{"id", "user"}, {"url", "https://service.test/account"}});
    auto* window = app.window("user");
    ASSERT_NE(window, nullptr);
    ASSERT_NE(native.webBrowser("user"), nullptr);
    ASSERT_EQ(pages["user"]->loaded, QList<QUrl>{QUrl("https://service.test/account")});
    ASSERT_EQ(library->scripts.size(), 1);
    EXPECT_EQ(lastAnswer(*library), kOk);

    window->close();
    post("browser.open", {{"id", "user"}, {"url", "https://service.test/again"}});
    EXPECT_EQ(app.window("user"), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(native.webBrowsers().size(), 1U);
    EXPECT_EQ(pages["user"]->loaded.back(), QUrl("https://service.test/again"));

    post("browser.reload", {{"id", "user"}});
    EXPECT_EQ(pages["user"]->reloads, 1);
    post("browser.close", {{"id", "user"}});
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(library->scripts.size(), 4);
}

TEST_F(BrowserNamespace, OpenLibraries_LoadsTheMainPageAndMakesNoHiddenModel) {
    auto& app = start();
    app.applicationDidFinishLaunching();
    test::drainAll();
    post("browser.open", {{"id", "libraries"}, {"url", "https://service.test/other"}});
    EXPECT_EQ(library->loaded.back(), QUrl("https://service.test/other"));
    EXPECT_EQ(native.webBrowser("libraries"), nullptr);

    // A command for "libraries" therefore lands in the main window's title bar.
    post("browser.addWindowCommand",
         {{"name", "a"}, {"position", "left"}, {"browserId", "libraries"}});
    ASSERT_EQ(app.rootViewModel().leftCommands().size(), 1U);
    post("browser.removeWindowCommand",
         {{"name", "a"}, {"position", "right"}, {"browserId", "libraries"}});
    EXPECT_TRUE(app.rootViewModel().commands().empty());
}

TEST_F(BrowserNamespace, OpenWithAToolUrl_OpensTheToolAndStillKeepsAModelUnderTheId) {
    platform.chooseHost("powerPoint");
    platform.installPowerPoint();
    auto& app = start();
    setCurrentApplicationKind(ApplicationKind::powerPoint);
    post("browser.open", {{"id", "tools"}, {"url", "orvane://ExportImagesViewModel"}});
    EXPECT_NE(app.window("ExportImagesViewModel"), nullptr);
    EXPECT_EQ(app.window("tools"), nullptr);
    ASSERT_NE(native.webBrowser("tools"), nullptr);
    EXPECT_TRUE(pages["tools"]->loaded.isEmpty());
    EXPECT_TRUE(platform.dialogs.alerts().empty());
    EXPECT_EQ(lastAnswer(*library), kOk);
}

TEST_F(BrowserNamespace, Open_LoadsWebAddressesOnly) {
    auto& app = start();
    const std::string refused =
        R"(cb({"code":-1,"message":"failed to open url: only http and https addresses are opened.","traces":"","time":T}))";
    struct Case {
        const char* url;
        bool loads;
    };
    const std::vector<Case> cases{
        {"https://service.test/account", true},
        {"http://elsewhere.test/page?x=1#y", true},
        {"javascript:document.title", false},
        {"JavaScript:document.title", false},
        {"file:///etc/passwd", false},
        {"data:text/html,x", false},
        {"about:blank", false},
        {"mailto:someone@example.test", false},
        {"orvane://message/send?message=x", false},
        {"ORVANE://DesignToolsViewModel", false},
        {"/account", false},
        {"ftp://example.test/file", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto loaded = pages.count("user") ? pages["user"]->loaded.size() : 0;
        post("browser.open", {{"id", "user"}, {"url", c.url}});
        EXPECT_EQ(lastAnswer(*library), c.loads ? kOk : refused);
        ASSERT_TRUE(pages.count("user"));
        EXPECT_EQ(pages["user"]->loaded.size(), loaded + (c.loads ? 1 : 0));
        if (c.loads) {
            EXPECT_EQ(pages["user"]->loaded.back(), QUrl(c.url));
        }
    }
    // The library's own window the same.
    post("browser.open", {{"id", "libraries"}, {"url", "javascript:document.title"}});
    EXPECT_EQ(lastAnswer(*library), refused);
    EXPECT_TRUE(library->loaded.isEmpty());
    EXPECT_EQ(app.window("libraries"), nullptr);
}

TEST_F(BrowserNamespace, ReloadWithoutId_AnswersAndReloadsNothing) {
    start();
    openBrowser("user", "https://service.test/account");
    post("browser.reload", json::Json::object());
    EXPECT_EQ(lastAnswer(*library), kOk);
    EXPECT_EQ(library->reloads, 0);
    EXPECT_EQ(pages["user"]->reloads, 0);

    // "libraries" reloads the main page; an id without a window reloads nothing.
    post("browser.reload", {{"id", "libraries"}});
    post("browser.reload", {{"id", "nobody"}});
    EXPECT_EQ(library->reloads, 1);
    EXPECT_EQ(pages["user"]->reloads, 0);
    EXPECT_EQ(library->scripts.size(), 4);
}

// setWindow, then getWindow asked by the page of the changed window. Each row starts from the
// main window and the browser window "user" at known places, both resizable and on the normal
// level, with "user" the key window and its title bar hidden, and the main title bar shown.
struct GeometryRow {
    const char* name;
    json::Json params;
    // The window changed and whose page asks getWindow.
    const char* window;
    QRect content;
    bool resizable;
    QSize minimum;
    // Which window floats afterwards: none, "libraries" or "user".
    const char* floating;
    // The browser window's title-bar flag; the root view model's hiddenTitle and isShowTitleBar.
    bool userTitleBar;
    bool hiddenTitle;
    bool rootTitleBar;
    // getWindow's "topMost": the key window's level.
    bool topMost;
    // "user" starts at a fixed size.
    bool startsFixed = false;
};

TEST_F(BrowserNamespace, SetWindowThenGetWindow_GeometryTable) {
    auto& app = start();
    app.applicationDidFinishLaunching();
    test::drainAll();
    auto* main = app.mainWindow();
    auto* user = openBrowser("user", "https://service.test/account");
    ASSERT_NE(user, nullptr);
    auto& model = *native.webBrowser("user");
    auto& root = app.rootViewModel();
    const QRect mainAt(20, 30, 420, 680);
    const QRect userAt(200, 100, 400, 640);
    const QSize mainMinimum = main->minimumSize();
    const QSize userMinimum = user->minimumSize();

    // getWindow reports the window's frame; setWindow places its content.
    const QMargins frameMargins(user->geometry().left() - user->frameGeometry().left(),
                                user->geometry().top() - user->frameGeometry().top(),
                                user->frameGeometry().right() - user->geometry().right(),
                                user->frameGeometry().bottom() - user->geometry().bottom());
    const auto number = [](int value) { return std::to_string(value) + ".0"; };
    const auto answer = [&](const GeometryRow& row) {
        const QRect frame = row.content.marginsAdded(frameMargins);
        return R"(cb({"body":{"id":")" + std::string(row.window) + R"(","left":)" +
               number(frame.left()) + R"(,"top":)" + number(frame.top()) + R"(,"width":)" +
               number(frame.width()) + R"(,"height":)" + number(frame.height()) +
               R"(,"resizeMode":")" + (row.resizable ? "canResize" : "noResize") +
               R"(","topMost":)" + (row.topMost ? "true" : "false") +
               R"(},"code":200,"message":"ok","traces":"","time":T}))";
    };
    // clang-format off
    const std::vector<GeometryRow> rows{
        {"size and place of a browser window, from the main screen's top-left corner",
         {{"id", "user"}, {"left", 100}, {"top", 50}, {"width", 500}, {"height", 700}},
         "user", {100, 50, 500, 700}, true, userMinimum, "", true, false, true,
         false},
        {"width without height keeps the size, the place still set",
         {{"id", "user"}, {"width", 900}, {"left", 10}, {"top", 20}},
         "user", {10, 20, 400, 640}, true, userMinimum, "", true, false, true,
         false},
        {"left without top keeps the place",
         {{"id", "user"}, {"left", 0}},
         "user", userAt, true, userMinimum, "", true, false, true,
         false},
        {"no resizing",
         {{"id", "user"}, {"resizeMode", "noResize"}},
         "user", userAt, false, userAt.size(), "", true, false, true,
         false},
        {"canResize makes a fixed window resizable, its minimum kept",
         {{"id", "user"}, {"resizeMode", "canResize"}},
         "user", userAt, true, userAt.size(), "", true, false, true,
         false, true},
        {"canMinize leaves a fixed window fixed",
         {{"id", "user"}, {"resizeMode", "canMinize"}},
         "user", userAt, false, userAt.size(), "", true, false, true,
         false, true},
        {"a minimum size needs both values",
         {{"id", "user"}, {"minWidth", 390}, {"minHeight", 620}},
         "user", userAt, true, {390, 620}, "", true, false, true,
         false},
        {"a minimum width alone changes nothing",
         {{"id", "user"}, {"minWidth", 390}},
         "user", userAt, true, userMinimum, "", true, false, true,
         false},
        {"topMost raises the key window",
         {{"id", "user"}, {"topMost", true}},
         "user", userAt, true, userMinimum, "user", true, false, true,
         true},
        {"topMost raises the key window even when the id names another",
         {{"id", "libraries"}, {"topMost", true}},
         "libraries", mainAt, true, mainMinimum, "user", false, false, true,
         true},
        {"a browser window's title bar hidden hides the main one too",
         {{"id", "user"}, {"showTitleBar", false}},
         "user", userAt, true, userMinimum, "", false, true, false,
         false},
        {"no window style, title bar asked for: shown",
         {{"id", "user"}, {"windowStyle", 0}, {"showTitleBar", true}},
         "user", userAt, true, userMinimum, "", true, false, true,
         false},
        {"no id changes the main window",
         {{"width", 450}, {"height", 700}, {"resizeMode", "noResize"}},
         "libraries", {20, 30, 450, 700}, false, {450, 700}, "", false, false, true,
         false},
        {"a window that is not there: nothing changes",
         {{"id", "nobody"}, {"width", 450}, {"height", 700}, {"showTitleBar", false}},
         "user", userAt, true, userMinimum, "", false, false, true,
         false},
    };
    // clang-format on

    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (auto [window, at, minimum] :
             {std::tuple{main, mainAt, mainMinimum}, std::tuple{user, userAt, userMinimum}}) {
            window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            window->setMinimumSize(minimum);
            if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
                window->setWindowFlag(Qt::WindowStaysOnTopHint, false);
                window->show();
            }
            window->setGeometry(at);
        }
        if (row.startsFixed) {
            user->setFixedSize(userAt.size());
        }
        model.setIsShowTitleBar(false);
        root.setHiddenTitle(false);
        root.setIsShowTitleBar(true);
        activate(*user, *main);

        post("browser.setWindow", row.params);
        EXPECT_EQ(lastAnswer(*library), kOk);
        auto* changed = app.window(row.window);
        EXPECT_EQ(changed->geometry(), row.content);
        EXPECT_EQ(changed->minimumSize() != changed->maximumSize(), row.resizable);
        EXPECT_EQ(changed->minimumSize(), row.minimum);
        EXPECT_EQ(main->windowFlags().testFlag(Qt::WindowStaysOnTopHint),
                  std::string(row.floating) == "libraries");
        EXPECT_EQ(user->windowFlags().testFlag(Qt::WindowStaysOnTopHint),
                  std::string(row.floating) == "user");
        EXPECT_EQ(model.isShowTitleBar(), row.userTitleBar);
        EXPECT_EQ(root.hiddenTitle(), row.hiddenTitle);
        EXPECT_EQ(root.isShowTitleBar(), row.rootTitleBar);

        // Changing a level makes a new native window, which is not activated again: the key
        // window the user had is given back before asking.
        activate(*user, *main);
        // The page asks about its own window whatever it sends.
        FakeJsPage& asking = row.window == std::string("user") ? *pages["user"] : *library;
        postFrom(asking, "browser.getWindow", {{"id", "somebody else"}});
        EXPECT_EQ(lastAnswer(asking), answer(row));
    }
}

TEST_F(BrowserNamespace, SetWindow_AnswersFirstEvenForParamsThatAreNoRecord) {
    auto& app = start();
    app.applicationDidFinishLaunching();
    test::drainAll();
    const QRect before = app.mainWindow()->geometry();
    const bool titleBar = app.rootViewModel().isShowTitleBar();
    const bool hidden = app.rootViewModel().hiddenTitle();
    post("browser.setWindow", "not a record");
    EXPECT_EQ(lastAnswer(*library), kOk);
    EXPECT_EQ(app.mainWindow()->geometry(), before);
    EXPECT_EQ(app.rootViewModel().isShowTitleBar(), titleBar);
    EXPECT_EQ(app.rootViewModel().hiddenTitle(), hidden);
}

TEST_F(BrowserNamespace, GetWindowWithoutAWindow_AnswersTheIdAlone) {
    start();
    post("browser.getWindow", nullptr);
    EXPECT_EQ(lastAnswer(*library),
              R"(cb({"body":{"id":"libraries"},"code":200,"message":"ok","traces":"","time":T}))");
}

TEST_F(BrowserNamespace, AutoLayout_DocksTheKeyWindowAndTilesTheHostsWindows) {
    platform.chooseHost("powerPoint");
    platform.installPowerPoint();
    auto& app = start();
    setCurrentApplicationKind(ApplicationKind::powerPoint);

    // Without a key window: answered, nothing placed or run.
    post("browser.autoLayout", nullptr);
    EXPECT_EQ(lastAnswer(*library), kOk);
    EXPECT_TRUE(platform.dialogs.placements().empty());
    EXPECT_TRUE(platform.scripts.executed().empty());

    app.applicationDidFinishLaunching();
    test::drainAll();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.mainWindow()));
    platform.dialogs.answerPlacement({.screenWidth = 1440, .screenHeight = 860, .left = 1000});
    platform.dialogs.setKeyLevel(platform::WindowLevel::floating);
    platform.scripts.clear();
    post("browser.autoLayout", nullptr);
    EXPECT_EQ(lastAnswer(*library), kOk);
    const auto placements = platform.dialogs.placements();
    ASSERT_EQ(placements.size(), 1U);
    EXPECT_EQ(placements[0].window, app.mainWindow()->windowHandle());
    EXPECT_TRUE(placements[0].useDefaultTop);
    ASSERT_EQ(platform.scripts.executed().size(), 1U);
    EXPECT_EQ(platform.scripts.executed()[0],
              "tell application \"Microsoft PowerPoint\"\n"
              "activate\n"
              "set screen_width to 1440.0\n"
              "set screen_height to 860.0\n"
              "set window_width to 1000.0\n"
              "repeat with i from 1 to count of document windows\n"
              "set o_window to document window i of document windows\n"
              "set left position of o_window to 0\n"
              "set top of o_window to 0\n"
              "set width of o_window to window_width\n"
              "set height of o_window to screen_height\n"
              "end repeat\n"
              "end tell");
    // The key window goes back to the level it had.
    EXPECT_EQ(platform.dialogs.levelChanges().back(), platform::WindowLevel::floating);
}

TEST_F(BrowserNamespace, Open_MakesNoWindowPastTheWindowLimitWhileAllAreOpen) {
    auto& app = start();
    const std::string refused =
        R"(cb({"code":-1,"message":"failed to open url: too many browser windows are open.","traces":"","time":T}))";
    const auto id = [](std::size_t i) { return "w" + std::to_string(i); };
    // Just under the limit, then at it: every window opens.
    for (std::size_t i = 0; i < Native::kMaxWebBrowsers; ++i) {
        post("browser.open", {{"id", id(i)}, {"url", "https://service.test/" + id(i)}});
        ASSERT_EQ(lastAnswer(*library), kOk) << i;
    }
    ASSERT_EQ(native.webBrowsers().size(), Native::kMaxWebBrowsers);
    ASSERT_NE(app.window(id(Native::kMaxWebBrowsers - 1)), nullptr);

    // Just over it: refused, and nothing is made.
    const auto over = id(Native::kMaxWebBrowsers);
    post("browser.open", {{"id", over}, {"url", "https://service.test/over"}});
    EXPECT_EQ(lastAnswer(*library), refused);
    drainAll();
    EXPECT_EQ(native.webBrowser(over), nullptr);
    EXPECT_EQ(app.window(over), nullptr);
    EXPECT_EQ(pages.count(over), 0U);
    EXPECT_EQ(native.webBrowsers().size(), Native::kMaxWebBrowsers);

    // Windows that exist still open again, closed or not, and the main window is not counted.
    app.window(id(0))->close();
    post("browser.open", {{"id", id(0)}, {"url", "https://service.test/again"}});
    EXPECT_EQ(lastAnswer(*library), kOk);
    EXPECT_TRUE(app.window(id(0))->isVisible());
    EXPECT_EQ(pages[id(0)]->loaded.back(), QUrl("https://service.test/again"));
    app.applicationDidFinishLaunching();
    drainAll();
    post("browser.open", {{"id", "libraries"}, {"url", "https://service.test/home"}});
    EXPECT_EQ(lastAnswer(*library), kOk);
    EXPECT_EQ(library->loaded.back(), QUrl("https://service.test/home"));

    // A closed window makes room for a new id: the one closed longest ago goes, with its window
    // and page; one closed later stays, and its id opens its own page again.
    QPointer<BrowserViewModel> five = native.webBrowser(id(5));
    QPointer<BrowserViewModel> three = native.webBrowser(id(3));
    QPointer<QWidget> fiveWindow = app.window(id(5));
    QPointer<QWidget> threeWindow = app.window(id(3));
    QPointer<JsPage> fivePage = pages[id(5)];
    fiveWindow->close();
    threeWindow->close();
    post("browser.open", {{"id", over}, {"url", "https://service.test/over"}});
    EXPECT_EQ(lastAnswer(*library), kOk);
    ASSERT_NE(app.window(over), nullptr);
    EXPECT_TRUE(app.window(over)->isVisible());
    EXPECT_EQ(pages[over]->loaded, QList<QUrl>{QUrl("https://service.test/over")});
    EXPECT_EQ(native.webBrowser(id(5)), nullptr);
    EXPECT_EQ(app.window(id(5)), nullptr);
    drainAll();
    EXPECT_TRUE(five.isNull());
    EXPECT_TRUE(fivePage.isNull());
    EXPECT_TRUE(fiveWindow.isNull());
    EXPECT_EQ(native.webBrowsers().size(), Native::kMaxWebBrowsers);

    post("browser.open", {{"id", id(3)}, {"url", "https://service.test/three"}});
    EXPECT_EQ(lastAnswer(*library), kOk);
    EXPECT_EQ(native.webBrowser(id(3)), three.data());
    EXPECT_EQ(app.window(id(3)), threeWindow.data());
    EXPECT_TRUE(threeWindow->isVisible());
    EXPECT_EQ(pages[id(3)]->loaded.back(), QUrl("https://service.test/three"));

    // All open again: the next new id is refused.
    post("browser.open", {{"id", "one-more"}, {"url", "https://service.test/more"}});
    EXPECT_EQ(lastAnswer(*library), refused);
    drainAll();
    EXPECT_EQ(native.webBrowser("one-more"), nullptr);
    EXPECT_EQ(app.window("one-more"), nullptr);
}

// Tool addresses under ids of their own make models that no window shows: they take no room from
// the windows, and go oldest first when room is needed; windows on screen are still counted.
TEST_F(BrowserNamespace, Open_ModelsWithoutAWindowMakeRoomOldestFirstWhileWindowsOnScreenCount) {
    platform.chooseHost("powerPoint");
    platform.installPowerPoint();
    auto& app = start();
    setCurrentApplicationKind(ApplicationKind::powerPoint);
    const std::string refused =
        R"(cb({"code":-1,"message":"failed to open url: too many browser windows are open.","traces":"","time":T}))";
    const auto tool = [](std::size_t i) { return "tool" + std::to_string(i); };
    constexpr std::size_t kTools = Native::kMaxWebBrowsers + 8;
    for (std::size_t i = 0; i < kTools; ++i) {
        post("browser.open", {{"id", tool(i)}, {"url", "orvane://ExportImagesViewModel"}});
        ASSERT_EQ(lastAnswer(*library), kOk) << i;
        ASSERT_NE(native.webBrowser(tool(i)), nullptr) << i;
        EXPECT_EQ(app.window(tool(i)), nullptr) << i;
    }
    drainAll();
    // Bounded, the oldest gone.
    EXPECT_EQ(native.webBrowsers().size(), Native::kMaxWebBrowsers);
    for (std::size_t i = 0; i < kTools; ++i) {
        EXPECT_EQ(native.webBrowser(tool(i)) != nullptr, i >= kTools - Native::kMaxWebBrowsers)
            << i;
    }

    // An ordinary window opens, in the place of the oldest model without one.
    const std::size_t oldest = kTools - Native::kMaxWebBrowsers;
    post("browser.open", {{"id", "user"}, {"url", "https://service.test/account"}});
    EXPECT_EQ(lastAnswer(*library), kOk);
    ASSERT_NE(app.window("user"), nullptr);
    EXPECT_TRUE(app.window("user")->isVisible());
    EXPECT_EQ(pages["user"]->loaded, QList<QUrl>{QUrl("https://service.test/account")});
    EXPECT_EQ(native.webBrowser(tool(oldest)), nullptr);
    EXPECT_NE(native.webBrowser(tool(oldest + 1)), nullptr);

    // Up to the limit every window opens, each in the place of a tool's model.
    const auto id = [](std::size_t i) { return "w" + std::to_string(i); };
    for (std::size_t i = 1; i < Native::kMaxWebBrowsers; ++i) {
        post("browser.open", {{"id", id(i)}, {"url", "https://service.test/" + id(i)}});
        ASSERT_EQ(lastAnswer(*library), kOk) << i;
        ASSERT_NE(app.window(id(i)), nullptr) << i;
        EXPECT_TRUE(app.window(id(i))->isVisible()) << i;
    }
    drainAll();
    EXPECT_EQ(native.webBrowsers().size(), Native::kMaxWebBrowsers);
    for (std::size_t i = 0; i < kTools; ++i) {
        EXPECT_EQ(native.webBrowser(tool(i)), nullptr) << i;
    }

    // With every window on screen the next id is refused, whether it asks for a window or a tool.
    for (const std::string url : {"https://service.test/over", "orvane://ExportImagesViewModel"}) {
        post("browser.open", {{"id", "over"}, {"url", url}});
        EXPECT_EQ(lastAnswer(*library), refused) << url;
        drainAll();
        EXPECT_EQ(native.webBrowser("over"), nullptr) << url;
        EXPECT_EQ(app.window("over"), nullptr) << url;
    }
    // A window that closes makes room again.
    app.window(id(7))->close();
    post("browser.open", {{"id", "over"}, {"url", "https://service.test/over"}});
    EXPECT_EQ(lastAnswer(*library), kOk);
    EXPECT_EQ(native.webBrowser(id(7)), nullptr);
    ASSERT_NE(app.window("over"), nullptr);
    EXPECT_TRUE(app.window("over")->isVisible());
}

// Opened one after the other before any navigation has run: each window's place is taken when
// it is asked for, so the last ones are refused however the navigations are ordered.
TEST_F(BrowserNamespace, Open_ManyWindowsAskedForAtOnceNeverPassTheLimit) {
    auto& app = start();
    const auto id = [](std::size_t i) { return "w" + std::to_string(i); };
    std::size_t refusedCount = 0;
    for (std::size_t i = 0; i < Native::kMaxWebBrowsers + 4; ++i) {
        library->post(
            {{"method", "browser.open"},
             {"callback", "cb"},
             {"params", json::Json{{"id", id(i)}, {"url", "https://service.test/w"}}.dump()}});
    }
    drainAll();
    std::size_t windows = 0;
    for (std::size_t i = 0; i < Native::kMaxWebBrowsers + 4; ++i) {
        if (auto* window = app.window(id(i)); window && window->isVisible()) {
            ++windows;
        }
    }
    for (const QString& script : library->scripts) {
        refusedCount += script.contains("too many browser windows") ? 1 : 0;
    }
    EXPECT_EQ(windows, Native::kMaxWebBrowsers);
    EXPECT_EQ(refusedCount, 4U);
    EXPECT_EQ(native.webBrowsers().size(), Native::kMaxWebBrowsers);
}

// A page that opens one window per item, closing each before the next.
TEST_F(BrowserNamespace, Open_WindowsOpenedAndClosedInTurnAllOpenAndTheirNumberStaysBounded) {
    auto& app = start();
    const auto id = [](std::size_t i) { return "item" + std::to_string(i); };
    const auto url = [&](std::size_t i) { return "https://service.test/" + id(i); };
    const auto browserWindows = [] {
        std::size_t count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            count += qobject_cast<ScrollWindow*>(widget) != nullptr;
        }
        return count;
    };
    struct Opened {
        QPointer<BrowserViewModel> model;
        QPointer<JsPage> page;
        QPointer<QWidget> window;
    };
    constexpr std::size_t kItems = 100;
    std::vector<Opened> opened;
    for (std::size_t i = 0; i < kItems; ++i) {
        post("browser.open", {{"id", id(i)}, {"url", url(i)}});
        ASSERT_EQ(lastAnswer(*library), kOk) << i;
        ScrollWindow* window = app.window(id(i));
        ASSERT_NE(window, nullptr) << i;
        EXPECT_TRUE(window->isVisible()) << i;
        EXPECT_EQ(pages[id(i)]->loaded, QList<QUrl>{QUrl(QString::fromStdString(url(i)))}) << i;
        opened.push_back({native.webBrowser(id(i)), pages[id(i)], window});
        window->close();
        drainAll();
        EXPECT_EQ(native.webBrowsers().size(), std::min(i + 1, Native::kMaxWebBrowsers)) << i;
        EXPECT_EQ(browserWindows(), std::min(i + 1, Native::kMaxWebBrowsers)) << i;
    }
    // The last ones closed are kept; the others went with their windows and pages.
    for (std::size_t i = 0; i < kItems; ++i) {
        const bool kept = i >= kItems - Native::kMaxWebBrowsers;
        EXPECT_EQ(!opened[i].model.isNull(), kept) << i;
        EXPECT_EQ(!opened[i].page.isNull(), kept) << i;
        EXPECT_EQ(!opened[i].window.isNull(), kept) << i;
        EXPECT_EQ(native.webBrowser(id(i)) != nullptr, kept) << i;
        EXPECT_EQ(app.window(id(i)) != nullptr, kept) << i;
    }

    // A kept id opens its own model and window again; a released one gets new ones that work.
    const std::size_t last = kItems - 1;
    post("browser.open", {{"id", id(last)}, {"url", url(last)}});
    EXPECT_EQ(lastAnswer(*library), kOk);
    EXPECT_EQ(native.webBrowser(id(last)), opened[last].model.data());
    EXPECT_EQ(app.window(id(last)), opened[last].window.data());
    EXPECT_TRUE(opened[last].window->isVisible());
    post("browser.open", {{"id", id(0)}, {"url", url(0)}});
    EXPECT_EQ(lastAnswer(*library), kOk);
    ASSERT_NE(native.webBrowser(id(0)), nullptr);
    ASSERT_NE(app.window(id(0)), nullptr);
    EXPECT_TRUE(app.window(id(0))->isVisible());
    EXPECT_EQ(pages[id(0)]->loaded, QList<QUrl>{QUrl(QString::fromStdString(url(0)))});
    drainAll();
    EXPECT_EQ(browserWindows(), Native::kMaxWebBrowsers);
}

// A page that records what is evaluated in it where the test can read it after the page is gone.
class LoggedPage : public FakeJsPage {
public:
    using Log = std::map<std::string, QStringList>;
    LoggedPage(const std::string& id, std::shared_ptr<Log> log)
        : FakeJsPage(QUrl("https://service.test/" + QString::fromStdString(id))),
          m_id(id),
          m_log(std::move(log)) {}
    void evaluateJavaScript(const QString& script, ErrorHandler onError) override {
        (*m_log)[m_id].append(script);
        FakeJsPage::evaluateJavaScript(script, std::move(onError));
    }

private:
    std::string m_id;
    std::shared_ptr<Log> m_log;
};

TEST_F(BrowserNamespace, ReleasedWindow_ItsPageGetsNoFurtherAnswerAndNoOtherPageGetsIt) {
    auto& app = start();
    const auto log = std::make_shared<LoggedPage::Log>();
    auto& evaluated = *log;
    native.setBrowserPageFactory([this, log](const std::string& id) {
        auto page = std::make_unique<LoggedPage>(id, log);
        pages[id] = page.get();
        return page;
    });
    openBrowser("first", "https://service.test/first");
    QPointer<JsPage> first = pages["first"];
    for (std::size_t i = 1; i < Native::kMaxWebBrowsers; ++i) {
        openBrowser("w" + std::to_string(i), "https://service.test/w");
    }
    ASSERT_EQ(native.webBrowsers().size(), Native::kMaxWebBrowsers);

    // The first window's page asks, its window closes and a new id takes its place, all before
    // the answer is on its way. The page still shows its document (its blank page has not come
    // yet), so only its going can keep the answer away.
    pages["first"]->post({{"method", "browser.getWindow"}, {"callback", "cb"}});
    app.window("first")->close();
    pages["first"]->setUrl(QUrl("https://service.test/first"));
    library->post({{"method", "browser.open"},
                   {"callback", "cb"},
                   {"params", R"({"id":"new","url":"https://service.test/new"})"}});
    EXPECT_EQ(native.webBrowser("first"), nullptr);
    const auto before = evaluated["first"].join('\n').toStdString();
    drainAll();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(evaluated["first"].join('\n').toStdString(), before);
    EXPECT_EQ(evaluated["new"].join('\n').toStdString(), "");
    EXPECT_EQ(lastAnswer(*library), kOk);
    ASSERT_NE(app.window("new"), nullptr);
    EXPECT_TRUE(app.window("new")->isVisible());
}

TEST_F(BrowserNamespace, AddWindowCommand_RefusesNewCommandsPastTheLimitOfTheWindow) {
    const std::string refused =
        R"(cb({"code":-1,"message":"failed to add window command: the window holds too many commands.","traces":"","time":T}))";
    auto& app = start();
    openBrowser("user", "https://service.test/account");
    // Each bar on its own: a browser window's, and the main window's (no browser id).
    for (const std::optional<std::string>& browserId :
         {std::optional<std::string>("user"), std::optional<std::string>()}) {
        SCOPED_TRACE(browserId.value_or("main window"));
        const auto names = [&] {
            std::vector<std::string> found;
            for (const auto& command : browserId ? native.webBrowser(*browserId)->commands()
                                                 : app.rootViewModel().commands()) {
                found.push_back(command.name.value_or("?"));
            }
            return found;
        };
        const auto send = [&](const char* method, const std::string& key,
                              const std::string& position) {
            // The main window tells commands apart by id, a browser window by name.
            json::Json command{
                {"id", key}, {"name", key}, {"position", position}, {"callback", "run"}};
            if (browserId) {
                command["browserId"] = *browserId;
            }
            post(method, command);
            return lastAnswer(*library);
        };
        const auto add = [&](const std::string& key, const std::string& position) {
            return send("browser.addWindowCommand", key, position);
        };

        std::vector<std::string> expected;
        // Just under the limit, then at it.
        for (std::size_t i = 0; i < BrowserViewModel::kMaxCommands; ++i) {
            expected.push_back("c" + std::to_string(i));
            ASSERT_EQ(add(expected.back(), i % 2 ? "left" : "right"), kOk) << i;
        }
        ASSERT_EQ(names(), expected);

        // Just over it: refused, nothing changes.
        EXPECT_EQ(add("over", "left"), refused);
        EXPECT_EQ(names(), expected);

        // A full bar still takes a command that replaces one, and a new one after a removal.
        EXPECT_EQ(add("c0", "left"), kOk);
        std::rotate(expected.begin(), expected.begin() + 1, expected.end());
        EXPECT_EQ(names(), expected);
        EXPECT_EQ(send("browser.removeWindowCommand", "c1", "left"), kOk);
        std::erase(expected, "c1");
        EXPECT_EQ(add("after", "right"), kOk);
        expected.push_back("after");
        EXPECT_EQ(names(), expected);
    }
}

}  // namespace
}  // namespace orvane
