#pragma once

#include <string>
#include <vector>

#include <QString>
#include <QWidget>

#include "app/TitleBar.h"

namespace orvane {

class BrowserViewModel;
class BusySpinner;
class PageCommandRow;
class StyledButton;

// The root of every browser window that a page opens: the page of the window's view model; over
// its top trailing corner the shell's title bar with the page's left commands, then its right
// commands, reload and help; and a small spinner at the top leading corner while the page loads.
// While the view model hides the title bar the page starts 40 points below the top, so the bar
// has a strip of its own; while the bar lies over the page it keeps clear of the page's scroll
// bar. The view's window title is the page's title. Command buttons call their page function in
// this window's page; help asks for the document of the page's path through the given action. The
// window's close handling reads the browser id back through the "browserId" property. GUI thread
// only.
class WebBrowserView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString browserId READ browserId CONSTANT)

public:
    WebBrowserView(BrowserViewModel& web, std::string id, TitleBar::HelpAction help,
                   QWidget* parent = nullptr);

    QString browserId() const { return m_browserId; }
    BrowserViewModel& viewModel() const { return m_web; }

    // The page column (a divider over the web view).
    QWidget* page() const { return m_page; }
    TitleBar* titleBar() const { return m_bar; }
    const std::vector<StyledButton*>& leftButtons() const;
    const std::vector<StyledButton*>& rightButtons() const;
    StyledButton* reloadButton() const { return m_reload; }
    StyledButton* helpButton() const { return m_help; }
    BusySpinner* activityIndicator() const { return m_indicator; }

    // Asks for the help document of the page shown now.
    void askHelp();

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    BrowserViewModel& m_web;
    QString m_browserId;
    TitleBar::HelpAction m_helpAction;
    QWidget* m_page = nullptr;
    QWidget* m_pageView = nullptr;
    TitleBar* m_bar = nullptr;
    PageCommandRow* m_leftRow = nullptr;
    PageCommandRow* m_rightRow = nullptr;
    StyledButton* m_reload = nullptr;
    StyledButton* m_help = nullptr;
    BusySpinner* m_indicator = nullptr;
};

}  // namespace orvane
