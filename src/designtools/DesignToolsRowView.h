#pragma once

#include <vector>

#include <QWidget>

#include "designtools/DesignToolsRow.h"

class QLabel;

namespace orvane {

class DesignToolsButton;
class FillerView;
class HomeViewModel;

// One row of the design tools page, drawn from its description: 20 points of padding around a
// leading-aligned column of the optional title (one line, 80 points wide, with a tooltip), the
// lines of buttons and blanks, and the filler of the rows that end with one. GUI thread only.
class DesignToolsRowView : public QWidget {
    Q_OBJECT

public:
    static constexpr int padding = 20;
    static constexpr int titleWidth = 80;

    DesignToolsRowView(HomeViewModel& root, const DesignToolsRow& row, QWidget* parent = nullptr);

    QLabel* title() const { return m_title; }
    FillerView* filler() const { return m_filler; }
    // The slot widgets of each line, in order.
    const std::vector<std::vector<QWidget*>>& lines() const { return m_lines; }
    // The working button at that position, null for a blank.
    DesignToolsButton* buttonAt(std::size_t line, std::size_t index) const;
    bool endsWithFiller() const { return m_filler != nullptr; }

private:
    QLabel* m_title = nullptr;
    FillerView* m_filler = nullptr;
    std::vector<std::vector<QWidget*>> m_lines;
};

}  // namespace orvane
