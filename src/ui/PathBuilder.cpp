/*
 * Turns SVG-style path segments into a QPainterPath. add dispatches on the segment type, resolving
 * relative values against the current point and keeping the subpath start and the last cubic or
 * quadratic control, which the smooth S and T segments reflect. Quadratics become equivalent
 * cubics; elliptical arcs are converted from endpoint form to centre form and drawn through
 * addArcInRect as circle arcs, transformed when not circular. Points are checked by usable before
 * moves, lines and curves are added, and arcs are checked by their inputs and, when transformed,
 * by their output.
 */
#include "ui/PathBuilder.h"

#include <QRectF>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvane {

namespace {

// Converts radians to degrees, which the painter's arc functions take.
constexpr double degreesPerRadian = 57.29577951308232;
constexpr double twoPi = 2 * std::numbers::pi;

// The painter ignores (with a warning) coordinates beyond this; we drop them silently instead.
bool usable(double value) {
    return std::isfinite(value) && std::abs(value) <= 1e128;
}

bool usable(QPointF point) {
    return usable(point.x()) && usable(point.y());
}

bool usable(const QPainterPath& path) {
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        if (!usable(element.x) || !usable(element.y)) {
            return false;
        }
    }
    return true;
}

// Reads data[index] and data[index + 1] unchecked; add has already compared the size with
// valuesPerGroup.
QPointF point(const PathSegment& segment, std::size_t index) {
    return {segment.data[index], segment.data[index + 1]};
}

// Points along the arc at centre + radius × (cos θ, sin θ); the painter measures its angles in
// degrees the other way round, so they are negated.
void appendCircularArc(QPainterPath& path, QPointF centre, double radius, double startAngle,
                       double sweep) {
    // The circle's bounding square: centre (5, 5) and radius 2 give (3, 3, 4, 4).
    const QRectF rect(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // An empty path first moves to the arc's start; otherwise arcTo joins the arc to the current
    // position with a line.
    if (path.elementCount() == 0) {
        path.arcMoveTo(rect, -startAngle * degreesPerRadian);
    }
    // A positive sweep, running from +x towards +y, becomes a negative sweep for the painter: π/2
    // radians becomes -90 degrees.
    path.arcTo(rect, -startAngle * degreesPerRadian, -sweep * degreesPerRadian);
}

}  // namespace

void PathBuilder::clearControls() {
    m_cubicControl.reset();
    m_quadraticControl.reset();
}

void PathBuilder::moveTo(QPointF p) {
    if (usable(p)) {
        m_path.moveTo(p);
    }
}

void PathBuilder::lineTo(QPointF p) {
    if (usable(p)) {
        m_path.lineTo(p);
    }
}

void PathBuilder::cubicTo(QPointF c1, QPointF c2, QPointF end) {
    if (usable(c1) && usable(c2) && usable(end)) {
        m_path.cubicTo(c1, c2, end);
    }
}

void PathBuilder::quadraticTo(QPointF k, QPointF e) {
    // The start is the path's own current position, the point the painter will draw from.
    const QPointF b = m_path.currentPosition();
    constexpr double twoThirds = 2.0 / 3.0;
    // Each cubic control lies two thirds of the way from its end towards the quadratic's control:
    // from (0, 0) via (3, 3) to (6, 0) gives (2, 2) and (4, 2).
    cubicTo(b + twoThirds * (k - b), e + twoThirds * (k - e), e);
}

void PathBuilder::add(const PathSegment& segment) {
    // Segments with fewer values than valuesPerGroup gives for their type are ignored whole, so
    // every d[...] and point() read below stays in range.
    if (segment.data.size() < valuesPerGroup(segment.type)) {
        return;
    }
    const auto& d = segment.data;
    using T = PathSegmentType;
    const T type = segment.type;

    if (type == T::M || type == T::m) {
        QPointF p = point(segment, 0);
        // A relative move with no current point yet is taken as absolute.
        if (type == T::m && m_current) {
            p += *m_current;
        }
        moveTo(p);
        m_current = p;
        m_subpathStart = p;
        m_subpathStarted = true;
        clearControls();
        return;
    }
    if (type == T::z) {
        // Before any move, z only closes the path; after one, it draws back to the subpath's start
        // and makes that the current point.
        if (m_subpathStarted) {
            lineTo(m_subpathStart);
            m_current = m_subpathStart;
            clearControls();
        }
        m_path.closeSubpath();
        return;
    }
    // E is absolute and needs no current point, so it is handled before the check below; it leaves
    // the current point and controls as they were.
    if (type == T::E) {
        addArcInRect(d[0], d[1], d[2], d[3], d[4], d[5], 0);
        return;
    }

    // Everything else continues from a current point. Absolute lines and curves before any move
    // are skipped like the relative ones: there is nowhere to draw them from.
    if (!m_current) {
        return;
    }
    const QPointF p = *m_current;
    switch (type) {
        case T::L:
        case T::l: {
            const QPointF end = type == T::l ? point(segment, 0) + p : point(segment, 0);
            lineTo(end);
            m_current = end;
            clearControls();
            break;
        }
        case T::H:
        case T::h:
        case T::V:
        case T::v: {
            QPointF end = p;
            if (type == T::H) {
                end.setX(d[0]);
            } else if (type == T::h) {
                end.setX(p.x() + d[0]);
            } else if (type == T::V) {
                end.setY(d[0]);
            } else {
                end.setY(p.y() + d[0]);
            }
            lineTo(end);
            m_current = end;
            clearControls();
            break;
        }
        case T::C:
        case T::c: {
            // Relative curves add the current point to all three points, not just to the end.
            const QPointF offset = type == T::c ? p : QPointF();
            const QPointF c1 = point(segment, 0) + offset;
            const QPointF c2 = point(segment, 2) + offset;
            const QPointF end = point(segment, 4) + offset;
            cubicTo(c1, c2, end);
            m_current = end;
            m_cubicControl = c2;
            m_quadraticControl.reset();
            break;
        }
        case T::S:
        case T::s: {
            const QPointF offset = type == T::s ? p : QPointF();
            // The first control mirrors the last cubic control about the current point: p = (4, 0)
            // and a last control of (3, 1) give (5, -1). With no recorded cubic control it is the
            // current point itself.
            const QPointF c1 = m_cubicControl ? 2 * p - *m_cubicControl : p;
            const QPointF c2 = point(segment, 0) + offset;
            const QPointF end = point(segment, 2) + offset;
            cubicTo(c1, c2, end);
            m_current = end;
            m_cubicControl = c2;
            m_quadraticControl.reset();
            break;
        }
        case T::Q:
        case T::q:
        case T::T:
        case T::t: {
            QPointF k;
            QPointF e;
            if (type == T::Q || type == T::q) {
                const QPointF offset = type == T::q ? p : QPointF();
                k = point(segment, 0) + offset;
                e = point(segment, 2) + offset;
            } else {
                // T mirrors the last quadratic control in the same way, which is why k is recorded
                // below even when it was derived.
                k = m_quadraticControl ? 2 * p - *m_quadraticControl : p;
                e = type == T::t ? point(segment, 0) + p : point(segment, 0);
            }
            quadraticTo(k, e);
            m_current = e;
            m_quadraticControl = k;
            m_cubicControl.reset();
            break;
        }
        case T::A:
        case T::a: {
            const QPointF end = type == T::a ? point(segment, 5) + p : point(segment, 5);
            // The flags arrive as numbers and count as set above 0.5; addEllipticalArc moves the
            // current point and clears the controls itself.
            addEllipticalArc(d[3] > 0.5, d[4] > 0.5, d[0], d[1], d[2], end.x(), end.y());
            break;
        }
        case T::e:
            // Only the rectangle's corner is relative; the size and angles are used as given, and
            // the current point stays where it was.
            addArcInRect(d[0] + p.x(), d[1] + p.y(), d[2], d[3], d[4], d[5], 0);
            break;
        // These types returned earlier; they are listed so that the switch covers them as well.
        case T::M:
        case T::m:
        case T::z:
        case T::E:
            break;
    }
}

double PathBuilder::vectorAngle(double ux, double uy, double vx, double vy) {
    // The sign follows the cross product: from u = (1, 0), v = (0, 1) gives +π/2 and v = (0, -1)
    // gives -π/2.
    const double sign = ux * vy - uy * vx < 0 ? -1.0 : 1.0;
    const double q =
        (ux * vx + uy * vy) / (std::sqrt(ux * ux + uy * uy) * std::sqrt(vx * vx + vy * vy));
    // Rounding can push the cosine slightly past ±1, where acos would give NaN; such values are
    // clamped to π and 0.
    if (q < -1) {
        return sign * std::numbers::pi;
    }
    if (q > 1) {
        return 0;
    }
    return sign * std::acos(q);
}

void PathBuilder::addEllipticalArc(bool largeArc, bool sweep, double rx, double ry,
                                   double rotationDegrees, double x2, double y2) {
    if (!m_current) {
        return;
    }
    const double x1 = m_current->x();
    const double y1 = m_current->y();
    // A zero-length arc draws nothing but still becomes the current point below.
    if (x2 != x1 || y2 != y1) {
        if (rx == 0 || ry == 0) {
            lineTo({x2, y2});
        } else {
            // Endpoint to centre form: half the chord is rotated into the ellipse's own axes.
            const double phi = rotationDegrees * std::numbers::pi / 180;
            const double c = std::cos(phi);
            const double s = std::sin(phi);
            const double dx = (x1 - x2) / 2;
            const double dy = (y1 - y2) / 2;
            const double x1p = c * dx + s * dy;
            const double y1p = -s * dx + c * dy;
            // lambda above 1 means the radii cannot span the endpoints, and both grow by √lambda:
            // from (0, 0) to (4, 0) with radii 1, lambda is 4 and the radii become 2.
            const double lambda = x1p * x1p / (rx * rx) + y1p * y1p / (ry * ry);
            const double k = lambda > 1 ? std::sqrt(lambda) : 1;
            const double rX = k * std::abs(rx);
            const double rY = k * std::abs(ry);
            const double r = (rX * rX * rY * rY - rX * rX * y1p * y1p - rY * rY * x1p * x1p) /
                             (rX * rX * y1p * y1p + rY * rY * x1p * x1p);
            // f scales the centre's offset from the chord's midpoint; a non-positive r, as when
            // the radii were just enlarged to fit, or an f at or below 0.01, puts the centre on
            // the midpoint.
            double f = r > 0 ? std::sqrt(r) : 0;
            if (f <= 0.01) {
                f = 0;
            }
            // Which of the two possible centres is taken depends on whether the large-arc and
            // sweep flags differ.
            const double sigma = largeArc != sweep ? 1.0 : -1.0;
            const double cxp = sigma * f * rX * y1p / rY;
            const double cyp = -sigma * f * rY * x1p / rX;
            const double cx = c * cxp - s * cyp + (x1 + x2) / 2;
            const double cy = s * cxp + c * cyp + (y1 + y2) / 2;
            const double ux = (x1p - cxp) / rX;
            const double uy = (y1p - cyp) / rY;
            const double vx = (-x1p - cxp) / rX;
            const double vy = (-y1p - cyp) / rY;
            // From (0, 0) to (2, 0) with radii 1 and no rotation: f is 0, the centre is (1, 0),
            // theta1 is π and delta is π, which becomes -π when sweep is clear.
            const double theta1 = vectorAngle(1, 0, ux, uy);
            double delta = vectorAngle(ux, uy, vx, vy);
            // delta is made positive when sweep is set and negative otherwise: -π/2 with sweep set
            // becomes 3π/2.
            if (delta > 0) {
                delta = std::fmod(delta, twoPi);
                if (!sweep) {
                    delta -= twoPi;
                }
            } else if (delta < 0) {
                const double m = std::fmod(-delta, twoPi);
                delta = sweep ? twoPi - m : -m;
            }
            // The rectangle spans the possibly enlarged radii around the centre, and phi turns it
            // back to the ellipse's rotation.
            addArcInRect(cx - rX, cy - rY, 2 * rX, 2 * rY, theta1, delta, phi);
        }
    }
    // The current point becomes the requested end even when the arc was drawn as a line or not at
    // all, and a smooth curve after an arc has no control to reflect.
    m_current = QPointF(x2, y2);
    clearControls();
}

void PathBuilder::addArcInRect(double x, double y, double width, double height, double startAngle,
                               double sweep, double rotation) {
    // Any unusable input drops the whole arc before anything is added.
    for (const double value : {x, y, width, height, startAngle, sweep, rotation}) {
        if (!usable(value)) {
            return;
        }
    }
    const QPointF centre(x + width / 2, y + height / 2);
    if (width == height && rotation == 0) {
        appendCircularArc(m_path, centre, width / 2, startAngle, sweep);
        return;
    }
    // Other ellipses start as a circle of the larger diameter at the origin, then are scaled on
    // each axis, rotated and moved to the centre: a 4 by 2 rectangle gives a radius-2 circle
    // squeezed to half its height.
    const double d = std::max(width, height);
    // A 0 by 0 rectangle draws nothing.
    if (d == 0) {
        return;
    }
    QPainterPath arc;
    appendCircularArc(arc, QPointF(), d / 2, startAngle, sweep);
    QTransform transform;
    transform.translate(centre.x(), centre.y());
    transform.rotateRadians(rotation);
    transform.scale(width / d, height / d);
    const QPainterPath placed = transform.map(arc);
    // Moving and scaling can carry an arc past the painter's range, so the placed arc is checked
    // as a whole and dropped if any element fails.
    if (usable(placed)) {
        m_path.addPath(placed);
    }
}

}  // namespace orvane
