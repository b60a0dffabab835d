/*
 * Checks the wrapping layout in two layers. The first is the pure functions: firstItemOfEachLane
 * decides where lanes break, and place turns items into frames and a total height for a given
 * width, alignment and spacing. The second is the WrappingHStack layout, which feeds its child
 * widgets' size hints through the same rules. Items are built from plain widths, so each expected
 * frame can be worked out by hand from the numbers in the case.
 */
#include <gtest/gtest.h>

#include <QWidget>
#include <vector>

#include "ui/WrappingHStack.h"
#include "ui/WrappingLanes.h"

namespace orvane {
namespace {

using wrapping::Alignment;
using wrapping::Item;
using wrapping::Spacing;

// A negative entry becomes a line break and any other a view of that width and height 10, so
// newLine (-1) in a list marks a break.
std::vector<Item> widths(std::initializer_list<double> list) {
    std::vector<Item> items;
    for (const double w : list) {
        items.push_back(w < 0 ? Item::newLine() : Item::view(QSizeF(w, 10)));
    }
    return items;
}

constexpr double newLine = -1;

// firsts holds the index of the item that opens each lane, in order.
struct LaneCase {
    const char* name;
    std::vector<Item> items;
    double width;
    double spacing;
    std::vector<std::size_t> firsts;
};

TEST(WrappingLanes, LaneBreaking) {
    // Worked breaks at width 100 and spacing 8: 30 + 38 + 33 = 101 > 100, so item 2 opens a lane.
    // A 150-wide item gets a lane to itself. With spacing 1, 40 + 41 = 81 > 80.
    const std::vector<LaneCase> cases = {
        {"NoItemsNoLane", {}, 100, 8, {}},
        {"FirstItemOpensTheFirstLane", widths({30}), 100, 8, {0}},
        // 30 + (30 + 8) + (24 + 8) = 100: exactly full stays in the lane.
        {"ExactFitStays", widths({30, 30, 24}), 100, 8, {0}},
        {"OneMoreBreaks", widths({30, 30, 25}), 100, 8, {0, 2}},
        {"WiderThanTheWidthStandsAlone", widths({20, 150, 20}), 100, 8, {0, 1, 2}},
        {"BreakAsFirstItemFormsTheFirstLane", widths({newLine, 20, 20}), 100, 8, {0, 1}},
        {"BreakOpensALaneOfItsOwn", widths({20, newLine, 20}), 100, 8, {0, 1, 2}},
        {"SpacingCountedAfterEveryChild", widths({40, 40}), 80, 1, {0, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wrapping::firstItemOfEachLane(c.items, c.width, c.spacing), c.firsts) << c.name;
    }
}

TEST(WrappingLanes, ConstantSpacingPacksTowardsTheAlignment) {
    const auto items = widths({20, 30, 60});  // lanes: [20, 30], [60]
    // 20 + 10 + 30 = 60 fits in 100, but adding 10 + 60 would make 130, so the 60 item opens lane
    // two at y = 10 (lane height) + 5 (lane spacing) = 15, and the height is 15 + 10 = 25.
    const auto lead = wrapping::place(items, 100, Alignment::leading, Spacing::constant(10), 5);
    EXPECT_EQ(lead.frames[0], QRectF(0, 0, 20, 10));
    EXPECT_EQ(lead.frames[1], QRectF(30, 0, 30, 10));
    EXPECT_EQ(lead.frames[2], QRectF(0, 15, 60, 10));
    EXPECT_EQ(lead.height, 25);

    // Both lanes are 60 wide (20 + 10 + 30, and 60), so centring puts each at (100 - 60) / 2 = 20.
    const auto centre = wrapping::place(items, 100, Alignment::center, Spacing::constant(10), 5);
    EXPECT_EQ(centre.frames[0].x(), 20);  // lane of 60 in 100
    EXPECT_EQ(centre.frames[2].x(), 20);
    const auto trail = wrapping::place(items, 100, Alignment::trailing, Spacing::constant(10), 5);
    EXPECT_EQ(trail.frames[1].right(), 100);
    EXPECT_EQ(trail.frames[2].right(), 100);
}

TEST(WrappingLanes, DynamicSpacingSpreadsAcrossTheWidth) {
    // Three items take 60 of 100; the 40 left over is split over the two inner gaps, 20 each,
    // giving x = 0, 40, 80.
    const auto spread =
        wrapping::place(widths({20, 20, 20}), 100, Alignment::leading, Spacing::dynamic(4), 0);
    EXPECT_EQ(spread.frames[0].x(), 0);
    EXPECT_EQ(spread.frames[1].x(), 40);
    EXPECT_EQ(spread.frames[2].right(), 100);
    // A lone item is placed by the alignment.
    const auto alone =
        wrapping::place(widths({20}), 100, Alignment::trailing, Spacing::dynamic(4), 0);
    EXPECT_EQ(alone.frames[0].x(), 80);
    // With borders the gaps sit at both ends too.
    const auto borders = wrapping::place(widths({20, 20, 20}), 100, Alignment::leading,
                                         Spacing::dynamicIncludingBorders(4), 0);
    // The 40 left over is split over four gaps of 10, the two outer ones included: x = 10, 40, 70.
    EXPECT_EQ(borders.frames[0].x(), 10);
    EXPECT_EQ(borders.frames[1].x(), 40);
    EXPECT_EQ(borders.frames[2].x(), 70);
}

TEST(WrappingLanes, LanesAreAsHighAsTheirTallestChild_ChildrenCentred) {
    std::vector<Item> items = {Item::view({40, 10}), Item::view({40, 30}), Item::newLine(),
                               Item::view({40, 20})};
    const auto placement = wrapping::place(items, 100, Alignment::leading, Spacing::constant(0), 2);
    // Lane one is 30 high, so the 10-high item is centred at (30 - 10) / 2 = 10.
    EXPECT_EQ(placement.frames[0].y(), 10);
    EXPECT_EQ(placement.frames[1].y(), 0);
    // The break's lane shows nothing yet is separated like any lane.
    EXPECT_EQ(placement.frames[3].y(), 30 + 2 + 0 + 2);
    // Lane three starts at 34 and is 20 high: 34 + 20 = 54. With no items there is no lane spacing
    // either, so the height is 0.
    EXPECT_EQ(placement.height, 54);
    EXPECT_EQ(wrapping::place({}, 100, Alignment::leading, Spacing::constant(0), 2).height, 0);
}

// Reports a fixed size hint, so the layout works from known child sizes.
class FixedHint : public QWidget {
public:
    FixedHint(QSize hint, QWidget* parent) : QWidget(parent), m_hint(hint) {}
    QSize sizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};

TEST(WrappingHStack, PlacesChildWidgetsInLanes) {
    QWidget host;
    auto* layout = new WrappingHStack(&host, WrappingHStack::Alignment::leading,
                                      WrappingHStack::Spacing::constant(10), 4);
    auto* a = new FixedHint({50, 20}, &host);
    auto* b = new FixedHint({50, 20}, &host);
    auto* c = new FixedHint({30, 20}, &host);
    auto* hidden = new FixedHint({30, 20}, &host);
    hidden->hide();
    layout->addWidget(a);
    layout->addWidget(hidden);
    layout->addWidget(b);
    layout->addNewLine();
    layout->addWidget(c);
    // The hidden widget takes no place. At 200, a and b share a lane (50 + 10 + 50 = 110); at 100
    // they split, which adds a lane.
    EXPECT_EQ(layout->heightForWidth(200), 20 + 4 + 0 + 4 + 20);
    EXPECT_EQ(layout->heightForWidth(100), 20 + 4 + 20 + 4 + 0 + 4 + 20);
    layout->setGeometry(QRect(0, 0, 200, 100));
    EXPECT_EQ(a->geometry(), QRect(0, 0, 50, 20));
    EXPECT_EQ(b->geometry(), QRect(60, 0, 50, 20));
    // c sits below lane one (20), the spacing (4), the empty break lane (0) and the spacing again
    // (4): y = 28.
    EXPECT_EQ(c->geometry(), QRect(0, 28, 30, 20));
}

}  // namespace
}  // namespace orvane
