#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Dialogs.h"

namespace orvane::test {

// Dialogs that show nothing: a test says beforehand how the user answers each dialog (queued, in
// order) and reads back what was shown. With no scripted answer left, an alert is closed without
// a button, a panel is cancelled and a placement answers zeros. Alerts are answered as soon as
// they come up, unless the test holds them to answer one by one.
class ScriptedDialogs final : public platform::Dialogs {
public:
    struct ShownAlert {
        std::string title;
        std::string message;
        bool operator==(const ShownAlert&) const = default;
    };
    struct Placement {
        QWindow* window = nullptr;
        double top = 0;
        bool useDefaultTop = false;
        bool operator==(const Placement&) const = default;
    };

    // Scripted answers.
    void answerAlert(std::optional<int> button, bool suppressed = false);
    // The box keeps the state it was shown with (unticked when none was given).
    void answerAlertKeepingBox(std::optional<int> button);
    void answerSavePanel(std::string path);
    void cancelSavePanel();
    void answerOpenPanel(std::vector<std::string> paths);
    void cancelOpenPanel();
    void answerPlacement(platform::WindowPlacement placement);
    void setKeyLevel(platform::WindowLevel level);

    // While held, an alert that comes up stays up until answerHeldAlert; GUI thread.
    void holdAlerts(bool hold);
    // Answers the alert that is up; false when none is.
    bool answerHeldAlert(std::optional<int> button);
    // The most alerts that were up at one time.
    int mostAlertsAtOnce() const;

    // What was shown, in order.
    std::vector<ShownAlert> shownAlerts() const;
    std::vector<platform::AlertRequest> alerts() const;
    std::vector<platform::SavePanelRequest> savePanels() const;
    std::vector<platform::OpenPanelRequest> openPanels() const;
    std::vector<Placement> placements() const;
    // Every level the key window was set to.
    std::vector<platform::WindowLevel> levelChanges() const;
    platform::WindowLevel keyLevel() const;
    // Scripted answers nobody asked for (a test expects none left).
    std::size_t unusedAnswers() const;

    void showAlert(const std::string& title, const std::string& message) override;
    platform::SavePanelAnswer runSavePanel(const platform::SavePanelRequest& request) override;
    platform::OpenPanelAnswer runOpenPanel(const platform::OpenPanelRequest& request) override;
    platform::WindowPlacement placeWindowAtRightEdge(QWindow* window, double top,
                                                     bool useDefaultTop) override;
    platform::WindowLevel keyWindowLevel() override;
    void setKeyWindowLevel(platform::WindowLevel level) override;

protected:
    void presentAlert(const platform::AlertRequest& request, platform::AlertAnswered done) override;

private:
    void answerUp(const platform::AlertAnswer& answer);

    struct ScriptedAlert {
        std::optional<int> button;
        std::optional<bool> suppressed;  // none: as shown
    };

    mutable std::mutex m_mutex;
    std::deque<ScriptedAlert> m_alertAnswers;
    std::deque<platform::SavePanelAnswer> m_saveAnswers;
    std::deque<platform::OpenPanelAnswer> m_openAnswers;
    std::deque<platform::WindowPlacement> m_placementAnswers;
    platform::WindowLevel m_keyLevel = platform::WindowLevel::normal;
    bool m_hold = false;
    std::vector<std::pair<platform::AlertRequest, platform::AlertAnswered>> m_up;
    int m_mostAtOnce = 0;

    std::vector<ShownAlert> m_shown;
    std::vector<platform::AlertRequest> m_alerts;
    std::vector<platform::SavePanelRequest> m_savePanels;
    std::vector<platform::OpenPanelRequest> m_openPanels;
    std::vector<Placement> m_placements;
    std::vector<platform::WindowLevel> m_levelChanges;
};

}  // namespace orvane::test
