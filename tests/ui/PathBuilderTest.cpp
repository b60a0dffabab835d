/*
 * Checks how SVG path text becomes a QPainterPath: build parses the text with SVGPath, feeds each
 * segment to a PathBuilder in order, and the resulting elements are compared point by point within
 * a tolerance. The cases cover closing, relative commands, commands with no current point, smooth
 * cubic and quadratic reflection, elliptical arcs and their edge cases, and the dropping of
 * unusable coordinates. They also cover rounded rectangles with chosen corners and the corner set.
 * Finally SVGPathView is rendered to check its fill rule and colour.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>
#include <vector>

#include "ui/Palette.h"
#include "ui/PathBuilder.h"
#include "ui/RoundedRectPath.h"
#include "ui/SVGPath.h"
#include "ui/SVGPathView.h"
#include "ui/ThemeSwitch.h"

namespace orvane {
namespace {

using Kind = QPainterPath::ElementType;

// A plain copy of one path element, so paths can be compared element by element.
struct Element {
    Kind type;
    double x;
    double y;
};

std::vector<Element> elementsOf(const QPainterPath& path) {
    std::vector<Element> result;
    for (int i = 0; i < path.elementCount(); ++i) {
        const auto e = path.elementAt(i);
        result.push_back({e.type, e.x, e.y});
    }
    return result;
}

void expectElements(const QPainterPath& path, const std::vector<Element>& expected) {
    const auto actual = elementsOf(path);
    // ASSERT ends the test on a size mismatch, so the loop below never reads past either vector.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].type, expected[i].type) << "element " << i;
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9) << "element " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9) << "element " << i;
    }
}

// The builder keeps the current point and the last controls between adds, which the relative and
// smooth cases rely on.
PathBuilder build(const char* text) {
    PathBuilder builder;
    const SVGPath path(text);
    for (const auto& segment : path.segments()) {
        builder.add(segment);
    }
    return builder;
}

int moveCount(const QPainterPath& path) {
    int moves = 0;
    for (const auto& e : elementsOf(path)) {
        moves += e.type == Kind::MoveToElement ? 1 : 0;
    }
    return moves;
}

// Every point the outline passes through (not the curves' control points) lies on the circle.
void expectOnCircle(const QPainterPath& path, QPointF centre, double radius) {
    const auto elements = elementsOf(path);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (elements[i].type == Kind::CurveToElement) {
            // A cubic takes three elements: CurveToElement holds the first control, then two
            // CurveToDataElements hold the second control and the end point, so skipping two lands
            // on the end point.
            i += 2;  // the first control, the second control, then the end point
        }
        EXPECT_NEAR(std::hypot(elements[i].x - centre.x(), elements[i].y - centre.y()), radius,
                    1e-6)
            << "element " << i;
    }
}

// Short names keep the expected element lists readable.
constexpr auto M = Kind::MoveToElement;
constexpr auto L = Kind::LineToElement;
constexpr auto C = Kind::CurveToElement;
constexpr auto D = Kind::CurveToDataElement;

TEST(SVGPathDrawing, CloseDrawsBackToTheSubpathStart) {
    const auto b = build("M0 0 L10 0 L10 10 Z");
    // Z adds a line back to the subpath's start at (0, 0) and makes that the current point.
    expectElements(b.path(), {{M, 0, 0}, {L, 10, 0}, {L, 10, 10}, {L, 0, 0}});
    EXPECT_EQ(b.currentPoint(), QPointF(0, 0));
    EXPECT_EQ(b.path().currentPosition(), QPointF(0, 0));
}

TEST(SVGPathDrawing, RelativeSegmentsFollowTheCurrentPoint) {
    // Relative values add to the current point: l4 0 from (2, 2) gives (6, 2), m1 1 then moves to
    // (7, 3), and h3 reaches (10, 3).
    expectElements(build("M2 2 l4 0 m1 1 h3").path(),
                   {{M, 2, 2}, {L, 6, 2}, {M, 7, 3}, {L, 10, 3}});
    // A leading m has no current point to follow, so it counts from the origin and lands at (5,
    // 5).
    expectElements(build("m5 5 l1 1").path(), {{M, 5, 5}, {L, 6, 6}});
}

TEST(SVGPathDrawing, SegmentsBeforeAnyPointDrawNothing) {
    // Every drawing command, absolute or relative, is ignored while there is no current point, and
    // leaves none set.
    for (const char* text : {"H5", "c1 1 2 2 3 3", "L4 4", "C1 1 2 2 3 3", "Q1 1 2 2", "l1 1",
                             "A5 5 0 0 1 10 10", "T1 1", "S1 1 2 2", "z"}) {
        const auto b = build(text);
        EXPECT_EQ(b.path().elementCount(), 0) << text;
        EXPECT_EQ(b.currentPoint(), std::nullopt) << text;
    }
}

TEST(SVGPathDrawing, SmoothCubicReflectsThePreviousControl) {
    // S reflects the previous second control (2, 1) about the current point (3, 3), giving the
    // first control (4, 5).
    expectElements(build("M0 0 C1 0 2 1 3 3 S5 6 6 6").path(),
                   {{M, 0, 0}, {C, 1, 0}, {D, 2, 1}, {D, 3, 3}, {C, 4, 5}, {D, 5, 6}, {D, 6, 6}});
    // After a line there is no control to reflect: the current point serves.
    expectElements(build("M0 0 L1 1 S2 2 3 3").path(),
                   {{M, 0, 0}, {L, 1, 1}, {C, 1, 1}, {D, 2, 2}, {D, 3, 3}});
}

TEST(SVGPathDrawing, QuadraticsBecomeCubics_SmoothOnesReflect) {
    const auto b = build("M0 0 Q5 5 10 0 T20 0");
    // A quadratic becomes a cubic whose controls lie two thirds of the way from each end to the
    // quadratic control: (5, 5) from (0, 0) gives (10/3, 10/3), and from (10, 0) gives (20/3,
    // 10/3). T reflects (5, 5) about (10, 0) to (15, -5), which is kept as the last quadratic
    // control.
    expectElements(b.path(), {{M, 0, 0},
                              {C, 10.0 / 3, 10.0 / 3},
                              {D, 20.0 / 3, 10.0 / 3},
                              {D, 10, 0},
                              {C, 10 + 10.0 / 3, -10.0 / 3},
                              {D, 20 - 10.0 / 3, -10.0 / 3},
                              {D, 20, 0}});
    EXPECT_EQ(b.quadraticControl(), QPointF(15, -5));
}

TEST(SVGPathDrawing, TwoHalfCirclesMakeOneCircle) {
    // Both arcs run with large-arc and sweep flags set between opposite points of a radius 8
    // circle, so together they go all round the circle centred at (8, 8).
    const auto b = build("M0 8 A8 8 0 1 1 16 8 A8 8 0 1 1 0 8 Z");
    EXPECT_EQ(moveCount(b.path()), 1);
    expectOnCircle(b.path(), {8, 8}, 8);
    const QRectF bounds = b.path().boundingRect();
    // Bounds of 0 to 16 on both axes show a full circle, not two halves on the same side.
    EXPECT_NEAR(bounds.top(), 0, 1e-6);
    EXPECT_NEAR(bounds.bottom(), 16, 1e-6);
    EXPECT_NEAR(bounds.left(), 0, 1e-6);
    EXPECT_NEAR(bounds.right(), 16, 1e-6);
}

TEST(SVGPathDrawing, EllipticalArcStartsANewSubpath) {
    const auto b = build("M0 0 L2 0 A4 3 0 0 1 10 0");
    EXPECT_EQ(moveCount(b.path()), 2);
    const auto elements = elementsOf(b.path());
    // The arc's subpath opens with a move to the line's end at (2, 0).
    EXPECT_EQ(elements[2].type, M);
    EXPECT_NEAR(elements[2].x, 2, 1e-9);
    EXPECT_NEAR(elements.back().x, 10, 1e-9);
    EXPECT_NEAR(elements.back().y, 0, 1e-9);
    EXPECT_EQ(b.currentPoint(), QPointF(10, 0));

    // The half ellipse of radii 5 and 3 from (0, 0) to (10, 0) swings up to y = -3.
    const auto half = build("M0 0 A5 3 0 0 1 10 0");
    const QRectF bounds = half.path().boundingRect();
    // With the sweep flag set, the arc passes through negative y, above the chord when y points
    // down.
    EXPECT_NEAR(bounds.top(), -3, 1e-6);
    EXPECT_NEAR(bounds.bottom(), 0, 1e-6);
    EXPECT_NEAR(half.path().elementAt(0).x, 0, 1e-9);
    EXPECT_NEAR(half.path().currentPosition().x(), 10, 1e-9);
}

TEST(SVGPathDrawing, ArcEdgeCases) {
    // A zero radius is a straight line.
    expectElements(build("M0 0 A0 5 0 0 1 10 0").path(), {{M, 0, 0}, {L, 10, 0}});
    // An arc back to its start draws nothing.
    const auto still = build("M3 3 A5 5 0 0 1 3 3");
    expectElements(still.path(), {{M, 3, 3}});
    EXPECT_EQ(still.currentPoint(), QPointF(3, 3));
    // Radii too small to reach are enlarged: a half circle of radius 5.
    const auto enlarged = build("M0 0 A1 1 0 0 1 10 0");
    EXPECT_EQ(moveCount(enlarged.path()), 1);
    // Enlarged to 5, the only circle through both ends is centred on their midpoint (5, 0), and
    // half of it is 5 tall.
    expectOnCircle(enlarged.path(), {5, 0}, 5);
    EXPECT_NEAR(enlarged.path().boundingRect().height(), 5, 1e-6);
}

TEST(SVGPathDrawing, RectangleArcWithoutCurrentPointBeginsWithAMove) {
    PathBuilder builder;
    // With no current point the arc begins with a move to its start, (10, 5) on the rectangle's
    // right edge, ends at x 0 and reaches the bottom edge at y 10; the builder is left without a
    // current point.
    builder.add({PathSegmentType::E, {0, 0, 10, 10, 0, std::numbers::pi}});
    const auto elements = elementsOf(builder.path());
    ASSERT_FALSE(elements.empty());
    EXPECT_EQ(elements.front().type, M);
    EXPECT_NEAR(elements.front().x, 10, 1e-9);
    EXPECT_NEAR(elements.front().y, 5, 1e-9);
    EXPECT_NEAR(elements.back().x, 0, 1e-9);
    EXPECT_NEAR(builder.path().boundingRect().bottom(), 10, 1e-6);
    EXPECT_EQ(builder.currentPoint(), std::nullopt);
}

TEST(SVGPathDrawing, VectorAngleIsSigned) {
    const double pi = std::numbers::pi;
    // The angle is signed: from (1, 0) to (0, 1) gives pi/2, to (0, -1) gives -pi/2, and opposite
    // vectors give pi.
    EXPECT_NEAR(PathBuilder::vectorAngle(1, 0, 0, 1), pi / 2, 1e-12);
    EXPECT_NEAR(PathBuilder::vectorAngle(1, 0, 0, -1), -pi / 2, 1e-12);
    EXPECT_NEAR(PathBuilder::vectorAngle(1, 0, -1, 0), pi, 1e-12);
    // Parallel vectors of different length give 0; this case is checked to 1e-7 rather than 1e-12.
    EXPECT_NEAR(PathBuilder::vectorAngle(2, 2, 1, 1), 0, 1e-7);
}

TEST(SVGPathDrawing, UnusableCoordinatesAreDropped) {
    // The line to 1e300 and the arc with radii of 1e-300 ending at x 1e300 are dropped, while the
    // line to (5, 5) is kept.
    const auto b = build("M0 0 L1e300 1e300 L5 5 A1e-300 1e-300 0 0 1 1e300 7");
    for (const auto& e : elementsOf(b.path())) {
        // Every coordinate that remains must be finite and no larger than 1e128 in magnitude.
        EXPECT_TRUE(std::isfinite(e.x) && std::abs(e.x) <= 1e128);
        EXPECT_TRUE(std::isfinite(e.y) && std::abs(e.y) <= 1e128);
    }
    expectElements(b.path(), {{M, 0, 0}, {L, 5, 5}});
}

TEST(RoundedRectPath, RoundsOnlyTheChosenCorners) {
    // k scales each radius to place the corner curve's controls that far from the corner along
    // each edge: 2k along the top and 1k down the right side.
    const double k = 0.447771526;
    const QPainterPath path = roundedRectPath(QRectF(0, 0, 10, 6), MRectCorner::maxXMinY, 2, 1);
    // Only the top-right corner is rounded, with radii of 2 across and 1 down: the outline runs to
    // (8, 0), curves to (10, 1), then takes straight sides back to the start.
    expectElements(path, {{M, 0, 0},
                          {L, 8, 0},
                          {C, 10 - k * 2, 0},
                          {D, 10, k * 1},
                          {D, 10, 1},
                          {L, 10, 6},
                          {L, 0, 6},
                          {L, 0, 0}});
    // MRectCorner works as a set: built from several corners, tested for supersets, and with
    // members removed.
    MRectCorner corners{MRectCorner::minXMinY, MRectCorner::maxXMaxY};
    EXPECT_TRUE(MRectCorner::allCorners.isSuperset(corners));
    corners.remove(MRectCorner::minXMinY);
    EXPECT_EQ(corners, MRectCorner::maxXMaxY);
    // All four corners together have a raw value of 15.
    EXPECT_EQ(MRectCorner::allCorners.rawValue, 15u);
}

TEST(SVGPathView, FillsWithNonZeroWindingInIconColor) {
    // The light appearance is set so the expected IconColor is known.
    ThemeSwitch::instance().setAppearance(Appearance::light);
    // Two squares drawn the same way round: the inner one is no hole under non-zero winding.
    SVGPathView view(SVGPath(std::string_view("M0 0 H16 V16 H0 Z M4 4 H12 V12 H4 Z")));
    view.resize(16, 16);
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(image.pixelColor(8, 8), palette::IconColor.resolve(Appearance::light));
    EXPECT_EQ(image.pixelColor(1, 1), palette::IconColor.resolve(Appearance::light));

    // The other way round the inner square is a hole.
    view.setModel(SVGPath(std::string_view("M0 0 H16 V16 H0 Z M4 4 V12 H12 V4 Z")));
    image.fill(Qt::transparent);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The hole leaves the transparent background as it was.
    EXPECT_EQ(image.pixelColor(8, 8).alpha(), 0);
    EXPECT_EQ(image.pixelColor(1, 1), palette::IconColor.resolve(Appearance::light));
}

}  // namespace
}  // namespace orvane
