#pragma once

#include <vector>

#include <QList>
#include <QWidget>

#include "ui/OutlinedMenu.h"

class QAction;

namespace orvane {

class HomeViewModel;
class PageCommandRow;
class StyledButton;
class StyledToggle;
class TitleBar;
class ToolsMenuView;

// The main window's title bar: the library page's left commands, then at the trailing end its
// right commands, the tools toggle (its menu in a popup), reload, help, the pin and, last, the
// primary menu of the application's commands (the given actions: settings and quit). A command
// button calls the page function it names; help asks for the document of the page's path.
// Invisible, and taking no clicks, while the root model hides the title. GUI thread only.
class LibraryTitlebarView : public QWidget {
    Q_OBJECT

public:
    explicit LibraryTitlebarView(HomeViewModel& model, const QList<QAction*>& primaryActions = {},
                                 QWidget* parent = nullptr);

    const std::vector<StyledButton*>& leftButtons() const;
    const std::vector<StyledButton*>& rightButtons() const;
    StyledToggle* toolsToggle() const { return m_tools; }
    StyledButton* reloadButton() const { return m_reload; }
    StyledButton* helpButton() const { return m_help; }
    TitleBar* titleBar() const { return m_bar; }
    ToolsMenuView* toolsMenu() const { return m_menu; }
    StyledButton* primaryMenuButton() const { return m_primaryButton; }
    OutlinedMenu* primaryMenu() const { return m_primaryMenu; }

    // Asks the service for the help document of the library page's current path.
    void askHelp();

private:
    void showMenu(bool shown);

    HomeViewModel& m_model;
    TitleBar* m_bar = nullptr;
    PageCommandRow* m_leftRow = nullptr;
    PageCommandRow* m_rightRow = nullptr;
    StyledToggle* m_tools = nullptr;
    StyledButton* m_reload = nullptr;
    StyledButton* m_help = nullptr;
    ToolsMenuView* m_menu = nullptr;
    StyledButton* m_primaryButton = nullptr;
    OutlinedMenu* m_primaryMenu = nullptr;
};

}  // namespace orvane
