#pragma once

#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QVariant>

#include "platform/Dialogs.h"

namespace orvane::test {

// Dialogs that note the window each open panel and alert was asked from (the asking window, or
// none) and whether that window was on screen as it came up, answer the open panel with the given
// files and every alert at once.
class AskingWindows final : public platform::Dialogs {
public:
    struct Asked {
        // The alert's text, or "the open panel".
        std::string what;
        QPointer<QObject> window;
        bool windowShown = false;
    };

    std::vector<std::string> chosen;
    std::vector<Asked> asked;

    platform::SavePanelAnswer runSavePanel(const platform::SavePanelRequest&) override {
        return {};
    }
    platform::OpenPanelAnswer runOpenPanel(const platform::OpenPanelRequest&) override {
        note("the open panel");
        return {false, chosen};
    }
    platform::WindowPlacement placeWindowAtRightEdge(QWindow*, double, bool) override { return {}; }
    platform::WindowLevel keyWindowLevel() override { return platform::WindowLevel::normal; }
    void setKeyWindowLevel(platform::WindowLevel) override {}

protected:
    void presentAlert(const platform::AlertRequest& request,
                      platform::AlertAnswered done) override {
        note(request.message);
        done({});
    }

private:
    void note(std::string what) {
        QObject* window = askingWindow();
        asked.push_back(
            {std::move(what), window, window != nullptr && window->property("visible").toBool()});
    }
};

}  // namespace orvane::test
