#include <functional>

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "ui/QtDialogs.h"

namespace orvane {
namespace {

using platform::WindowLevel;

// Runs the event loop until the condition holds. The bound only keeps a broken test from hanging.
bool waitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, 20000);
}

QRect available() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

TEST(QtDialogs, PlacesTheWindowAtTheRightEdgeOfThePrimaryScreen) {
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    QWindow window;
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(waitFor([&] { return window.isExposed(); }));
    const int frameWidth = window.frameGeometry().width();

    QtDialogs dialogs;
    const auto placement = dialogs.placeWindowAtRightEdge(&window, 0, true);
    EXPECT_EQ(placement.screenWidth, available().width());
    EXPECT_EQ(placement.screenHeight, available().height());
    EXPECT_EQ(placement.left, available().width() - frameWidth);
    EXPECT_TRUE(waitFor([&] {
        return window.framePosition() ==
               QPoint(available().width() - frameWidth, available().top());
    }));

    dialogs.placeWindowAtRightEdge(&window, 40, false);
    EXPECT_TRUE(waitFor([&] { return window.framePosition().y() == 40; }));
}

TEST(QtDialogs, WithoutAWindowAnswersTheScreenAndMovesNothing) {
    QtDialogs dialogs;
    const auto placement = dialogs.placeWindowAtRightEdge(nullptr, 0, true);
    EXPECT_EQ(placement.screenWidth, available().width());
    EXPECT_EQ(placement.left, available().width());
}

TEST(QtDialogs, KeyWindowLevelFollowsTheFocusedWindow) {
    QtDialogs dialogs;
    QWindow window;
    window.setFlag(Qt::WindowStaysOnTopHint, true);
    window.resize(200, 100);
    window.show();
    window.requestActivate();
    // A second tells whether the display platform gives windows the focus at all.
    if (!QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == &window; }, 1000)) {
        GTEST_SKIP() << "this display platform gives no window the focus";
    }
    EXPECT_EQ(dialogs.keyWindowLevel(), WindowLevel::floating);
    dialogs.setKeyWindowLevel(WindowLevel::normal);
    EXPECT_EQ(dialogs.keyWindowLevel(), WindowLevel::normal);
    dialogs.setKeyWindowLevel(WindowLevel::floating);
    dialogs.placeWindowKeepingKeyLevel(&window, 0, true);
    EXPECT_EQ(dialogs.keyWindowLevel(), WindowLevel::floating);
}

// Answers the alert that comes up next with what `act` does to it, once the alert's own event loop
// runs. Should the alert stay open, it is closed by its first button so the test goes on.
void actOnNextAlert(const std::function<void(QMessageBox&)>& act, bool* closed, int turns = 1000) {
    QTimer::singleShot(0, [act, closed, turns] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            if (turns > 0) {
                actOnNextAlert(act, closed, turns - 1);
            } else {
                ADD_FAILURE() << "no alert came up";
            }
            return;
        }
        act(*box);
        *closed = !box->isVisible();
        if (!*closed) {
            box->buttons().front()->click();
        }
    });
}

TEST(QtDialogs, EscapeAndTheCloseButtonAnswerWithTheCancelButtonOrNothing) {
    const auto escape = [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); };
    const auto closeButton = [](QMessageBox& box) { box.close(); };
    using Buttons = std::optional<std::vector<std::string>>;
    struct Case {
        const char* name;
        Buttons buttons;
        std::optional<std::size_t> cancel;
        std::function<void(QMessageBox&)> act;
        std::optional<int> answer;
    };
    const std::vector<Case> cases{
        {"Escape: cancel second", Buttons{{"Open Settings", "Cancel"}}, 1, escape, 2},
        {"Escape: cancel third", Buttons{{"Open Settings", "Get it", "Cancel"}}, 2, escape, 3},
        {"Escape: cancel fourth", Buttons{{"Save", "Settings", "Get it", "Cancel"}}, 3, escape,
         std::nullopt},
        {"Escape: no cancel button", Buttons{{"Yes", "No"}}, std::nullopt, escape, std::nullopt},
        {"Escape: only the OK button", std::nullopt, std::nullopt, escape, std::nullopt},
        {"Escape: the toolkit's button", Buttons(std::in_place), std::nullopt, escape, std::nullopt},
        {"close: cancel second", Buttons{{"Open", "Later"}}, 1, closeButton, 2},
        {"close: no cancel button", Buttons{{"Yes", "No"}}, std::nullopt, closeButton,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QtDialogs dialogs;
        platform::AlertRequest request;
        request.title = "Title";
        request.message = "Message";
        request.buttons = c.buttons;
        request.cancelButton = c.cancel;
        request.suppressionTitle = "Do not ask again";
        request.suppressionState = true;
        bool closed = false;
        actOnNextAlert(c.act, &closed);
        const auto answer = dialogs.runAlert(request);
        EXPECT_TRUE(closed);
        EXPECT_EQ(answer.button, c.answer);
        // The box keeps its state whichever way the alert was left.
        EXPECT_TRUE(answer.suppressed);
    }
}

TEST(QtDialogs, EscapeClosesTheErrorAlert) {
    QtDialogs dialogs;
    bool closed = false;
    // The alert is queued for the event loop; it is answered once it comes up.
    dialogs.showAlert("Title", "Message");
    actOnNextAlert([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, &closed);
    EXPECT_TRUE(waitFor([&] { return closed; }));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace orvane
