/*
 * Builds outlines as QPainterPaths. roundedRectPath runs clockwise on screen from the top edge,
 * turning each chosen corner into a cubic curve and leaving the others sharp. arcPath draws one
 * circular arc from radian angles in either direction.
 */
#include "ui/RoundedRectPath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvane {

QPainterPath roundedRectPath(const QRectF& rect, MRectCorner corners, double rx, double ry) {
    // Distance of the control points from the corner, as a fraction of the radius.
    constexpr double k = 0.447771526;
    const QRectF box = rect.normalized();
    const double minX = box.left();
    const double maxX = box.right();
    const double minY = box.top();
    const double maxY = box.bottom();
    const QPointF origin = rect.topLeft();

    QPainterPath path;
    path.moveTo(corners.contains(MRectCorner::minXMinY) ? origin.x() + rx : origin.x(), origin.y());
    const auto corner = [&](MRectCorner which, QPointF at, QPointF in, QPointF out) {
        // in and out are unit steps along the edge arriving at and leaving the corner.
        if (!corners.contains(which)) {
            path.lineTo(at);
            return;
        }
        const QPointF arriving(in.x() * rx, in.y() * ry);
        const QPointF leaving(out.x() * rx, out.y() * ry);
        path.lineTo(at - arriving);
        // With the corner at (10, 0), in (1, 0), out (0, 1) and both radii 2: a line to (8, 0),
        // then a curve through control points near (9.10, 0) and (10, 0.90) to (10, 2).
        path.cubicTo(at - k * arriving, at + k * leaving, at + leaving);
    };
    corner(MRectCorner::maxXMinY, {maxX, minY}, {1, 0}, {0, 1});
    corner(MRectCorner::maxXMaxY, {maxX, maxY}, {0, 1}, {-1, 0});
    corner(MRectCorner::minXMaxY, {minX, maxY}, {-1, 0}, {0, -1});
    corner(MRectCorner::minXMinY, origin, {0, -1}, {1, 0});
    path.closeSubpath();
    return path;
}

QPainterPath arcPath(QPointF centre, double radius, double startAngle, double endAngle,
                     bool clockwise) {
    constexpr double twoPi = 2 * std::numbers::pi;
    // The sign is forced to the direction: from 0 to pi/2, clockwise sweeps pi/2 and
    // counterclockwise pi/2 - 2pi = -3pi/2. Equal angles sweep nothing.
    double sweep = std::fmod(endAngle - startAngle, twoPi);
    if (clockwise && sweep < 0) {
        sweep += twoPi;
    } else if (!clockwise && sweep > 0) {
        sweep -= twoPi;
    }
    constexpr double degreesPerRadian = 57.29577951308232;
    const QRectF rect(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path;
    // Qt counts angles counterclockwise in degrees, so the radians are negated and converted.
    path.arcMoveTo(rect, -startAngle * degreesPerRadian);
    path.arcTo(rect, -startAngle * degreesPerRadian, -sweep * degreesPerRadian);
    return path;
}

}  // namespace orvane
