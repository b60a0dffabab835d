#pragma once

#include <QRectF>
#include <QSizeF>
#include <cstddef>
#include <vector>

// The arithmetic of the wrapping row layout, free of widgets: which item opens each lane, and
// where every item goes.
namespace orvane::wrapping {

// How children of a lane are spaced.
struct Spacing {
    enum class Kind {
        constant,                // exactly `value` between neighbours, lane placed by alignment
        dynamic,                 // spread over the full width, at least `value` apart
        dynamicIncludingBorders  // as dynamic, with gaps of at least `value` at both ends too
    };
    Kind kind = Kind::constant;
    double value = 0;

    static constexpr Spacing constant(double gap) { return {Kind::constant, gap}; }
    static constexpr Spacing dynamic(double minSpacing) { return {Kind::dynamic, minSpacing}; }
    static constexpr Spacing dynamicIncludingBorders(double minSpacing) {
        return {Kind::dynamicIncludingBorders, minSpacing};
    }
};

enum class Alignment { leading, center, trailing };

// One child: its natural size, or a forced lane break (which shows nothing).
struct Item {
    bool isNewLine = false;
    QSizeF size;

    static Item newLine() { return {true, {}}; }
    static Item view(QSizeF size) { return {false, size}; }
};

// Ascending indices of the items that open each lane. An item opens a lane when it does not fit
// what is left of the width (a child wider than the width stands alone, unshrunk), and the spacing
// is counted after every child. A line break opens a lane of its own.
std::vector<std::size_t> firstItemOfEachLane(const std::vector<Item>& items, double width,
                                             double spacing);

struct Placement {
    std::vector<QRectF> frames;  // one per item, in the layout's coordinates; breaks are empty
    double height = 0;           // 0 with no items
};

// Where every item goes in the width: lanes top to bottom, `lineSpacing` apart, each as high as
// its tallest child, children centred vertically in their lane.
Placement place(const std::vector<Item>& items, double width, Alignment alignment, Spacing spacing,
                double lineSpacing);

}  // namespace orvane::wrapping
