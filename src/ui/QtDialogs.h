#pragma once

#include <memory>
#include <vector>

#include <QPointer>

#include "platform/Dialogs.h"

class QDialog;
class QObject;

namespace orvane {

// The application's dialogs over Qt widgets: message boxes, file dialogs and the primary screen.
// Made and installed by the application at start (platform::installDialogs) and kept until exit.
// Alerts may be asked for from any thread; everything else on the GUI thread only. An alert is an
// application-modal message box shown without an event loop of its own; it deletes itself once
// answered. Alerts and panels are transient for the window they concern and centred on it.
// Once the application is asked to quit (its Quit event, whoever sends it: the Quit command, a
// signal, the last window closed), they end for good (endForQuit) before any window is closed.
// Panels start in the folder asked for; where none is given or it is not there, the save panel
// starts in the user's downloads folder, else the home folder.
class QtDialogs final : public platform::Dialogs {
public:
    QtDialogs();
    ~QtDialogs() override;
    QtDialogs(const QtDialogs&) = delete;
    QtDialogs& operator=(const QtDialogs&) = delete;

    platform::SavePanelAnswer runSavePanel(const platform::SavePanelRequest& request) override;
    platform::OpenPanelAnswer runOpenPanel(const platform::OpenPanelRequest& request) override;
    platform::WindowPlacement placeWindowAtRightEdge(QWindow* window, double top,
                                                     bool useDefaultTop) override;
    platform::WindowLevel keyWindowLevel() override;
    void setKeyWindowLevel(platform::WindowLevel level) override;

protected:
    void presentAlert(const platform::AlertRequest& request, platform::AlertAnswered done) override;
    void withdrawAlert() override;
    void closeShownDialogs() override;

private:
    // Runs the panel's modal loop, closable by closeShownDialogs; whether it was accepted.
    bool runPanel(QDialog& panel);

    std::unique_ptr<QObject> m_quitWatch;
    QPointer<QDialog> m_alert;
    std::vector<QPointer<QDialog>> m_panels;
};

}  // namespace orvane
