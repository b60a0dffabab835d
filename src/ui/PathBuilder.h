#pragma once

#include <QPainterPath>
#include <QPointF>
#include <optional>

#include "ui/PathSegment.h"

namespace orvane {

// Builds the outline of path segments, one segment at a time. Segments that need a current point
// and come before one draw nothing and change nothing. Elements whose coordinates are not finite
// or beyond what the painter can handle are dropped, so no input can upset the drawing.
// Belongs to one build; shares nothing.
class PathBuilder {
public:
    void add(const PathSegment& segment);

    const QPainterPath& path() const { return m_path; }
    std::optional<QPointF> currentPoint() const { return m_current; }
    std::optional<QPointF> cubicControl() const { return m_cubicControl; }
    std::optional<QPointF> quadraticControl() const { return m_quadraticControl; }

    // An SVG elliptical arc from the current point to (x, y); radii too small to reach are
    // enlarged just enough, a zero radius gives a straight line.
    void addEllipticalArc(bool largeArc, bool sweep, double rx, double ry, double rotationDegrees,
                          double x, double y);
    // The part of the ellipse inscribed in the rectangle from the start angle over the sweep
    // (radians; positive runs from +x towards +y), the ellipse turned by the rotation about its
    // centre. A circle continues the current subpath; any other ellipse starts a new one.
    void addArcInRect(double x, double y, double width, double height, double startAngle,
                      double sweep, double rotation);

    // The signed angle in radians from u to v.
    static double vectorAngle(double ux, double uy, double vx, double vy);

private:
    void moveTo(QPointF point);
    void lineTo(QPointF point);
    void cubicTo(QPointF control1, QPointF control2, QPointF end);
    // A quadratic curve drawn as the equivalent cubic from the outline's current point.
    void quadraticTo(QPointF control, QPointF end);
    void clearControls();

    QPainterPath m_path;
    std::optional<QPointF> m_current;
    std::optional<QPointF> m_cubicControl;
    std::optional<QPointF> m_quadraticControl;
    QPointF m_subpathStart;
    bool m_subpathStarted = false;
};

}  // namespace orvane
