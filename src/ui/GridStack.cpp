/*
 * Builds the whole grid once, in the constructor: a vertical stack of horizontal lines, each cell
 * a plain widget whose padded box holds the builder's view. Nothing is rebuilt later, and the
 * counts only record what was built.
 */
#include "ui/GridStack.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/Metrics.h"

namespace orvane {

GridStack::GridStack(int rows, int columns, const CellBuilder& content, QWidget* parent)
    : QWidget(parent), m_rows(std::max(0, rows)), m_columns(std::max(0, columns)) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    // smallPadding is 4, so the contents of neighbouring cells sit 8 apart and 4 from the grid's
    // edge.
    const int padding = static_cast<int>(metrics::smallPadding);
    for (int row = 0; row < m_rows; ++row) {
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        for (int column = 0; column < m_columns; ++column) {
            auto* cell = new QWidget(this);
            auto* box = new QVBoxLayout(cell);
            box->setContentsMargins(padding, padding, padding, padding);
            box->setSpacing(0);
            // A null view still leaves an empty padded cell widget in its place in the row.
            if (QWidget* view = content(row, column)) {
                box->addWidget(view);
            }
            line->addWidget(cell, 0, Qt::AlignVCenter);
        }
        stack->addLayout(line);
        // Centring each line keeps rows whose contents differ in width centred under one another.
        stack->setAlignment(line, Qt::AlignHCenter);
    }
}

}  // namespace orvane
