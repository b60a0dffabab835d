/*
 * Checks pageWindowGeometry, which turns a requested WindowConfig into a window geometry bounded
 * by the largest size it is given. Sizes and minimums have fractions cut and are clamped between 1
 * and the largest size. Positions are clamped to plus or minus that size. A non-finite value in
 * any field the function reads refuses the whole request.
 */
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/PageWindowGeometry.h"

namespace orvane {
namespace {

// Values a page can send that have no place on a screen; each read field holding one must refuse
// the request.
const double kInfinity = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(PageWindowGeometry, ClampsToTheLimitsAndRefusesValuesThatAreNotFinite) {
    // Bounds both sizes and positions: a left of 3201 becomes 3200 and a top of -2401 becomes
    // -2400.
    const QSize largest(3200, 2400);
    struct Case {
        const char* name;
        WindowConfig config;
        // Whether it is refused; else the geometry.
        bool refused;
        // nullopt means that part of the geometry is not set. "a width alone" gives no size, so a
        // size needs both width and height.
        std::optional<QPoint> topLeft = std::nullopt;
        std::optional<QSize> size = std::nullopt;
        std::optional<QSize> minimum = std::nullopt;
    };
    // Applies the lambda to a default WindowConfig, so each row sets only the fields it names. The
    // commas in the lambdas assign two fields in one expression.
    const auto with = [](auto set) {
        WindowConfig config;
        set(config);
        return config;
    };
    const std::vector<Case> cases{
        {"nothing asked", {}, false, {}, {}, {}},
        {"a width alone", with([](auto& c) { c.width = 500; }), false, {}, {}, {}},
        {"fractions are cut",
         with([](auto& c) { c.width = 500.9, c.height = 1.5; }),
         false,
         {},
         QSize(500, 1),
         {}},
        {"the largest size",
         with([](auto& c) { c.width = 3200, c.height = 2400; }),
         false,
         {},
         QSize(3200, 2400),
         {}},
        {"one past it",
         with([](auto& c) { c.width = 3201, c.height = 2401; }),
         false,
         {},
         QSize(3200, 2400),
         {}},
        {"1e308",
         with([](auto& c) { c.width = 1e308, c.height = 1e308; }),
         false,
         {},
         QSize(3200, 2400),
         {}},
        {"the smallest size",
         with([](auto& c) { c.width = 1, c.height = 1; }),
         false,
         {},
         QSize(1, 1),
         {}},
        {"below it",
         with([](auto& c) { c.width = 0.99, c.height = -1e308; }),
         false,
         {},
         QSize(1, 1),
         {}},
        {"a minimum of 2147483647",
         with([](auto& c) { c.minWidth = 2147483647, c.minHeight = 2147483647; }),
         false,
         {},
         {},
         QSize(3200, 2400)},
        {"a minimum of 0",
         with([](auto& c) { c.minWidth = 0, c.minHeight = 0; }),
         false,
         {},
         {},
         QSize(1, 1)},
        {"the farthest places",
         with([](auto& c) { c.left = -3200, c.top = 2400; }),
         false,
         QPoint(-3200, 2400),
         {},
         {}},
        {"one past them",
         with([](auto& c) { c.left = 3201, c.top = -2401; }),
         false,
         QPoint(3200, -2400),
         {},
         {}},
        {"an infinite width", with([](auto& c) { c.width = kInfinity, c.height = 10; }), true},
        {"an infinite width alone", with([](auto& c) { c.width = kInfinity; }), true},
        {"a left that is not a number", with([](auto& c) { c.left = kNaN, c.top = 0; }), true},
        {"a minus infinite minimum",
         with([](auto& c) { c.minWidth = 1, c.minHeight = -kInfinity; }), true},
        // Fields that are never read may hold anything.
        {"an infinite maximum", with([](auto& c) { c.maxWidth = kInfinity; }), false, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto geometry = pageWindowGeometry(c.config, largest);
        // ASSERT stops the test before the optional is read when refusal differs from what the row
        // expects.
        ASSERT_EQ(!geometry, c.refused);
        if (geometry) {
            EXPECT_EQ(geometry->topLeft, c.topLeft);
            EXPECT_EQ(geometry->size, c.size);
            EXPECT_EQ(geometry->minimum, c.minimum);
        }
    }
}

}  // namespace
}  // namespace orvane
