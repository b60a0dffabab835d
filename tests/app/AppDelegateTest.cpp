#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTimer>
#include <QWheelEvent>

#include "app/BaseToolViewModel.h"
#include "app/HomeView.h"
#include "app/HomeViewModel.h"
#include "app/ScrollWindow.h"
#include "app/ShellFixture.h"
#include "app/SingleInstance.h"
#include "app/ToolRegistry.h"
#include "app/ToolsMenuView.h"
#include "app/UrlRouting.h"
#include "client/ApplicationContext.h"
#include "host/HostReadiness.h"
#include "host/ShellActions.h"
#include "platform/Dialogs.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "support/AskingWindows.h"

namespace orvane {
namespace {

using test::ShellFixture;

// A tool view model that counts its refreshes, made by the tool window's root as the tools' own
// view models will be.
class CountingTool : public BaseToolViewModel {
public:
    using BaseToolViewModel::BaseToolViewModel;
    void refresh() override { ++refreshes; }
    int refreshes = 0;
};

// A tool whose refresh runs the readiness check for the current host, as the join tool's does.
class CheckingTool : public BaseToolViewModel {
public:
    using BaseToolViewModel::BaseToolViewModel;
    void refreshThen(std::function<void()> done) override {
        HostReadiness::runWhenReady(
            currentApplicationKind(), [] {}, std::move(done));
    }
};

QWidget* checkingToolRoot(AppDelegate&, ToolKind kind) {
    auto* root = new QWidget();
    toolRegistry().enter(*new CheckingTool(kind, root));
    return root;
}

QWidget* countingToolRoot(AppDelegate&, ToolKind kind) {
    auto* root = new QWidget();
    toolRegistry().enter(*new CountingTool(kind, root));
    return root;
}

// A tool that asks for an alert as it is made and another as it is refreshed (answering `done`
// once that is answered), as the join tool runs its readiness check.
class AlertingTool : public BaseToolViewModel {
public:
    AlertingTool(ToolKind kind, QObject* parent) : BaseToolViewModel(kind, parent) {
        platform::dialogs().runAlert(alert("made"));
    }
    void refresh() override { refreshThen({}); }
    void refreshThen(std::function<void()> done) override {
        platform::dialogs().runAlert(alert("refreshed"),
                                     [done = std::move(done)](const platform::AlertAnswer&) {
                                         if (done) {
                                             done();
                                         }
                                     });
    }

private:
    static platform::AlertRequest alert(std::string message) {
        platform::AlertRequest request;
        request.title = "The tool";
        request.message = std::move(message);
        return request;
    }
};

QWidget* alertingToolRoot(AppDelegate&, ToolKind kind) {
    auto* root = new QWidget();
    toolRegistry().enter(*new AlertingTool(kind, root));
    return root;
}

CountingTool* registered(ToolKind kind) {
    return dynamic_cast<CountingTool*>(toolRegistry().find(rawValue(kind)));
}

using Shell = ShellFixture;

TEST_F(Shell, Creation_InstallsItselfWhereTheOtherSubsystemsReachTheShell) {
    EXPECT_EQ(AppDelegate::shared(), nullptr);
    auto& app = makeDelegate();
    EXPECT_EQ(AppDelegate::shared(), &app);
    EXPECT_EQ(client->shell(), &app);
    EXPECT_EQ(shellActions(), &app);
    ASSERT_TRUE(applicationContext());
    EXPECT_TRUE(applicationContext()->hostSelection().pptSelected);
    EXPECT_TRUE(app.windows().empty());
    EXPECT_EQ(app.mainWindow(), nullptr);
    native.setBusy(true);
    EXPECT_TRUE(app.rootViewModel().isBusy());
    native.setBusy(false);
    EXPECT_FALSE(app.rootViewModel().isBusy());

    delegate.reset();
    EXPECT_EQ(AppDelegate::shared(), nullptr);
    EXPECT_EQ(client->shell(), nullptr);
    EXPECT_EQ(shellActions(), nullptr);
    EXPECT_FALSE(applicationContext());
}

TEST_F(Shell, WindowTable_EachKeyBuildsOneWindowThatIsReusedAndNeverLeaves) {
    auto& app = makeDelegate();
    app.setToolRootBuilder(ToolKind::joinImages, countingToolRoot);
    int builds = 0;
    const auto open = [&](const std::string& key) {
        return app.openWindow(key, [&] {
            ++builds;
            return new QWidget();
        });
    };
    struct Step {
        const char* what;
        std::function<ScrollWindow*()> act;
        std::size_t tableSize;
    };
    ScrollWindow* preferences = nullptr;
    const std::vector<Step> steps{
        {"open settings", [&] { return preferences = open("preferences"); }, 1},
        {"open settings again", [&] { return open("preferences"); }, 1},
        {"close settings",
         [&] {
             preferences->close();
             return preferences;
         },
         1},
        {"open settings after closing", [&] { return open("preferences"); }, 1},
        {"open a browser key", [&] { return open("user"); }, 2},
        {"close it",
         [&] {
             app.window("user")->close();
             return app.window("user");
         },
         2},
        {"open it again", [&] { return open("user"); }, 2},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        ScrollWindow* window = step.act();
        EXPECT_EQ(app.windows().size(), step.tableSize);
        ASSERT_NE(window, nullptr);
    }
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(app.window("preferences"), preferences);
    EXPECT_TRUE(preferences->isVisible());
    EXPECT_EQ(preferences->windowTitle().toStdString(),
              platform::localized("Sider.Settings.Title"));
}

TEST_F(Shell, MainWindow_ShowsTheLibraryOnceStartUpHasSucceeded) {
    auto& app = makeDelegate();
    app.applicationDidFinishLaunching();
    ASSERT_NE(app.mainWindow(), nullptr);
    EXPECT_EQ(app.window("libraries"), app.mainWindow());
    auto* home = qobject_cast<HomeView*>(app.mainWindow()->content());
    ASSERT_NE(home, nullptr);
    EXPECT_FALSE(home->isShowingLibrary());

    // Showing the main window started the client: portal, session, ribbon, start page.
    ASSERT_TRUE(test::waitFor([&] { return !library->loaded.isEmpty(); }));
    EXPECT_EQ(library->loaded,
              QList<QUrl>{QUrl(QString::fromStdString(standIn.origin() + "/library"))});
    EXPECT_FALSE(app.rootViewModel().isInitialing());
    EXPECT_TRUE(home->isShowingLibrary());
    EXPECT_TRUE(exits.empty());

    // Closing and reopening shows the same window and the same library without starting again.
    app.mainWindow()->close();
    EXPECT_FALSE(app.mainWindow()->isVisible());
    EXPECT_EQ(app.openWindow("libraries", [] { return new QWidget(); }), app.mainWindow());
    EXPECT_EQ(app.mainWindow()->content(), home);
    test::drainAll();
    EXPECT_EQ(standIn.requestsTo("/v7/portal").size(), 1U);
}

TEST_F(Shell, FailedStartUp_ShowsTheAlertAndExitsWithFailure) {
    standIn.setReply("/v7/portal", test::Reply::html("down", 503));
    auto& app = makeDelegate();
    app.applicationDidFinishLaunching();
    ASSERT_TRUE(test::waitFor([&] { return !exits.empty(); }));
    EXPECT_EQ(exits, std::vector<int>{Client::kStartupFailureStatus});
    ASSERT_EQ(platform.dialogs.alerts().size(), 1U);
    EXPECT_EQ(platform.dialogs.alerts().front().title, platform::localized("Global.Error.Title"));
}

// The process ends at once after a failed start-up, without the destructors that remove the
// instance socket on a normal quit: the socket is gone by then.
TEST_F(Shell, FailedStartUp_RemovesTheInstanceSocketBeforeTheEnd) {
    const QString socket = folder.filePath("instance");
    SingleInstance instance(socket);
    ASSERT_EQ(instance.start({}), SingleInstance::Start::running);
    ASSERT_TRUE(QFile::exists(socket));
    standIn.setReply("/v7/portal", test::Reply::html("down", 503));
    auto& app = makeDelegate();
    app.acceptLaunches(instance);
    std::vector<bool> socketAtTheEnd;
    app.setExitHandler([&](int status) {
        socketAtTheEnd.push_back(QFile::exists(socket));
        exits.push_back(status);
    });
    app.applicationDidFinishLaunching();
    ASSERT_TRUE(test::waitFor([&] { return !exits.empty(); }));
    EXPECT_EQ(exits, std::vector<int>{Client::kStartupFailureStatus});
    EXPECT_EQ(socketAtTheEnd, std::vector<bool>{false});
}

TEST(ShellExit, FailedStartUpExitsWithFailureAfterWritingTheLog) {
    GTEST_FLAG_SET(death_test_style, "fast");
    std::filesystem::remove(platform::logFilePath());
    EXPECT_EXIT(
        {
            platform::addFileLogTarget();
            ORVANE_LOG_ERROR("the last line before the exit");
            AppDelegate::exitAfterWritingLog(Client::kStartupFailureStatus);
        },
        ::testing::ExitedWithCode(Client::kStartupFailureStatus), "");
    std::ifstream file(platform::logFilePath());
    const std::string text{std::istreambuf_iterator<char>(file), {}};
    EXPECT_NE(text.find("the last line before the exit"), std::string::npos) << text;
}

TEST_F(Shell, LastWindowClosed_EndsTheApplication) {
    auto& app = makeDelegate();
    app.applicationDidFinishLaunching();
    app.orderFrontSettingsPanel();
    // The delegate counts its windows itself: Qt's count leaves out the settings, a dialog.
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
    bool wentOnAfterTheFirst = false;
    QTimer::singleShot(0, &app, [&] {
        app.window("preferences")->close();
        QTimer::singleShot(0, &app, [&] {
            wentOnAfterTheFirst = true;
            app.mainWindow()->close();
        });
    });
    // Bounds the wait should the application not end.
    QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(wentOnAfterTheFirst);
    // Closed windows stay in the table.
    EXPECT_EQ(app.windows().size(), 2U);
}

TEST_F(Shell, SettingsCommand_ShowsTheStoredHostThenTheSettingsWindow) {
    struct Case {
        std::optional<std::string> stored;
        ApplicationKind shown;
        std::string storedAfter;
    };
    const std::vector<Case> cases{
        {"keynote", ApplicationKind::keynote, "keynote"},
        {"powerPoint", ApplicationKind::powerPoint, "powerPoint"},
        {std::nullopt, ApplicationKind::none, "none"},
        {"Keynote", ApplicationKind::none, "none"},
    };
    auto& app = makeDelegate();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(missing)"));
        if (c.stored) {
            platform.settings.setString("applicationKind", *c.stored);
        } else {
            platform.settings.remove("applicationKind");
        }
        app.orderFrontSettingsPanel();
        auto& model = app.rootViewModel();
        EXPECT_EQ(model.noneSelected(), c.shown == ApplicationKind::none);
        EXPECT_EQ(model.pptSelected(), c.shown == ApplicationKind::powerPoint);
        EXPECT_EQ(model.keynoteSelected(), c.shown == ApplicationKind::keynote);
        EXPECT_EQ(platform.settings.string("applicationKind"), c.storedAfter);
        // The host picker follows, however the host was chosen.
        EXPECT_EQ(model.selectApplicationKindIndex(), static_cast<int>(caseIndex(c.shown)));
        ASSERT_NE(app.window("preferences"), nullptr);
        EXPECT_TRUE(app.window("preferences")->isVisible());
    }
    EXPECT_EQ(app.windows().size(), 1U);
}

TEST(ScrollWindow, WheelEventsGoToTheScrollActionAndNoFurther) {
    ScrollWindow window;
    std::vector<std::pair<double, double>> scrolled;
    const auto send = [&] {
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(3, 12), QPoint(0, 0), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&window, &event);
        return event.isAccepted();
    };
    EXPECT_TRUE(send());
    EXPECT_TRUE(scrolled.empty());
    window.setScrollAction(
        [&](double deltaY, double deltaX) { scrolled.emplace_back(deltaY, deltaX); });
    EXPECT_TRUE(send());
    EXPECT_EQ(scrolled, (std::vector<std::pair<double, double>>{{12.0, 3.0}}));
}

TEST(ScrollWindow, AFixedSizeRootStaysInTheMiddleOfALargerWindow_AGrowingOneFillsIt) {
    struct Case {
        const char* name;
        bool fixed;
        QRect placed;
    };
    for (const auto& c : std::vector<Case>{{"fixed", true, QRect(100, 100, 200, 100)},
                                           {"growing", false, QRect(0, 0, 400, 300)}}) {
        ScrollWindow window;
        auto* root = new QWidget;
        c.fixed ? root->setFixedSize(200, 100) : root->setMinimumSize(200, 100);
        window.setContent(root);
        window.resize(400, 300);
        window.show();
        EXPECT_EQ(root->geometry(), c.placed) << c.name;
    }
}

TEST_F(Shell, ShellActions_OpenSettingsAndChooseNoHost) {
    auto& app = makeDelegate();
    shellActions()->selectNoHost();
    EXPECT_TRUE(app.rootViewModel().noneSelected());
    EXPECT_EQ(platform.settings.string("applicationKind"), "none");
    EXPECT_EQ(currentApplicationKind(), ApplicationKind::none);
    shellActions()->openSettings();
    EXPECT_NE(app.window("preferences"), nullptr);
}

TEST_F(Shell, OpenedUrls_MessagesGoToTheClientInOrder) {
    auto& app = makeDelegate();
    app.openUrls({
        "orvane://message/"
        "send?message=%7B%22event%22%3A%22gotoUrl%22%2C%22body%22%3A%7B%22url%22%3A%22https%3A%2F%"
        "2Fa.test%2F1%22%7D%7D",
        "https://a.test/not-a-message",
        "orvane://Message/send?message=%7B%22event%22%3A%22signedOut%22%7D",
        "orvane://message/"
        "send?message=%7B%22event%22%3A%22gotoUrl%22%2C%22body%22%3A%7B%22url%22%3A%22https%3A%2F%"
        "2Fa.test%2F2%22%7D%7D",
        // Decoded like any other message: nothing but http and https reaches the browser.
        "orvane://message/"
        "send?message=%7B%22event%22%3A%22gotoUrl%22%2C%22body%22%3A%7B%22url%22%3A%22file%3A%2F%"
        "2F%2Fetc%2Fpasswd%22%7D%7D",
        "orvane://message/send?message=%7B%22event%22%3A%22signedOut%22%7D",
    });
    test::drainAll();
    EXPECT_EQ(platform.workspace.urls(),
              (std::vector<std::string>{"https://a.test/1", "https://a.test/2"}));
    EXPECT_EQ(standIn.requestsTo("/v7/user/logout").size(), 1U);
    EXPECT_EQ(library->reloads, 1);
}

TEST_F(Shell, ClosingWindowsThatShowNoBrowser_LoadsAndEvaluatesNothing) {
    auto& app = makeDelegate();
    app.setToolRootBuilder(ToolKind::exportImages, countingToolRoot);
    app.applicationDidFinishLaunching();
    ASSERT_TRUE(test::waitFor([&] { return !library->loaded.isEmpty(); }));
    app.orderFrontSettingsPanel();
    const auto& rows = native.methods(BridgeNamespace::application);
    ASSERT_TRUE(std::any_of(rows.begin(), rows.end(),
                            [](const MethodRow& row) { return row.name == "exportImages"; }));
    openTool(ToolKind::exportImages);  // PowerPoint chosen, not installed: nothing opens
    EXPECT_EQ(app.window("ExportImagesViewModel"), nullptr);
    platform.installPowerPoint();
    openTool(ToolKind::exportImages);
    ASSERT_NE(app.window("ExportImagesViewModel"), nullptr);

    const auto loaded = library->loaded;
    const auto scripts = library->scripts;
    for (const char* key : {"libraries", "preferences", "ExportImagesViewModel"}) {
        app.window(key)->close();
    }
    test::drainAll();
    EXPECT_EQ(library->loaded, loaded);
    EXPECT_EQ(library->scripts, scripts);
}

// A page that opens a tool hears once the readiness alert the opening brought up has been
// answered, not while it is up: the join tool's refresh after the bridge's command, or the
// check before a tool address opens its tool.
TEST_F(Shell, ToolOpeningsOfPages_AnswerOnceTheReadinessAlertIsAnswered) {
    auto& app = makeDelegate();
    app.setToolRootBuilder(ToolKind::joinImages, checkingToolRoot);
    const auto previous = currentApplicationKind();
    test::FakeJsPage page;
    native.trustedOrigins().trust(page.url());
    const std::string done = R"(cb({"body":"","code":200,"message":"ok","traces":"","time":)";
    struct Case {
        const char* name;
        json::Json body;
        bool windowOpens;  // with no host chosen
    };
    const std::vector<Case> cases{
        {"a tool address",
         {{"method", "browser.open"},
          {"params", R"({"id":"libraries","url":"orvane://JoinImagesViewModel"})"},
          {"callback", "cb"}},
         false},
        {"the join command", {{"method", "application.joinImage"}, {"callback", "cb"}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page.scripts.clear();
        setCurrentApplicationKind(ApplicationKind::none);
        platform.dialogs.holdAlerts(true);
        const auto alertsBefore = platform.dialogs.alerts().size();
        native.dispatch(&page, c.body, "libraries");
        test::drainAll();
        EXPECT_EQ(app.window("JoinImagesViewModel") != nullptr, c.windowOpens);
        EXPECT_EQ(platform.dialogs.alerts().size(), alertsBefore + 1);
        EXPECT_TRUE(page.scripts.isEmpty());
        ASSERT_TRUE(platform.dialogs.answerHeldAlert(2));
        test::drainAll();
        ASSERT_EQ(page.scripts.size(), 1);
        EXPECT_TRUE(page.scripts[0].startsWith(QString::fromStdString(done)));

        // With the host ready nothing is asked and the page hears at once.
        setCurrentApplicationKind(ApplicationKind::keynote);
        platform.chooseHost("keynote");
        platform.installKeynote();
        native.dispatch(&page, c.body, "libraries");
        test::drainAll();
        EXPECT_EQ(platform.dialogs.alerts().size(), alertsBefore + 1);
        ASSERT_EQ(page.scripts.size(), 2);
        EXPECT_TRUE(page.scripts[1].startsWith(QString::fromStdString(done)));
        EXPECT_NE(app.window("JoinImagesViewModel"), nullptr);
        platform.chooseHost("none");
    }
    setCurrentApplicationKind(previous);
}

TEST_F(Shell, ToolUrls_RunTheReadinessCheckThenOpenAndRefresh) {
    auto& app = makeDelegate();
    for (const auto kind : allCases<ToolKind>()) {
        app.setToolRootBuilder(kind, countingToolRoot);
    }
    // The design tools need PowerPoint whatever host is chosen.
    platform.installKeynote();
    app.rootViewModel().setKeynoteSelected(true);
    navigate("orvane://designtoolsviewmodel", "libraries");
    EXPECT_EQ(app.window("DesignToolsViewModel"), nullptr);
    ASSERT_EQ(platform.dialogs.alerts().size(), 1U);

    // The join tool with Keynote chosen and installed: opened and refreshed, twice the same.
    navigate("orvane://JoinImagesViewModel", "libraries");
    auto* window = app.window("JoinImagesViewModel");
    ASSERT_NE(window, nullptr);
    ASSERT_NE(registered(ToolKind::joinImages), nullptr);
    EXPECT_EQ(registered(ToolKind::joinImages)->refreshes, 1);
    navigate("orvane://JoinImagesViewModel", "libraries");
    EXPECT_EQ(app.window("JoinImagesViewModel"), window);
    EXPECT_EQ(registered(ToolKind::joinImages)->refreshes, 2);
    EXPECT_EQ(platform.dialogs.alerts().size(), 1U);
    // A tool URL is never loaded as a page.
    EXPECT_TRUE(library->loaded.isEmpty());
}

TEST_F(Shell, LoadInLibrary_LoadsAndTrustsTheServicesWebPagesOnly) {
    auto& app = makeDelegate();
    // The service on loopback: its own origin is trusted without being named.
    EXPECT_TRUE(native.trustedOrigins().isTrusted(QUrl(standIn.origin().c_str())));
    app.loadInLibrary(QUrl("https://pages.service.test/start"));
    app.loadInLibrary(QUrl("javascript:document.title"));
    app.loadInLibrary(QUrl("data:text/html,x"));
    EXPECT_EQ(library->loaded, QList<QUrl>{QUrl("https://pages.service.test/start")});
    EXPECT_TRUE(native.trustedOrigins().isTrusted(QUrl("https://pages.service.test/other")));
    // Plain http off loopback loads, and stays untrusted.
    app.loadInLibrary(QUrl("http://pages.service.test/start"));
    EXPECT_EQ(library->loaded.back(), QUrl("http://pages.service.test/start"));
    EXPECT_FALSE(native.trustedOrigins().isTrusted(QUrl("http://pages.service.test/other")));
}

TEST_F(Shell, Navigate_LibrariesLoadsIntoTheMainWindowsPage) {
    auto& app = makeDelegate();
    app.applicationDidFinishLaunching();
    ASSERT_TRUE(test::waitFor([&] { return library->loaded.size() == 1; }));
    const auto windows = app.windows().size();
    navigate("https://library.test/other", "libraries");
    // The prefix written in capitals makes no tool URL, and the application's own scheme is no
    // page to load: nothing happens.
    navigate("ORVANE://DesignToolsViewModel", "libraries");
    EXPECT_EQ(app.windows().size(), windows);
    EXPECT_EQ(library->loaded,
              (QList<QUrl>{library->loaded[0], QUrl("https://library.test/other")}));
    EXPECT_TRUE(platform.dialogs.alerts().empty());
}

TEST_F(Shell, BridgeToolRows_OpenWithoutReadinessCheckRefreshAndAnswer) {
    auto& app = makeDelegate();
    app.setToolRootBuilder(ToolKind::joinImages, countingToolRoot);
    native.trustedOrigins().trust(library->url());
    for (int time = 1; time <= 2; ++time) {
        library->post(json::Json{{"method", "application.joinImage"}, {"callback", "cb"}});
        test::drainAll();
        EXPECT_EQ(app.windows().size(), 1U);
        ASSERT_NE(registered(ToolKind::joinImages), nullptr);
        EXPECT_EQ(registered(ToolKind::joinImages)->refreshes, time);
        ASSERT_EQ(library->scripts.size(), time);
        const auto answer = library->scripts.back().toStdString();
        EXPECT_TRUE(answer.starts_with(R"(cb({"body":"","code":200,"message":"ok","traces":"")"))
            << answer;
    }
    // No host installed, no alert: the bridge's rows skip the check.
    EXPECT_TRUE(platform.dialogs.alerts().empty());

    // The other two rows open their own windows.
    library->post(json::Json{{"method", "application.exportImages"}});
    library->post(json::Json{{"method", "application.exportImageSetPresentation"}});
    test::drainAll();
    EXPECT_NE(app.window("ExportImagesViewModel"), nullptr);
    EXPECT_NE(app.window("ExportImagePresentationViewModel"), nullptr);
}

// How the join tool is opened: by the library's page, by a tool address, or from the tools menu.
struct ToolOpening {
    const char* name;
    std::function<void(test::FakeJsPage& library)> open;
};

void PrintTo(const ToolOpening& opening, std::ostream* out) {
    *out << opening.name;
}

class ToolAlertWindows : public ShellFixture, public ::testing::WithParamInterface<ToolOpening> {};

// What a tool asks for as it is made and as it is refreshed belongs to the tool's window, however
// the tool was opened (a page's request names the page's window), and what it asks as it is made
// comes up once that window is on screen. The same once the tool, closed, is opened again.
TEST_P(ToolAlertWindows, WhatTheToolAsksBelongsToItsWindowOnceItIsUp) {
    test::AskingWindows dialogs;
    const platform::ScopedServices scope({.dialogs = &dialogs});
    const auto previous = currentApplicationKind();
    auto& app = makeDelegate();
    // Ready for the readiness check before the tools menu or a tool address opens the tool.
    platform.installKeynote();
    app.rootViewModel().setKeynoteSelected(true);
    app.setToolRootBuilder(ToolKind::joinImages, alertingToolRoot);
    native.trustedOrigins().trust(library->url());
    app.applicationDidFinishLaunching();
    ASSERT_NE(app.mainWindow(), nullptr);

    const std::vector<std::vector<std::string>> openings{{"made", "refreshed"}, {"refreshed"}};
    for (std::size_t opening = 0; opening < openings.size(); ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening + 1));
        dialogs.asked.clear();
        GetParam().open(*library);
        test::drainAll();
        ScrollWindow* tool = app.window("JoinImagesViewModel");
        ASSERT_NE(tool, nullptr);
        ASSERT_EQ(dialogs.asked.size(), openings[opening].size());
        for (std::size_t i = 0; i < dialogs.asked.size(); ++i) {
            SCOPED_TRACE(dialogs.asked[i].what);
            EXPECT_EQ(dialogs.asked[i].what, openings[opening][i]);
            EXPECT_EQ(dialogs.asked[i].window.data(), static_cast<QObject*>(tool));
            EXPECT_TRUE(dialogs.asked[i].windowShown);
        }
        tool->close();
    }
    setCurrentApplicationKind(previous);
}

INSTANTIATE_TEST_SUITE_P(
    Openings, ToolAlertWindows,
    ::testing::Values(
        ToolOpening{"ByThePagesJoinCommand",
                    [](test::FakeJsPage& library) {
                        library.post({{"method", "application.joinImage"}, {"callback", "cb"}});
                    }},
        ToolOpening{"ByAToolAddressOfThePage",
                    [](test::FakeJsPage& library) {
                        library.post(
                            {{"method", "browser.open"},
                             {"params",
                              R"({"id":"libraries","url":"orvane://JoinImagesViewModel"})"},
                             {"callback", "cb"}});
                    }},
        ToolOpening{"FromTheToolsMenu",
                    [](test::FakeJsPage&) { openToolFromMenu(ToolKind::joinImages); }}),
    [](const ::testing::TestParamInfo<ToolOpening>& info) { return std::string(info.param.name); });

// A page's join commands that wait on the tool's refresh alert keep their callbacks' names while
// they wait, as every request of a page that waits on an alert does: one past the bytes that the
// callers of one alert may keep together is answered at once.
TEST_F(Shell, ToolOpeningsOfPages_WaitingOnTheRefreshAlertKeepTheirBytesBound) {
    auto& app = makeDelegate();
    app.setToolRootBuilder(ToolKind::joinImages, alertingToolRoot);
    native.trustedOrigins().trust(library->url());
    platform.dialogs.holdAlerts(true);
    // Four such names fill the bound.
    const std::string callback(platform::Dialogs::kMaxCallerBytesPerAlert / 4, 'a');
    const json::Json command{{"method", "application.joinImage"}, {"callback", callback}};
    // The first opening's alert ("made") is up; every refresh's alert waits behind it.
    for (int sent = 1; sent <= 4; ++sent) {
        library->post(command);
        test::drainAll();
    }
    EXPECT_EQ(platform.dialogs.alerts().size(), 1u);
    EXPECT_TRUE(library->scripts.isEmpty());
    library->post(command);
    test::drainAll();
    ASSERT_EQ(library->scripts.size(), 1);
    EXPECT_TRUE(library->scripts[0].startsWith(QString::fromStdString(callback + "({")));
    EXPECT_NE(app.window("JoinImagesViewModel"), nullptr);
}

TEST_F(Shell, WithoutDelegate_RoutingDoesNothing) {
    navigate("https://library.test/", "user");
    closeUserWindow();
    EXPECT_EQ(AppDelegate::shared(), nullptr);
    EXPECT_TRUE(native.webBrowsers().empty());
}

TEST_F(Shell, CloseUserWindow_WithoutOneDoesNothing) {
    auto& app = makeDelegate();
    closeUserWindow();
    EXPECT_TRUE(app.windows().empty());
}

}  // namespace
}  // namespace orvane
