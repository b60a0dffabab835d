/*
 * Replays queued answers for alerts, save and open panels and window placements, each queue taken
 * front first, and logs every request in order for the test to read back. One mutex guards all
 * queues and logs. Alerts go through a list of those up: presentAlert adds one and either keeps it
 * there (while held) or answers it at once, and answerUp removes the oldest and calls its callback
 * with the mutex released.
 */
#include "support/ScriptedDialogs.h"

#include <algorithm>

namespace orvane::test {

namespace {
// Pops the front answer, or returns the fallback on an empty queue, which is how an unscripted
// dialog gets its default.
template <class T>
T next(std::deque<T>& answers, T fallback) {
    if (answers.empty()) {
        return fallback;
    }
    T answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}
}  // namespace

void ScriptedDialogs::answerAlert(std::optional<int> button, bool suppressed) {
    std::lock_guard lock(m_mutex);
    m_alertAnswers.push_back({button, suppressed});
}

void ScriptedDialogs::answerAlertKeepingBox(std::optional<int> button) {
    std::lock_guard lock(m_mutex);
    m_alertAnswers.push_back({button, std::nullopt});
}

void ScriptedDialogs::answerSavePanel(std::string path) {
    std::lock_guard lock(m_mutex);
    m_saveAnswers.push_back({std::move(path), false});
}

void ScriptedDialogs::cancelSavePanel() {
    std::lock_guard lock(m_mutex);
    m_saveAnswers.push_back({std::nullopt, true});
}

void ScriptedDialogs::answerOpenPanel(std::vector<std::string> paths) {
    std::lock_guard lock(m_mutex);
    m_openAnswers.push_back({false, std::move(paths)});
}

void ScriptedDialogs::cancelOpenPanel() {
    std::lock_guard lock(m_mutex);
    m_openAnswers.push_back({true, {}});
}

void ScriptedDialogs::answerPlacement(platform::WindowPlacement placement) {
    std::lock_guard lock(m_mutex);
    m_placementAnswers.push_back(placement);
}

// Sets the level without logging it, unlike setKeyWindowLevel, so a test's setup never shows up in
// levelChanges.
void ScriptedDialogs::setKeyLevel(platform::WindowLevel level) {
    std::lock_guard lock(m_mutex);
    m_keyLevel = level;
}

std::vector<ScriptedDialogs::ShownAlert> ScriptedDialogs::shownAlerts() const {
    std::lock_guard lock(m_mutex);
    return m_shown;
}

std::vector<platform::AlertRequest> ScriptedDialogs::alerts() const {
    std::lock_guard lock(m_mutex);
    return m_alerts;
}

std::vector<platform::SavePanelRequest> ScriptedDialogs::savePanels() const {
    std::lock_guard lock(m_mutex);
    return m_savePanels;
}

std::vector<platform::OpenPanelRequest> ScriptedDialogs::openPanels() const {
    std::lock_guard lock(m_mutex);
    return m_openPanels;
}

std::vector<ScriptedDialogs::Placement> ScriptedDialogs::placements() const {
    std::lock_guard lock(m_mutex);
    return m_placements;
}

std::vector<platform::WindowLevel> ScriptedDialogs::levelChanges() const {
    std::lock_guard lock(m_mutex);
    return m_levelChanges;
}

platform::WindowLevel ScriptedDialogs::keyLevel() const {
    std::lock_guard lock(m_mutex);
    return m_keyLevel;
}

// Counts across all four queues; a left-over answer means a dialog the test expected never came
// up.
std::size_t ScriptedDialogs::unusedAnswers() const {
    std::lock_guard lock(m_mutex);
    return m_alertAnswers.size() + m_saveAnswers.size() + m_openAnswers.size() +
           m_placementAnswers.size();
}

void ScriptedDialogs::showAlert(const std::string& title, const std::string& message) {
    std::lock_guard lock(m_mutex);
    m_shown.push_back({title, message});
}

void ScriptedDialogs::presentAlert(const platform::AlertRequest& request,
                                   platform::AlertAnswered done) {
    platform::AlertAnswer answer;
    {
        std::lock_guard lock(m_mutex);
        m_alerts.push_back(request);
        m_up.emplace_back(request, std::move(done));
        // Counted while the request is still up; because answerUp removes an alert before its
        // callback runs, an alert raised from that callback counts alone, while held alerts pile
        // up.
        m_mostAtOnce = std::max(m_mostAtOnce, static_cast<int>(m_up.size()));
        if (m_hold) {
            return;
        }
        const auto scripted = next(m_alertAnswers, ScriptedAlert{});
        answer.button = scripted.button;
        // The box state is set only when the alert has a box: the scripted state first, else the
        // state it was shown with, else unticked. For example answerAlertKeepingBox(1) against a
        // request shown ticked answers button 1, ticked.
        if (request.suppressionTitle) {
            answer.suppressed =
                scripted.suppressed.value_or(request.suppressionState.value_or(false));
        }
    }
    answerUp(answer);
}

void ScriptedDialogs::holdAlerts(bool hold) {
    std::lock_guard lock(m_mutex);
    m_hold = hold;
}

// Only checks that an alert is up; the answer goes to the oldest one up, with the box always
// unticked.
bool ScriptedDialogs::answerHeldAlert(std::optional<int> button) {
    {
        std::lock_guard lock(m_mutex);
        if (m_up.empty()) {
            return false;
        }
    }
    answerUp({button, false});
    return true;
}

int ScriptedDialogs::mostAlertsAtOnce() const {
    std::lock_guard lock(m_mutex);
    return m_mostAtOnce;
}

// Takes the callback of the oldest alert up and removes it before calling, so the list is already
// current if that callback brings up another alert.
void ScriptedDialogs::answerUp(const platform::AlertAnswer& answer) {
    platform::AlertAnswered done;
    {
        std::lock_guard lock(m_mutex);
        done = std::move(m_up.front().second);
        m_up.erase(m_up.begin());
    }
    // Unlocked: the answer's follow-up may show a panel or ask for the next alert.
    done(answer);
}

platform::SavePanelAnswer ScriptedDialogs::runSavePanel(const platform::SavePanelRequest& request) {
    std::lock_guard lock(m_mutex);
    m_savePanels.push_back(request);
    return next(m_saveAnswers, platform::SavePanelAnswer{});
}

platform::OpenPanelAnswer ScriptedDialogs::runOpenPanel(const platform::OpenPanelRequest& request) {
    std::lock_guard lock(m_mutex);
    m_openPanels.push_back(request);
    return next(m_openAnswers, platform::OpenPanelAnswer{});
}

platform::WindowPlacement ScriptedDialogs::placeWindowAtRightEdge(QWindow* window, double top,
                                                                  bool useDefaultTop) {
    std::lock_guard lock(m_mutex);
    m_placements.push_back({window, top, useDefaultTop});
    // Logs the request and answers the next scripted placement, or a default one when none is
    // queued.
    return next(m_placementAnswers, platform::WindowPlacement{});
}

platform::WindowLevel ScriptedDialogs::keyWindowLevel() {
    std::lock_guard lock(m_mutex);
    return m_keyLevel;
}

void ScriptedDialogs::setKeyWindowLevel(platform::WindowLevel level) {
    std::lock_guard lock(m_mutex);
    m_keyLevel = level;
    m_levelChanges.push_back(level);
}

}  // namespace orvane::test
