#pragma once

#include <QWidget>

class QLabel;
class QStackedLayout;

namespace orvane {

class HomeViewModel;

// The root of the main window: the library's web page filling the window, covered by a loading
// screen while the root view model is initialising. The first time it is shown it starts the
// service client, whose start-up ends the loading screen. GUI thread only.
class HomeView : public QWidget {
    Q_OBJECT

public:
    explicit HomeView(HomeViewModel& model, QWidget* parent = nullptr);

    bool isShowingLibrary() const;
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showInitialing(bool initialing);

    HomeViewModel& m_model;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_library = nullptr;
    QLabel* m_loading = nullptr;
    bool m_started = false;
};

}  // namespace orvane
