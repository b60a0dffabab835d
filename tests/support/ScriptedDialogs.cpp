#include "support/ScriptedDialogs.h"

namespace orvane::test {

namespace {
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

std::size_t ScriptedDialogs::unusedAnswers() const {
    std::lock_guard lock(m_mutex);
    return m_alertAnswers.size() + m_saveAnswers.size() + m_openAnswers.size() +
           m_placementAnswers.size();
}

void ScriptedDialogs::showAlert(const std::string& title, const std::string& message) {
    std::lock_guard lock(m_mutex);
    m_shown.push_back({title, message});
}

platform::AlertAnswer ScriptedDialogs::runAlert(const platform::AlertRequest& request) {
    std::lock_guard lock(m_mutex);
    m_alerts.push_back(request);
    const auto scripted = next(m_alertAnswers, ScriptedAlert{});
    platform::AlertAnswer answer;
    answer.button = scripted.button;
    if (request.suppressionTitle) {
        answer.suppressed = scripted.suppressed.value_or(request.suppressionState.value_or(false));
    }
    return answer;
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
