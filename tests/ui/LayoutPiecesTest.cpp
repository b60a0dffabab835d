/*
 * Exercises three layout pieces: a grid that asks a factory for each cell and pads it, a width
 * shared by views in a column that only grows, and a row of dots whose scale pulses over time.
 * Hinted is a widget whose size hint the test sets and changes, so each layout result can be
 * worked out in advance.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <utility>
#include <vector>

#include "ui/GridStack.h"
#include "ui/ScalingDotsIndicatorView.h"
#include "ui/SharedWidth.h"

namespace orvane {
namespace {

class Hinted : public QWidget {
public:
    explicit Hinted(QSize hint, QWidget* parent = nullptr) : QWidget(parent), m_hint(hint) {}
    QSize sizeHint() const override { return m_hint; }
    void setHint(QSize hint) {
        m_hint = hint;
        // updateGeometry posts a layout request, so a changed hint reaches the layout only after
        // posted events are sent.
        updateGeometry();
    }

private:
    QSize m_hint;
};

TEST(GridStack, BuildsRowByRow_EachCellPadded) {
    std::vector<std::pair<int, int>> calls;
    std::vector<QWidget*> cells;
    GridStack grid(2, 3, [&](int row, int column) {
        calls.emplace_back(row, column);
        auto* cell = new Hinted(QSize(20, 10));
        cells.push_back(cell);
        return cell;
    });
    // The factory is called row by row, with the column varying fastest.
    EXPECT_EQ(calls,
              (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}));
    grid.resize(grid.sizeHint());
    grid.show();
    // Each 20 by 10 cell takes 28 by 18, a padding of 4 on every side; three columns and two rows
    // give 84 by 36.
    EXPECT_EQ(grid.sizeHint(), QSize(3 * 28, 2 * 18));
    EXPECT_EQ(cells[0]->mapTo(&grid, QPoint()), QPoint(4, 4));
    // cells[4] is row 1, column 1, so it sits one cell pitch across and down, plus the 4 of
    // padding.
    EXPECT_EQ(cells[4]->mapTo(&grid, QPoint()), QPoint(28 + 4, 18 + 4));

    int built = 0;
    GridStack empty(0, 3, [&](int, int) {
        ++built;
        return new QWidget;
    });
    GridStack noColumns(2, 0, [&](int, int) {
        ++built;
        return new QWidget;
    });
    // A zero row or column count builds no cells at all.
    EXPECT_EQ(built, 0);
}

TEST(SharedWidth, ViewsOfAColumnTakeTheWidestWidth_AndKeepIt) {
    QWidget parent;
    SharedWidth width(0);
    auto* column = new QVBoxLayout(&parent);
    std::vector<Hinted*> labels;
    std::vector<QWidget*> frames;
    for (const int natural : {40, 65, 52}) {
        auto* label = new Hinted(QSize(natural, 16));
        labels.push_back(label);
        // All three frames share one width object that starts at 0.
        frames.push_back(sharedWidth(label, width, Qt::AlignTrailing | Qt::AlignVCenter));
        column->addWidget(frames.back(), 0, Qt::AlignLeft);
    }
    parent.show();
    // The widest natural width, 65, becomes the shared width.
    EXPECT_EQ(width.width(), 65);
    for (QWidget* frame : frames) {
        EXPECT_EQ(frame->width(), 65);
    }
    // Trailing alignment: the 40-wide view ends where the widest does.
    EXPECT_EQ(labels[0]->geometry().right(), frames[0]->width() - 1);

    labels[1]->setHint(QSize(30, 16));
    // The posted layout requests are flushed and the layout activated so the new hint is taken in
    // before checking.
    QCoreApplication::sendPostedEvents();
    parent.layout()->activate();
    // Shrinking one view's hint to 30 does not shrink the shared width.
    EXPECT_EQ(width.width(), 65);
    EXPECT_EQ(frames[1]->width(), 65);

    labels[2]->setHint(QSize(90, 16));
    QCoreApplication::sendPostedEvents();
    parent.layout()->activate();
    // A wider hint of 90 raises the shared width, and every frame follows, even one whose view did
    // not change.
    EXPECT_EQ(width.width(), 90);
    EXPECT_EQ(frames[0]->width(), 90);
}

TEST(ScalingDotsIndicatorView, DotsPulseOneAfterAnother) {
    // Before its delay a dot shows at 1.2; the third of three waits a third of a second.
    EXPECT_DOUBLE_EQ(ScalingDotsIndicatorView::dotScale(2, 3, 0.3), 1.2);
    // Dot 0 reaches its low of 0.8 at time 0.6 and is back at 1.2 by 1.2.
    EXPECT_NEAR(ScalingDotsIndicatorView::dotScale(0, 3, 0.6), 0.8, 1e-9);
    EXPECT_NEAR(ScalingDotsIndicatorView::dotScale(0, 3, 1.2), 1.2, 1e-9);
    // Dot 1 starts a sixth later, so at 1/6 + 0.6 it is at the same low point dot 0 reaches at
    // 0.6.
    EXPECT_NEAR(ScalingDotsIndicatorView::dotScale(1, 3, 1.0 / 6 + 0.6), 0.8, 1e-9);
    // Ease-out: most of the swing is done by half time.
    const double half = ScalingDotsIndicatorView::dotScale(0, 3, 0.3);
    EXPECT_LT(half, 1.0);
    EXPECT_GT(half, 0.8);
    // The first and third dots lie 16 either side of the centre.
    EXPECT_EQ(ScalingDotsIndicatorView::dotOffset(0), -16);
    EXPECT_EQ(ScalingDotsIndicatorView::dotOffset(2), 16);
}

TEST(ScalingDotsIndicatorView, AnimatesOnlyWhileShownWithDots) {
    // A view with no dots never animates, even once shown.
    ScalingDotsIndicatorView none(0, 2);
    none.resize(60, 30);
    none.show();
    EXPECT_FALSE(none.isAnimating());

    ScalingDotsIndicatorView three(3, 2);
    three.resize(60, 30);
    EXPECT_FALSE(three.isAnimating());
    three.show();
    // Animation runs only while the view is shown; hiding it stops the animation.
    EXPECT_TRUE(three.isAnimating());
    three.hide();
    EXPECT_FALSE(three.isAnimating());
}

}  // namespace
}  // namespace orvane
