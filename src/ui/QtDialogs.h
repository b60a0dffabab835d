#pragma once

#include "platform/Dialogs.h"

namespace orvane {

// The application's dialogs over Qt widgets: message boxes, file dialogs and the primary screen.
// Made and installed by the application at start (platform::installDialogs) and kept until exit.
// showAlert may be called from any thread; everything else on the GUI thread only.
class QtDialogs final : public platform::Dialogs {
public:
    void showAlert(const std::string& title, const std::string& message) override;
    platform::AlertAnswer runAlert(const platform::AlertRequest& request) override;
    platform::SavePanelAnswer runSavePanel(const platform::SavePanelRequest& request) override;
    platform::OpenPanelAnswer runOpenPanel(const platform::OpenPanelRequest& request) override;
    platform::WindowPlacement placeWindowAtRightEdge(QWindow* window, double top,
                                                     bool useDefaultTop) override;
    platform::WindowLevel keyWindowLevel() override;
    void setKeyWindowLevel(platform::WindowLevel level) override;
};

}  // namespace orvane
