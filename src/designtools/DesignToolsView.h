#pragma once

#include <QWidget>

#include "app/TitleBar.h"

namespace orvane {

class BaseToolView;
class DesignToolsRowView;
class DesignToolsViewModel;
class HomeViewModel;

// The design tools page, 273 points wide: the tool frame around three bands of two rows each,
// alignment and size, selection and rotation, dock and an invisible placeholder, split by
// dividers. Each row holds a view model of its own, made with the page. The alignment row's
// reference button follows the root view model's reference. GUI thread only.
class DesignToolsView : public QWidget {
    Q_OBJECT

public:
    static constexpr int pageWidth = 273;

    DesignToolsView(DesignToolsViewModel& viewModel, HomeViewModel& root, TitleBar::HelpAction help,
                    QWidget* parent = nullptr);

    DesignToolsViewModel& viewModel() const { return m_viewModel; }
    BaseToolView* frame() const { return m_frame; }
    // The three bands, top to bottom.
    QWidget* band(int index) const { return m_bands[index]; }
    DesignToolsRowView* alignmentRow() const { return m_alignment; }
    DesignToolsRowView* sizeRow() const { return m_size; }
    DesignToolsRowView* selectionRow() const { return m_selection; }
    DesignToolsRowView* rotationRow() const { return m_rotation; }
    DesignToolsRowView* dockRow() const { return m_dock; }
    DesignToolsRowView* placeholder() const { return m_placeholder; }

private:
    DesignToolsViewModel& m_viewModel;
    BaseToolView* m_frame = nullptr;
    QWidget* m_bands[3] = {};
    DesignToolsRowView* m_alignment = nullptr;
    DesignToolsRowView* m_size = nullptr;
    DesignToolsRowView* m_selection = nullptr;
    DesignToolsRowView* m_rotation = nullptr;
    DesignToolsRowView* m_dock = nullptr;
    DesignToolsRowView* m_placeholder = nullptr;
};

}  // namespace orvane
