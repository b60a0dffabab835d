#pragma once

#include <optional>
#include <vector>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "bridge/BrowserWindowCommandConfig.h"

class QHBoxLayout;

namespace orvane {

class BrowserViewModel;
class StyledButton;

// A 24-point chromeless title-bar button showing a 16-point image tinted with the icon colour.
StyledButton* titleBarImageButton(const QString& image, QWidget* parent = nullptr);

// Adds a title-bar button to a row, followed by the 8-point trailing padding.
void addTrailing(QHBoxLayout* row, QWidget* widget);

class PageCommandRow;

// The trailing cluster of a page's title bar: the page's right commands, then the given
// buttons, then reload (tooltip "Library.Redo") and help. The caller connects the clicks.
struct PageTitleButtons {
    QWidget* widget = nullptr;
    PageCommandRow* commands = nullptr;
    StyledButton* reload = nullptr;
    StyledButton* help = nullptr;
};
PageTitleButtons makePageTitleButtons(const std::vector<QWidget*>& before = {});

// The title-bar buttons of the commands a page registered, in the given order, each followed by
// the 8-point trailing padding. A button shows the command's icon path (an empty button when there
// is none) and its tooltip; a click calls the command's page function ("console.log" when it
// names none) with no argument in the page of the view model the row was given, whatever
// browser id the command carries. GUI thread only.
//
// A page may register commands by the thousand in one go: the row is rebuilt once when the event
// loop next runs, from the last list it was given, not once per list.
class PageCommandRow : public QWidget {
    Q_OBJECT

public:
    explicit PageCommandRow(QWidget* parent = nullptr);

    // Replaces every button with one per command, when the event loop next runs (or when the
    // buttons are asked for before that).
    void setCommands(const std::vector<BrowserWindowCommandConfig>& commands,
                     BrowserViewModel& page);
    // The buttons of the last list given.
    const std::vector<StyledButton*>& buttons();

signals:
    // Fires after every rebuild of the buttons.
    void rebuilt();

private:
    void rebuild();

    QHBoxLayout* m_row = nullptr;
    std::vector<StyledButton*> m_buttons;
    std::optional<std::vector<BrowserWindowCommandConfig>> m_pending;
    QPointer<BrowserViewModel> m_page;
};

}  // namespace orvane
