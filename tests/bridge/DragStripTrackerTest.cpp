/*
 * Feeds DragStripTracker sequences of presses, double-click presses, moves and releases, and
 * compares the Action it returns at every step. Each case uses its own tracker and must leave it
 * not tracking. Together the cases pin the geometry: a press at y 40 is in the strip, one at y 50
 * is not. A horizontal move of 5 points starts a drag, while 4 points does not.
 */
#include <gtest/gtest.h>

#include "bridge/DragStripTracker.h"

namespace orvane {
namespace {

using Action = DragStripTracker::Action;

// A step is one input event, the point where it happens and the Action the tracker must return for
// it.
struct Step {
    enum Kind { press, doubleClick, move, release } kind;
    QPoint point;
    Action expected;
};

// A drag returns startDrag once and hold from then on, release included, so the page gets no
// click. A press outside the strip passes every later event straight through. Zooming happens only
// when the release after a double-click press is still inside the strip.
TEST(DragStripTracker, Gestures) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases{
        {"press in the strip released in place is a click",
         {{Step::press, {100, 10}, Action::hold},
          {Step::release, {100, 10}, Action::deliverClick}}},
        {"a horizontal move of 5 drags the window; the page gets nothing",
         {{Step::press, {100, 10}, Action::hold},
          {Step::move, {104, 10}, Action::hold},
          {Step::move, {105, 10}, Action::startDrag},
          {Step::move, {150, 12}, Action::hold},
          {Step::release, {150, 12}, Action::hold}}},
        {"leaving the strip downwards before 5 points never drags",
         {{Step::press, {100, 38}, Action::hold},
          {Step::move, {100, 42}, Action::hold},
          {Step::move, {100, 60}, Action::hold},
          {Step::release, {100, 60}, Action::deliverClick}}},
        {"a double click in the strip zooms and clicks twice",
         {{Step::press, {100, 10}, Action::hold},
          {Step::release, {100, 10}, Action::deliverClick},
          {Step::doubleClick, {100, 10}, Action::hold},
          {Step::release, {100, 10}, Action::deliverClickAndZoom}}},
        {"a double click released below the strip does not zoom",
         {{Step::doubleClick, {100, 39}, Action::hold},
          {Step::move, {100, 41}, Action::hold},
          {Step::release, {100, 41}, Action::deliverClick}}},
        {"a press 50 points down goes to the page at once",
         {{Step::press, {100, 50}, Action::pass},
          {Step::move, {140, 10}, Action::pass},
          {Step::release, {140, 10}, Action::pass}}},
        {"the strip includes its lower edge",
         {{Step::press, {0, 40}, Action::hold}, {Step::release, {0, 40}, Action::deliverClick}}},
    };
    for (const auto& c : cases) {
        // A fresh tracker per case keeps one gesture's state out of the next case.
        DragStripTracker tracker;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const auto& step = c.steps[i];
            Action action{};
            switch (step.kind) {
                case Step::press:
                    // The second argument marks the press as the second press of a double click.
                    action = tracker.press(step.point, false);
                    break;
                case Step::doubleClick:
                    action = tracker.press(step.point, true);
                    break;
                case Step::move:
                    action = tracker.move(step.point);
                    break;
                case Step::release:
                    action = tracker.release(step.point);
                    break;
            }
            EXPECT_EQ(action, step.expected) << c.name << ", step " << i;
        }
        // Every sequence ends with a release, so the tracker must be idle afterwards, including
        // the case where everything was passed through.
        EXPECT_FALSE(tracker.isTracking()) << c.name;
    }
}

}  // namespace
}  // namespace orvane
