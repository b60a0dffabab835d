#pragma once

#include <QObject>
#include <QPointer>

namespace orvane {

class BrowserViewModel;

// Keeps a page's loading state in its view model and in the application's busy flag, shows the
// page once a navigation has finished, and switches the page's context menu off unless the user
// default "Debugger" is true. Each view that shows a view model makes one; the one made last is in
// charge. Needs no display; main thread only.
class WebViewNavigationDelegate : public QObject {
    Q_OBJECT

public:
    // Takes charge of the view model's page.
    explicit WebViewNavigationDelegate(BrowserViewModel* viewModel, QObject* parent = nullptr);

    BrowserViewModel* viewModel() const { return m_viewModel.data(); }

    void didStartNavigation();
    // Also after a failed navigation: the flags are cleared and the page shown, so that a page
    // that failed to load neither keeps the application busy nor stays invisible.
    void didFinishNavigation(bool ok);
    void setLoading(bool loading);

    // The page script that takes the context menu away.
    static const char* contextMenuScript();
    // Whether pages keep their context menu: the user default "Debugger" is true.
    static bool pagesKeepContextMenu();

private:
    QPointer<BrowserViewModel> m_viewModel;
};

}  // namespace orvane
