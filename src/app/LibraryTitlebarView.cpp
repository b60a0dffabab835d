/*
 * Builds the main window's title bar from the home view model: a left command row, then a trailing
 * cluster of right commands, the tools toggle, reload and help, with the primary menu button
 * appended after all of them. The constructor wires each click to the model or its browser
 * manager. It also subscribes to the model's change signals, so the command rows and the bar's
 * visibility keep following it. The tools toggle and its popup keep each other in step: checking
 * the toggle opens the menu, and the menu hiding unchecks the toggle.
 */
#include "app/LibraryTitlebarView.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QVBoxLayout>

#include "app/HomeViewModel.h"
#include "app/PageCommandRow.h"
#include "app/TitleBar.h"
#include "app/ToolsMenuView.h"
#include "webbridge/BrowserViewModel.h"
#include "client/Client.h"
#include "platform/Localization.h"
#include "ui/FocusRing.h"
#include "ui/Metrics.h"
#include "ui/OutlinedMenu.h"
#include "ui/Palette.h"
#include "ui/StyledButton.h"
#include "ui/StyledToggle.h"
#include "ui/ToolTipView.h"

namespace orvane {

namespace {

// Looks the key up in the platform's localized strings and converts the result for use as tooltip
// text.
QString text(const char* key) {
    return QString::fromStdString(platform::localized(key));
}

}  // namespace

LibraryTitlebarView::LibraryTitlebarView(HomeViewModel& model,
                                         const QList<QAction*>& primaryActions, QWidget* parent)
    : QWidget(parent), m_model(model) {
    m_leftRow = new PageCommandRow;

    m_tools = new StyledToggle(ToggleStyle::metroFlat, QString());
    m_tools->setImageLabel("Tools", {16, 16}, &palette::IconColor);
    m_tools->setFixedSize(24, 24);
    ToolTipView::attach(*m_tools, text("Sidebar.Tools"));
    // toggled carries the new checked state, so this one slot handles both opening and closing.
    connect(m_tools, &StyledToggle::toggled, this, &LibraryTitlebarView::showMenu);

    // The tools toggle is passed as a leading widget, so the cluster reads: right commands, tools,
    // reload, help.
    const PageTitleButtons right = makePageTitleButtons({m_tools});
    m_rightRow = right.commands;
    m_reload = right.reload;
    // Reload goes to whatever page the browser manager holds when the button is clicked, not one
    // captured now.
    connect(m_reload, &StyledButton::clicked, this, [this] { m_model.browserManager()->reload(); });
    m_help = right.help;
    connect(m_help, &StyledButton::clicked, this, &LibraryTitlebarView::askHelp);

    m_bar = new TitleBar(QString(), m_leftRow, right.widget, Qt::AlignLeft, std::nullopt, {}, this);
    m_menu = new ToolsMenuView(this);
    // Whatever closes the popup, unchecking here keeps the toggle from staying on with no menu
    // shown.
    connect(m_menu, &QMenu::aboutToHide, this, [this] { m_tools->setChecked(false); });

    // The desktop's place for the application's own commands: a menu button at the very end.
    m_primaryButton = titleBarImageButton(QStringLiteral("Menu"));
    ToolTipView::attach(*m_primaryButton, text("Shell.Menu"));
    m_primaryMenu = new OutlinedMenu(this);
    m_primaryMenu->addActions(primaryActions);
    connect(m_primaryButton, &StyledButton::clicked, this, [this] {
        // A click passes the current keyboard-in-use state, whereas F10 below always passes true.
        m_primaryMenu->popUpBelow(*m_primaryButton, KeyboardFocus::keyboardInUse());
    });
    m_bar->appendTrailing(m_primaryButton);
    // F10 opens the menu, as on the desktop's own windows.
    auto* openMenu = new QAction(this);
    openMenu->setShortcut(QKeySequence(Qt::Key_F10));
    // WindowShortcut makes F10 work anywhere in this widget's window, not only while the title bar
    // has focus.
    openMenu->setShortcutContext(Qt::WindowShortcut);
    connect(openMenu, &QAction::triggered, this,
            [this] { m_primaryMenu->popUpBelow(*m_primaryButton, true); });
    // A shortcut is only live once its action belongs to a widget; without this F10 does nothing.
    addAction(openMenu);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_bar);
    setFixedHeight(int(metrics::titleBarHeight));

    // The lambdas below capture this reference, so the browser manager's view model must outlive
    // this view.
    auto& page = *model.browserManager();
    // Fills both rows now; the signals below only cover later changes, and each row builds its
    // buttons when the event loop next runs.
    m_leftRow->setCommands(model.leftCommands(), page);
    m_rightRow->setCommands(model.rightCommands(), page);
    connect(&model, &HomeViewModel::leftCommandsChanged, this,
            [this, &page] { m_leftRow->setCommands(m_model.leftCommands(), page); });
    connect(&model, &HomeViewModel::rightCommandsChanged, this,
            [this, &page] { m_rightRow->setCommands(m_model.rightCommands(), page); });
    // Matches the model's current state first; the connection then tracks every later change.
    setVisible(!model.hiddenTitle());
    connect(&model, &HomeViewModel::hiddenTitleChanged, this,
            [this](bool hidden) { setVisible(!hidden); });
}

// Asking the row for its buttons runs any pending rebuild first, so this reflects the last list
// given.
const std::vector<StyledButton*>& LibraryTitlebarView::leftButtons() const {
    return m_leftRow->buttons();
}

const std::vector<StyledButton*>& LibraryTitlebarView::rightButtons() const {
    return m_rightRow->buttons();
}

void LibraryTitlebarView::askHelp() {
    // The document is chosen from the URL of the page currently shown, read at the moment help is
    // asked for.
    m_model.client().openDocument("/document",
                                  pageHelpDocument(m_model.browserManager()->page().url()));
}

void LibraryTitlebarView::showMenu(bool shown) {
    // The model hears of every change of the toggle, on or off, before any menu is shown.
    m_model.setIsSidebarToolSelected(shown);
    // The menu closes itself (a pick, Escape, a click outside) and then turns the toggle off.
    if (shown) {
        m_menu->popUpBelow(*m_tools, KeyboardFocus::keyboardInUse());
    }
}

}  // namespace orvane
