#pragma once

#include <functional>

#include <QWidget>

#include "app/ToolKind.h"

class QAbstractButton;

namespace orvane {

// The tools menu's action for one tool: the readiness check (PowerPoint for the design tools, the
// chosen host for the others), then, with an application delegate, the sidebar flag cleared, the
// tool's window opened or brought to the front, and its registered view model refreshed.
void openToolFromMenu(ToolKind kind);

// One full-width menu row: an icon centred in a column at least `iconWidth` wide, a label, and
// empty space that still takes clicks. GUI thread only.
QAbstractButton* sidebarMenuButton(const QString& iconName, const QString& label, int iconWidth,
                                   std::function<void()> action, QWidget* parent);

// The menu of the four tools, in the order of the tool kinds. GUI thread only.
class ToolsMenuView : public QWidget {
    Q_OBJECT

public:
    explicit ToolsMenuView(QWidget* parent = nullptr);

    QAbstractButton* entry(ToolKind kind) const;

private:
    std::vector<QAbstractButton*> m_entries;
};

}  // namespace orvane
