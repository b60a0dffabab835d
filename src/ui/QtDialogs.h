#pragma once

#include <QPointer>

#include "platform/Dialogs.h"

class QMessageBox;

namespace orvane {

// The application's dialogs over Qt widgets: message boxes, file dialogs and the primary screen.
// Made and installed by the application at start (platform::installDialogs) and kept until exit.
// Alerts may be asked for from any thread; everything else on the GUI thread only. An alert is an
// application-modal message box shown without an event loop of its own; it deletes itself once
// answered. Alerts and panels are transient for the window they concern and centred on it.
class QtDialogs final : public platform::Dialogs {
public:
    platform::SavePanelAnswer runSavePanel(const platform::SavePanelRequest& request) override;
    platform::OpenPanelAnswer runOpenPanel(const platform::OpenPanelRequest& request) override;
    platform::WindowPlacement placeWindowAtRightEdge(QWindow* window, double top,
                                                     bool useDefaultTop) override;
    platform::WindowLevel keyWindowLevel() override;
    void setKeyWindowLevel(platform::WindowLevel level) override;

protected:
    void presentAlert(const platform::AlertRequest& request,
                      platform::AlertAnswered done) override;
    void withdrawAlert() override;

private:
    QPointer<QMessageBox> m_shownBox;
};

}  // namespace orvane
