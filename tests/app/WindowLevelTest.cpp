// Pinning a window keeps its native window: no flash, no new window id, the focus where it was.
#include <gtest/gtest.h>
#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include "app/TitleBar.h"
#include "ui/StyledButton.h"
#include "webbridge/WindowLevel.h"

namespace orvane {
namespace {

// Counts the native window's re-creations of the widget it watches.
class WinIdChanges : public QObject {
public:
    explicit WinIdChanges(QWidget& window) { window.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::WinIdChange;
        return false;
    }
};

TEST(WindowLevel, PinSetsTheLevelOnTheWindowThatIsThere) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* bar = new TitleBar("Tool", nullptr, nullptr, Qt::AlignHCenter, std::nullopt, {});
    column->addWidget(bar);
    window.show();
    QApplication::setActiveWindow(&window);
    const WId id = window.winId();
    const QWindow* native = window.windowHandle();
    WinIdChanges changes(window);
    bar->pinButton()->setFocus(Qt::TabFocusReason);

    for (const bool pinned : {true, false, true}) {
        SCOPED_TRACE(pinned ? "pinned" : "unpinned");
        QTest::keyClick(bar->pinButton(), Qt::Key_Space);
        EXPECT_EQ(bar->isPinned(), pinned);
        EXPECT_EQ(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint), pinned);
        EXPECT_EQ(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint), pinned);
        EXPECT_EQ(window.winId(), id);
        EXPECT_EQ(window.windowHandle(), native);
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(bar->pinButton()->hasFocus());
    }
    EXPECT_EQ(changes.count, 0);
}

TEST(WindowLevel, AWindowNotYetMadeTakesTheLevelWhenItIs) {
    QWidget window;
    setWindowFloating(window, true);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    window.show();
    ASSERT_NE(window.windowHandle(), nullptr);
    EXPECT_TRUE(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
}

}  // namespace
}  // namespace orvane
