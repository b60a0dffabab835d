#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "ui/QtDialogs.h"

namespace orvane {
namespace {

using platform::WindowLevel;

// Runs the event loop until the condition holds or a second has passed.
template <class Condition>
bool waitFor(Condition condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return condition();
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
    if (!waitFor([&] { return QGuiApplication::focusWindow() == &window; })) {
        GTEST_SKIP() << "this display platform gives no window the focus";
    }
    EXPECT_EQ(dialogs.keyWindowLevel(), WindowLevel::floating);
    dialogs.setKeyWindowLevel(WindowLevel::normal);
    EXPECT_EQ(dialogs.keyWindowLevel(), WindowLevel::normal);
    dialogs.setKeyWindowLevel(WindowLevel::floating);
    dialogs.placeWindowKeepingKeyLevel(&window, 0, true);
    EXPECT_EQ(dialogs.keyWindowLevel(), WindowLevel::floating);
}

}  // namespace
}  // namespace orvane
