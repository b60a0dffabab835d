/*
 * Computes the wrapping layout in two passes. firstItemOfEachLane splits the items into lanes
 * greedily by width, then place walks each lane once to find its content width, height, gap and
 * leading offset and sets every frame. Lanes stack downward from 0.
 */
#include "ui/WrappingLanes.h"

#include <algorithm>

namespace orvane::wrapping {

std::vector<std::size_t> firstItemOfEachLane(const std::vector<Item>& items, double width,
                                             double spacing) {
    std::vector<std::size_t> firsts;
    // Starting at the full width makes the first item, and the first item after a break, fail the
    // fit test and open a lane. For example, with width 100, spacing 8 and widths 40, 40, 40: item
    // 0 opens a lane, item 1 fits (88), and item 2 does not (136), so lanes start at {0, 2}.
    double running = width;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].isNewLine) {
            firsts.push_back(i);
            running = width;
            continue;
        }
        const double w = items[i].size.width();
        if (running + w + spacing > width) {
            firsts.push_back(i);
            running = w;
        } else {
            running += w + spacing;
        }
    }
    return firsts;
}

Placement place(const std::vector<Item>& items, double width, Alignment alignment, Spacing spacing,
                double lineSpacing) {
    Placement placement;
    placement.frames.resize(items.size());
    const std::vector<std::size_t> firsts = firstItemOfEachLane(items, width, spacing.value);
    double top = 0;
    for (std::size_t lane = 0; lane < firsts.size(); ++lane) {
        const std::size_t begin = firsts[lane];
        const std::size_t end = lane + 1 < firsts.size() ? firsts[lane + 1] : items.size();
        // Never zero, because lane starts ascend without repeats. A break lane has height 0 but
        // still adds a lineSpacing.
        const std::size_t count = end - begin;

        double contentWidth = 0;
        double laneHeight = 0;
        for (std::size_t i = begin; i < end; ++i) {
            if (!items[i].isNewLine) {
                contentWidth += items[i].size.width();
                laneHeight = std::max(laneHeight, items[i].size.height());
            }
        }
        const double free = width - contentWidth;

        // The gap between neighbours and the space before the first child.
        double gap = spacing.value;
        double leading = 0;
        const bool sideSpacers = spacing.kind == Spacing::Kind::constant ||
                                 (spacing.kind == Spacing::Kind::dynamic && count == 1);
        // For example, with width 300, dynamic 8 and three children 60 wide: free is 120, the gap
        // is max(8, 60) = 60, and x is 0, 120, 240. Overflowing children make free negative, so
        // the gap falls back to the minimum.
        if (spacing.kind == Spacing::Kind::dynamic && count > 1) {
            gap = std::max(spacing.value, free / static_cast<double>(count - 1));
        } else if (spacing.kind == Spacing::Kind::dynamicIncludingBorders) {
            gap = std::max(spacing.value, free / static_cast<double>(count + 1));
            leading = gap;
        }
        // For example, constant 8 with children 100 and 80, centred in 300: rest is 112, leading
        // is 56, and x is 56 and 164. rest is clamped at 0, so an overlong lane starts at the left
        // edge.
        if (sideSpacers) {
            const double laneWidth = contentWidth + (spacing.kind == Spacing::Kind::constant
                                                         ? gap * static_cast<double>(count - 1)
                                                         : 0);
            const double rest = std::max(0.0, width - laneWidth);
            leading = alignment == Alignment::leading  ? 0
                      : alignment == Alignment::center ? rest / 2
                                                       : rest;
        }

        double x = leading;
        for (std::size_t i = begin; i < end; ++i) {
            const QSizeF size = items[i].isNewLine ? QSizeF() : items[i].size;
            placement.frames[i] = QRectF(QPointF(x, top + (laneHeight - size.height()) / 2), size);
            x += size.width() + gap;
        }
        top += laneHeight;
        if (lane + 1 < firsts.size()) {
            top += lineSpacing;
        }
    }
    placement.height = top;
    return placement;
}

}  // namespace orvane::wrapping
