#pragma once

#include <QPointer>
#include <QWidget>

namespace orvane {

class BrowserViewModel;
class DragWebView;
class WebViewNavigationDelegate;

// Puts the web view of a view model into a window's widget tree and makes a navigation delegate
// that takes charge of the page. The web view is the view model's own: it outlives this widget and
// is shared by every view that shows the model. The web view is shown only once the view model's
// page has finished a navigation. The keyboard given to this widget goes to the page; while the
// page is still hidden it waits here and goes to the page as it shows.
class WebView : public QWidget {
    Q_OBJECT

public:
    using NavigationDelegate = WebViewNavigationDelegate;

    WebView(BrowserViewModel* viewModel, DragWebView* webView, QWidget* parent = nullptr);
    ~WebView() override;

    NavigationDelegate* navigationDelegate() const { return m_delegate; }

private:
    void showAlpha(double alpha);

    QPointer<BrowserViewModel> m_viewModel;
    QPointer<DragWebView> m_webView;
    NavigationDelegate* m_delegate = nullptr;
};

}  // namespace orvane
