#pragma once

#include <vector>

#include "app/ToolKind.h"
#include "ui/OutlinedMenu.h"

class QAction;

namespace orvane {

// The tools menu's action for one tool: the readiness check (PowerPoint for the design tools, the
// chosen host for the others), then, with an application delegate, the sidebar flag cleared, the
// tool's window opened or brought to the front, and its registered view model refreshed.
void openToolFromMenu(ToolKind kind);

// The menu of the four tools, in the order of the tool kinds: each entry the tool's icon in the
// menu's icon column and its name, with the keyboard handling of a desktop menu (Up, Down,
// Return, Escape). The icons are drawn in the appearance current when the menu shows. GUI thread
// only.
class ToolsMenuView : public OutlinedMenu {
    Q_OBJECT

public:
    explicit ToolsMenuView(QWidget* parent = nullptr);

    QAction* entry(ToolKind kind) const;

private:
    void drawIcons();

    std::vector<QAction*> m_entries;
};

}  // namespace orvane
