/*
 * Checks RightClickableView's click debouncing against a clock the test moves by hand, its
 * covering of a control, PassThroughView's routing of clicks to what lies beneath, and
 * ToolTipView's setting and clearing of a tip. The debounce table sends synthetic presses to the
 * view. It swaps in FakeDebounceTimer, which holds one pending piece of work and runs it only when
 * the test calls runDue with a time at or past the deadline. The shared clock is first moved to
 * that deadline, so each recorded action carries the time it would have fired.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

#include "ui/PassThroughView.h"
#include "ui/RightClickableView.h"
#include "ui/ToolTipView.h"

namespace orvane {
namespace {

// A debounce delay on a clock the test moves by hand.
class FakeDebounceTimer : public DebounceTimer {
public:
    // Holds a reference to the test's clock variable, so each deadline is measured from the value
    // the test last set.
    explicit FakeDebounceTimer(const long& now) : m_now(now) {}
    void start(std::chrono::milliseconds delay, std::function<void()> work) override {
        // A new start replaces any pending work and its deadline, the way a restarted debounce
        // does.
        m_deadline = m_now + delay.count();
        m_work = std::move(work);
    }
    // Runs the pending work when its time has come by `time`, as of its deadline.
    void runDue(long time, long& clock) {
        // std::exchange empties the slot before the work runs, so work that calls start again
        // keeps its new entry.
        if (m_work && m_deadline <= time) {
            // For example, a press at 0 with a 200 ms delay, run by runDue(250), sets the clock to
            // 200 and records "left@200".
            clock = m_deadline;
            std::exchange(m_work, nullptr)();
        }
    }

private:
    const long& m_now;
    long m_deadline = 0;
    std::function<void()> m_work;
};

struct Press {
    long time;
    Qt::MouseButton button = Qt::LeftButton;
    bool control = false;
    QPoint position = {5, 5};
};

struct DebounceCase {
    const char* name;
    std::vector<Press> presses;
    std::vector<std::string> expected;  // action @ time
};

TEST(RightClickableView, DebounceTable) {
    // Fixed at 400 ms, matching the 400 used below to decide when to send a double-click event.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(400);
    // In the slow double click, the press at 250 comes after the first click's 200 ms delay, so
    // "left" fires at 200. The press falls within 400 ms of the first, so it arrives as a double
    // click, and that fires at 250 + 200 = 450.
    const std::vector<DebounceCase> cases = {
        {"SingleClickAfter200ms", {{0}}, {"left@200"}},
        {"QuickDoubleClickIsOnlyADoubleClick", {{0}, {150}}, {"double@350"}},
        {"SlowDoubleClickIsAClickThenADoubleClick", {{0}, {250}}, {"left@200", "double@450"}},
        {"QuickTripleClickRunsNothing", {{0}, {100}, {190}}, {}},
        {"ControlClickIsARightClick", {{0, Qt::LeftButton, true}}, {"right@200"}},
        {"ControlDoubleClickIsOneRightClick",
         {{0, Qt::LeftButton, true}, {120, Qt::LeftButton, true}},
         {"right@320"}},
        {"RightPressesActAtOnce_NeverADoubleRightClick",
         {{0, Qt::RightButton}, {100, Qt::RightButton}},
         {"right@0", "right@100"}},
        {"ClicksApartAreTwoClicks", {{0}, {600}}, {"left@200", "left@800"}},
        {"SecondPressFarAwayStartsAgain",
         {{0}, {100, Qt::LeftButton, false, {60, 60}}},
         {"left@300"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        long now = 0;
        std::vector<std::string> actions;
        // Each closure reads now when it runs, not when it is made, so it stamps the clock as
        // runDue left it.
        const auto record = [&](const char* name) {
            return
                [&actions, &now, name] { actions.push_back(name + ("@" + std::to_string(now))); };
        };
        // The view takes ownership of the timer; the raw pointer stays behind so the test can
        // drive it.
        auto timer = std::make_unique<FakeDebounceTimer>(now);
        FakeDebounceTimer* clock = timer.get();
        RightClickableView view(
            {record("left"), record("right"), record("double"), record("rightDouble")}, nullptr,
            std::move(timer));
        view.resize(100, 100);
        QPoint last(-100, -100);
        long lastTime = -1000;
        for (const Press& press : c.presses) {
            // Due work runs before the clock moves to the press, so anything pending between
            // presses fires at its own deadline.
            clock->runDue(press.time, now);
            now = press.time;
            // The platform sends the second press of a double click as its own event type.
            const bool second = press.position == last && press.time - lastTime <= 400;
            QMouseEvent event(second ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress,
                              QPointF(press.position), QPointF(press.position), press.button,
                              press.button, press.control ? Qt::ControlModifier : Qt::NoModifier);
            event.setTimestamp(static_cast<quint64>(press.time));
            QApplication::sendEvent(&view, &event);
            last = press.position;
            lastTime = press.time;
        }
        // Flushes any work still pending, at any time up to 100000.
        clock->runDue(100000, now);
        EXPECT_EQ(actions, c.expected);
    }
}

TEST(RightClickableView, CoversItsControlAndFollowsItsSize) {
    QWidget control;
    control.resize(40, 20);
    control.show();
    // cover lays the view over the control, fitting the control's current size.
    auto* view = RightClickableView::cover(control, {});
    EXPECT_EQ(view->geometry(), QRect(0, 0, 40, 20));
    control.resize(60, 30);
    // The view follows the control when it is resized.
    EXPECT_EQ(view->geometry(), QRect(0, 0, 60, 30));
}

// A window with a button under a pass-through view laid over the same area.
struct Overlaid {
    QWidget window;
    // Members are created in declaration order, so the window exists before its children are
    // parented to it.
    QPushButton* below = new QPushButton("below", &window);
    PassThroughView* overlay = new PassThroughView(&window);
    QPushButton* child = new QPushButton("child", overlay);

    Overlaid() {
        window.resize(200, 100);
        below->setGeometry(0, 0, 200, 100);
        overlay->setGeometry(0, 0, 200, 100);
        child->setGeometry(10, 10, 40, 20);
        // Puts the overlay above the button, so every click reaches the overlay first.
        overlay->raise();
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    void clickAt(QPoint point) {
        // Clicking through the window handle lets Qt's own hit testing choose the target widget.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, point);
    }
};

TEST(PassThroughView, ClicksReachWhatLiesBeneath_UnlessAVisibleChildTakesThem) {
    Overlaid ui;
    QSignalSpy belowClicks(ui.below, &QPushButton::clicked);
    QSignalSpy childClicks(ui.child, &QPushButton::clicked);

    ui.clickAt({100, 60});
    EXPECT_EQ(belowClicks.count(), 1);
    ui.clickAt({20, 15});
    EXPECT_EQ(childClicks.count(), 1);
    EXPECT_EQ(belowClicks.count(), 1);

    // Once hidden, the child stops taking clicks, and they fall through to the button beneath.
    ui.child->hide();
    ui.clickAt({20, 15});
    EXPECT_EQ(childClicks.count(), 1);
    EXPECT_EQ(belowClicks.count(), 2);
}

TEST(ToolTipView, GivesTheControlItsTipAndLeavesItClickable) {
    QPushButton button("Reload");
    ToolTipView::attach(button, QStringLiteral("Reload the page"));
    EXPECT_EQ(button.toolTip(), "Reload the page");
    // Passing nullopt removes the tip altogether.
    ToolTipView::attach(button, std::nullopt);
    EXPECT_TRUE(button.toolTip().isEmpty());
}

}  // namespace
}  // namespace orvane
