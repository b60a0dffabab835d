#pragma once

#include <QWidget>
#include <functional>

namespace orvane {

// Rows of cells made by a builder, called row by row from (0, 0). Each row is a centred line of
// its cells, each cell padded by smallPadding on every edge, with no other spacing. Main thread.
class GridStack : public QWidget {
    Q_OBJECT

public:
    using CellBuilder = std::function<QWidget*(int row, int column)>;

    // Negative counts count as 0. The cells become children of the grid.
    GridStack(int rows, int columns, const CellBuilder& content, QWidget* parent = nullptr);

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }

private:
    int m_rows;
    int m_columns;
};

}  // namespace orvane
