// The shell as a Linux desktop user meets it: the application's commands in every window, the
// keys that close windows and alerts, a second launch that brings the library back, and window
// titles the window manager can show.
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include "app/BaseToolViewModel.h"
#include "app/BrowserWindowFixture.h"
#include "app/HomeView.h"
#include "app/HomeViewModel.h"
#include "app/LibraryTitlebarView.h"
#include "app/ScrollWindow.h"
#include "app/SingleInstance.h"
#include "app/TitleBar.h"
#include "app/ToolRegistry.h"
#include "platform/GraphicalSession.h"
#include "platform/Localization.h"
#include "ui/QtDialogs.h"
#include "ui/StyledButton.h"

namespace orvane::test {
namespace {

QWidget* plainToolRoot(AppDelegate&, ToolKind kind) {
    auto* root = new QWidget();
    toolRegistry().enter(*new BaseToolViewModel(kind, root));
    return root;
}

// Sends the keys to the window as the user would: the window is the active one.
void press(QWidget& window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    window.show();
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key(key), modifiers);
}

class Desktop : public BrowserWindowFixture {
protected:
    // The main window, the settings window, a tool window and a browser window, each under its
    // name.
    std::vector<std::pair<std::string, ScrollWindow*>> openEveryKind() {
        auto& app = start();
        for (const auto kind : allCases<ToolKind>()) {
            app.setToolRootBuilder(kind, plainToolRoot);
        }
        app.applicationDidFinishLaunching();
        app.orderFrontSettingsPanel();
        app.openWindow("JoinImagesViewModel",
                       [&app] { return app.buildToolRoot(ToolKind::joinImages); });
        openBrowser("user", "https://service.test/account");
        return {{"main", app.mainWindow()},
                {"settings", app.window("preferences")},
                {"tool", app.window("JoinImagesViewModel")},
                {"browser", app.window("user")}};
    }
};

TEST_F(Desktop, SettingsShortcut_OpensTheSettingsFromEveryWindow) {
    for (const auto& [name, window] : openEveryKind()) {
        SCOPED_TRACE(name);
        ASSERT_NE(window, nullptr);
        auto* settings = delegate->window("preferences");
        settings->hide();
        delegate->rootViewModel().setPptSelected(true);
        platform.settings.setString("applicationKind", "keynote");
        press(*window, Qt::Key_Comma, Qt::ControlModifier);
        EXPECT_TRUE(settings->isVisible());
        // The settings command ran: the stored host is shown again.
        EXPECT_TRUE(delegate->rootViewModel().keynoteSelected());
    }
}

TEST_F(Desktop, QuitShortcut_EndsTheApplicationFromEveryWindow) {
    for (const auto& [name, window] : openEveryKind()) {
        SCOPED_TRACE(name);
        window->show();
        QTimer::singleShot(0, window,
                           [window = window] { press(*window, Qt::Key_Q, Qt::ControlModifier); });
        // Bounds the wait should the application not end.
        QObject bound;
        QTimer::singleShot(20000, &bound, [] { QCoreApplication::exit(99); });
        EXPECT_EQ(QApplication::exec(), 0);
        // Quitting also closed the windows, and the last one asked to quit once more: that
        // request ends a loop here, not one of a later test.
        QObject drain;
        QTimer::singleShot(0, &drain, [] { QCoreApplication::exit(0); });
        QApplication::exec();
    }
}

// An alert blocks the windows that hold the quit key; it still quits: the alert's caller gets the
// answer of the alert closed (its cancel button, or none), then the application ends.
TEST_F(Desktop, QuitShortcut_AnswersAnOpenAlertAsClosedAndEndsTheApplication) {
    openEveryKind();
    using Buttons = std::optional<std::vector<std::string>>;
    struct Case {
        const char* name;
        Buttons buttons;
        std::optional<std::size_t> cancel;
        std::optional<int> answer;
    };
    const std::vector<Case> cases{
        {"a cancel button", Buttons{{"Open Settings", "Cancel"}}, 1, 2},
        {"no cancel button", Buttons{{"Yes", "No"}}, std::nullopt, std::nullopt},
        {"the OK button alone", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QtDialogs dialogs;
        platform::AlertRequest request;
        request.title = "Title";
        request.buttons = c.buttons;
        request.cancelButton = c.cancel;
        std::optional<platform::AlertAnswer> answer;
        bool answeredWhileRunning = false;
        dialogs.runAlert(request, [&](const platform::AlertAnswer& a) {
            answer = a;
            answeredWhileRunning = QThread::currentThread()->loopLevel() > 0;
        });
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        QTimer::singleShot(0, box, [box] {
            QApplication::setActiveWindow(box);
            // Where the user's keys go: the alert's focused button.
            QWidget* focused = box->focusWidget() != nullptr ? box->focusWidget() : box;
            QTest::keyClick(focused, Qt::Key_Q, Qt::ControlModifier);
        });
        QObject bound;
        QTimer::singleShot(20000, &bound, [] { QCoreApplication::exit(99); });
        EXPECT_EQ(QApplication::exec(), 0);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, platform::Dialogs::cancelledAnswer(request));
        EXPECT_EQ(answer->button, c.answer);
        EXPECT_TRUE(answeredWhileRunning);
        QObject drain;
        QTimer::singleShot(0, &drain, [] { QCoreApplication::exit(0); });
        QApplication::exec();
    }
}

TEST_F(Desktop, CloseKeys_CloseToolSettingsAndBrowserWindowsButNotTheMain) {
    struct Case {
        std::string window;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool closes;
    };
    const std::vector<Case> cases{
        {"main", Qt::Key_W, Qt::ControlModifier, false},
        {"settings", Qt::Key_W, Qt::ControlModifier, true},
        {"tool", Qt::Key_W, Qt::ControlModifier, true},
        {"browser", Qt::Key_W, Qt::ControlModifier, true},
        {"settings", Qt::Key_Escape, Qt::NoModifier, true},
        {"tool", Qt::Key_Escape, Qt::NoModifier, false},
        {"browser", Qt::Key_Escape, Qt::NoModifier, false},
    };
    const auto windows = openEveryKind();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window + " " + QKeySequence(c.key).toString().toStdString());
        const auto found = std::find_if(windows.begin(), windows.end(),
                                        [&](const auto& entry) { return entry.first == c.window; });
        ASSERT_NE(found, windows.end());
        ScrollWindow& window = *found->second;
        press(window, c.key, c.modifiers);
        EXPECT_EQ(window.isVisible(), !c.closes);
        window.show();
    }
    // Closed windows stay in the table.
    EXPECT_EQ(delegate->windows().size(), 4U);
}

TEST_F(Desktop, PrimaryMenu_IsTheLastTitleBarButtonAndHoldsSettingsAndQuit) {
    auto& app = start();
    app.applicationDidFinishLaunching();
    auto* home = qobject_cast<HomeView*>(app.mainWindow()->content());
    ASSERT_NE(home, nullptr);
    auto* bar = home->titleBar();
    auto* button = bar->primaryMenuButton();
    ASSERT_NE(button, nullptr);
    const auto x = [](QWidget* widget) { return widget->mapToGlobal(QPoint(0, 0)).x(); };
    EXPECT_GT(x(button), x(bar->titleBar()->pinButton()));

    const auto actions = bar->primaryMenu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text().toStdString(), "Settings…");
    EXPECT_EQ(actions[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_EQ(actions[1]->text().toStdString(), "Quit");
    EXPECT_EQ(actions[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return bar->primaryMenu()->isVisible(); }));
    bar->primaryMenu()->setActiveAction(actions[0]);
    QTest::keyClick(bar->primaryMenu(), Qt::Key_Return);
    ASSERT_NE(app.window("preferences"), nullptr);
    EXPECT_TRUE(app.window("preferences")->isVisible());
    EXPECT_FALSE(bar->primaryMenu()->isVisible());
}

TEST_F(Desktop, SecondLaunch_BringsTheLibraryWindowBackThroughTheInstanceSocket) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("instance");
    SingleInstance running(path);
    ASSERT_TRUE(running.listen());
    auto& app = start();
    app.acceptLaunches(running);
    app.applicationDidFinishLaunching();
    auto* main = app.mainWindow();
    // The user keeps the settings open and closes the library.
    app.orderFrontSettingsPanel();
    main->close();
    ASSERT_FALSE(main->isVisible());

    QSignalSpy launched(&running, &SingleInstance::launched);
    EXPECT_TRUE(SingleInstance(path).forwardToRunning({}));
    ASSERT_TRUE(launched.wait(10000));
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(app.windows().size(), 2U);

    // Minimised, it comes back as it was.
    main->showMinimized();
    EXPECT_TRUE(SingleInstance(path).forwardToRunning({}));
    ASSERT_TRUE(launched.wait(10000));
    EXPECT_FALSE(main->windowState() & Qt::WindowMinimized);

    // A launch with a URL brings the library back as well, before the URL is handled.
    main->close();
    EXPECT_TRUE(SingleInstance(path).forwardToRunning({"https://a.test/not-a-message"}));
    ASSERT_TRUE(launched.wait(10000));
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(app.windows().size(), 2U);
}

TEST_F(Desktop, WindowTitles_NameTheSettingsTheToolsAndTheBrowserPages) {
    auto& app = start();
    for (const auto kind : allCases<ToolKind>()) {
        app.setToolRootBuilder(kind, plainToolRoot);
    }
    app.applicationDidFinishLaunching();
    app.orderFrontSettingsPanel();
    // The main window has the application's own name, which the window manager shows.
    EXPECT_EQ(app.mainWindow()->windowTitle(), QGuiApplication::applicationDisplayName());
    EXPECT_EQ(app.window("preferences")->windowTitle().toStdString(), "Settings");

    const std::vector<std::pair<ToolKind, std::string>> tools{
        {ToolKind::designTools, "Design Tools"},
        {ToolKind::exportImages, "Export Slides as Images"},
        {ToolKind::exportImagePresentation, "Export an Image Presentation"},
        {ToolKind::joinImages, "Join Slides into One Image"},
    };
    for (const auto& [kind, title] : tools) {
        auto* window = app.openWindow(std::string(rawValue(kind)),
                                      [&app, kind = kind] { return app.buildToolRoot(kind); });
        EXPECT_EQ(window->windowTitle().toStdString(), title);
    }

    auto* browser = openBrowser("user", "https://service.test/account");
    ASSERT_NE(browser, nullptr);
    pages["user"]->showTitle("Your Account");
    EXPECT_EQ(browser->windowTitle().toStdString(), "Your Account");
    pages["user"]->showTitle("Sign In");
    EXPECT_EQ(browser->windowTitle().toStdString(), "Sign In");
}

// The settings page has one size: its window is a dialog of the library that the window manager
// offers neither to maximise nor to resize, and that it keeps above the library.
TEST_F(Desktop, SettingsWindow_IsAFixedSizeDialogOfTheLibrary) {
    auto& app = start();
    app.applicationDidFinishLaunching();
    app.orderFrontSettingsPanel();
    ScrollWindow* settings = app.window("preferences");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->windowType(), Qt::Dialog);
    EXPECT_FALSE(settings->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(settings->minimumSize(), settings->maximumSize());
    EXPECT_EQ(settings->size(), settings->maximumSize());
    EXPECT_EQ(settings->size(), QSize(368, 200));
    ASSERT_NE(settings->windowHandle(), nullptr);
    EXPECT_EQ(settings->windowHandle()->transientParent(), app.mainWindow()->windowHandle());
    // Still a window of the application's own: the settings shortcut and Ctrl+W work in it.
    EXPECT_TRUE(settings->isWindow());
}

TEST_F(Desktop, ShellTeardown_TakesThePagesOfTheBrowserWindowsWithIt) {
    // The bridge outlives the shell (it is the process's), but the pages of the windows must go
    // before the Qt application object takes the web engine's profile down.
    auto& app = start();
    app.applicationDidFinishLaunching();
    openBrowser("user", "https://service.test/account");
    openBrowser("help", "https://service.test/help");
    QPointer<BrowserViewModel> user = native.webBrowser("user");
    QPointer<BrowserViewModel> help = native.webBrowser("help");
    ASSERT_TRUE(user && help);
    delegate.reset();
    EXPECT_FALSE(user);
    EXPECT_FALSE(help);
    EXPECT_TRUE(native.webBrowsers().empty());
}

TEST(NoDisplay, TheProgramSaysItNeedsAGraphicalSessionAndExitsWithFailure) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(name);
    }
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ORVANE_EXECUTABLE), {});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_EQ(program.readAllStandardError().toStdString(),
              std::string(platform::kNoGraphicalSessionMessage) + "\n");
    EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
}

// A DISPLAY that names no X server: one line naming it and what the program can be told, status 1,
// no abort. The number is the first one without a server's socket.
TEST(StaleDisplay, TheProgramNamesTheDisplayAndExitsWithFailure) {
    int number = 93;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))) {
        ++number;
    }
    const QString display = QStringLiteral(":%1").arg(number);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(name);
    }
    environment.insert("DISPLAY", display);
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ORVANE_EXECUTABLE), {});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_EQ(program.readAllStandardError().toStdString(),
              "orvane: cannot open the X display \"" + display.toStdString() +
                  "\" (no X server answers there, or it does not let this user in); name a "
                  "display that answers (DISPLAY, WAYLAND_DISPLAY or -display), or see orvane "
                  "--help\n");
    EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
}

}  // namespace
}  // namespace orvane::test
