#pragma once

#include <QList>
#include <QWidget>

class QAction;

namespace orvane {

class BusySpinner;
class HomeViewModel;
class LibraryTitlebarView;

// The root of the main window: the library's web page filling the window with the library title
// bar over its top edge and a small busy spinner at its top left, all covered by a loading screen
// (logo, dots and "Loading…") while the root view model is initialising. The title bar's primary
// menu holds the given actions. The bar keeps clear of the page's scroll bar. The first time it is
// shown it starts the service client, whose start-up ends the loading screen. GUI thread only.
class HomeView : public QWidget {
    Q_OBJECT

public:
    explicit HomeView(HomeViewModel& model, const QList<QAction*>& primaryActions = {},
                      QWidget* parent = nullptr);

    bool isShowingLibrary() const;
    QWidget* loadingLayer() const { return m_loading; }
    LibraryTitlebarView* titleBar() const { return m_titleBar; }
    BusySpinner* spinner() const { return m_spinner; }
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showInitialing(bool initialing);
    void place();

    HomeViewModel& m_model;
    QWidget* m_page = nullptr;
    LibraryTitlebarView* m_titleBar = nullptr;
    BusySpinner* m_spinner = nullptr;
    QWidget* m_loading = nullptr;
    bool m_started = false;
};

}  // namespace orvane
