// Pinning a window keeps its native window: no flash, no new window id, the focus where it was.
#include <gtest/gtest.h>
#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include "app/TitleBar.h"
#include "ui/StyledButton.h"
#include "ui/WindowStacking.h"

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

bool floats(const QWidget& window) {
    return window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// A window that comes up while another floats floats along, above it; it goes back to the normal
// level once no window floats by its own pin any more, and a window pinned by its own stays.
TEST(WindowLevel, WindowsThatComeUpWhileOneIsPinnedFloatAlongUntilTheLastPinGoes) {
    QWidget library;
    QWidget tool;
    QWidget settings;
    QWidget browser;
    for (QWidget* window : {&library, &tool, &settings, &browser}) {
        window->resize(100, 100);
    }
    library.show();

    keepAboveFloatingWindows(tool);
    EXPECT_FALSE(floats(tool)) << "nothing floats: it comes up as it is";

    setWindowFloating(library, true);
    keepAboveFloatingWindows(tool);
    tool.show();
    keepAboveFloatingWindows(settings);
    settings.show();
    EXPECT_TRUE(floats(tool));
    EXPECT_TRUE(floats(settings));

    // The tool's own pin makes its level its own.
    setWindowFloating(tool, true);
    setWindowFloating(library, false);
    EXPECT_TRUE(floats(tool));
    EXPECT_TRUE(floats(settings)) << "the tool still floats by its own pin";
    keepAboveFloatingWindows(browser);
    browser.show();
    EXPECT_TRUE(floats(browser));

    setWindowFloating(tool, false);
    for (const QWidget* window : {&library, &tool, &settings, &browser}) {
        EXPECT_FALSE(floats(*window));
    }

    // Hidden pinned windows hold nothing up.
    setWindowFloating(library, true);
    library.hide();
    settings.hide();
    keepAboveFloatingWindows(settings);
    EXPECT_FALSE(floats(settings));
}

}  // namespace
}  // namespace orvane
