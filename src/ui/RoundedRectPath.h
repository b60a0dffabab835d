#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <initializer_list>

namespace orvane {

// A set of rectangle corners, one bit each.
struct MRectCorner {
    std::uint64_t rawValue = 0;

    static const MRectCorner minXMinY;    // 1
    static const MRectCorner maxXMinY;    // 2
    static const MRectCorner minXMaxY;    // 4
    static const MRectCorner maxXMaxY;    // 8
    static const MRectCorner allCorners;  // 15

    constexpr MRectCorner() = default;
    constexpr explicit MRectCorner(std::uint64_t raw) : rawValue(raw) {}
    constexpr MRectCorner(std::initializer_list<MRectCorner> members) {
        for (const MRectCorner member : members) {
            rawValue |= member.rawValue;
        }
    }

    constexpr bool contains(MRectCorner other) const {
        return (rawValue & other.rawValue) == other.rawValue;
    }
    constexpr bool isEmpty() const { return rawValue == 0; }
    constexpr bool isSubset(MRectCorner other) const { return other.contains(*this); }
    constexpr bool isSuperset(MRectCorner other) const { return contains(other); }
    constexpr MRectCorner united(MRectCorner other) const {
        return MRectCorner(rawValue | other.rawValue);
    }
    constexpr MRectCorner intersected(MRectCorner other) const {
        return MRectCorner(rawValue & other.rawValue);
    }
    constexpr MRectCorner symmetricDifference(MRectCorner other) const {
        return MRectCorner(rawValue ^ other.rawValue);
    }
    constexpr void insert(MRectCorner other) { rawValue |= other.rawValue; }
    constexpr void remove(MRectCorner other) { rawValue &= ~other.rawValue; }

    friend constexpr bool operator==(MRectCorner, MRectCorner) = default;
};

inline constexpr MRectCorner MRectCorner::minXMinY{1};
inline constexpr MRectCorner MRectCorner::maxXMinY{2};
inline constexpr MRectCorner MRectCorner::minXMaxY{4};
inline constexpr MRectCorner MRectCorner::maxXMaxY{8};
inline constexpr MRectCorner MRectCorner::allCorners{15};

// The outline of a rectangle whose chosen corners are rounded by the radii, clockwise on screen
// from the top edge.
QPainterPath roundedRectPath(const QRectF& rect, MRectCorner corners, double rx, double ry);

// An outline holding one circular arc (angles in radians). Clockwise on screen means angles that
// grow, since y grows downwards.
QPainterPath arcPath(QPointF centre, double radius, double startAngle, double endAngle,
                     bool clockwise);

}  // namespace orvane
