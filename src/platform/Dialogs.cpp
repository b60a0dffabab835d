#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QRect>
#include <QThread>
#include <algorithm>

#include "platform/Dispatch.h"
#include "platform/Log.h"

namespace orvane::platform {

namespace {

bool onGuiThread() {
    const auto* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

}  // namespace

void Dialogs::showAlert(const std::string& title, const std::string& message) {
    AlertRequest request;
    request.title = title;
    request.message = message;
    request.icon = AlertIcon::warning;
    request.buttons = std::vector<std::string>{};  // the toolkit's own single button
    runAlert(std::move(request));
}

void Dialogs::runAlert(AlertRequest request, AlertAnswered answered) {
    enqueueFromAnyThread({std::move(request), std::move(answered), {}});
}

void Dialogs::runInTurn(std::function<void()> work) {
    enqueueFromAnyThread({std::nullopt, {}, std::move(work)});
}

void Dialogs::enqueueFromAnyThread(WaitingAlert waiting) {
    if (!onGuiThread()) {
        runOnMain(
            [this, alive = std::weak_ptr(m_lifetime), waiting = std::move(waiting)]() mutable {
                if (!alive.expired()) {
                    enqueue(std::move(waiting));
                }
            });
        return;
    }
    enqueue(std::move(waiting));
}

void Dialogs::enqueue(WaitingAlert waiting) {
    const bool duplicate =
        waiting.request && std::any_of(m_waiting.begin(), m_waiting.end(),
                                       [&](const auto& w) { return w.request == waiting.request; });
    if (duplicate) {
        return;  // the one waiting asks the same; its answer stands for both
    }
    if (m_waiting.size() >= kMaxWaitingAlerts) {
        ORVANE_LOG_ERROR("alert dropped, " + std::to_string(kMaxWaitingAlerts) +
                         " are already waiting: " +
                         (waiting.request ? waiting.request->title.substr(0, 80) : "a panel"));
        return;
    }
    m_waiting.push_back(std::move(waiting));
    showNext();
}

void Dialogs::showNext() {
    if (m_advancing) {
        return;  // the loop below is running further up the stack and goes on by itself
    }
    m_advancing = true;
    while (!m_showing && m_openPanels == 0 && !m_waiting.empty()) {
        WaitingAlert next = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_showing = true;
        if (!next.request) {
            if (next.work) {
                next.work();  // its panel's loop runs here; alerts that come meanwhile wait
            }
            m_showing = false;
            continue;
        }
        presentAlert(*next.request, [this, answered = std::move(next.answered)](
                                        const AlertAnswer& answer) { finish(answer, answered); });
    }
    m_advancing = false;
}

void Dialogs::finish(const AlertAnswer& answer, const AlertAnswered& answered) {
    // Still "shown" while the answer is acted on: a follow-up panel or alert waits its turn.
    if (answered) {
        answered(answer);
    }
    m_showing = false;
    showNext();
}

Dialogs::PanelScope::PanelScope(Dialogs& dialogs) : m_dialogs(dialogs) {
    ++m_dialogs.m_openPanels;
}

Dialogs::PanelScope::~PanelScope() {
    // Alerts that came in while the panel was open come up now that its loop has returned.
    if (--m_dialogs.m_openPanels == 0) {
        m_dialogs.showNext();
    }
}

void Dialogs::placeWindowKeepingKeyLevel(QWindow* window, double top, bool useDefaultTop) {
    const WindowLevel level = keyWindowLevel();
    placeWindowAtRightEdge(window, top, useDefaultTop);
    setKeyWindowLevel(level);
}

RightEdgeFrame rightEdgeFrame(const QRect& available, double windowWidth, double top,
                              bool useDefaultTop) {
    RightEdgeFrame frame;
    frame.placement.screenWidth = available.width();
    frame.placement.screenHeight = available.height();
    // Only the area's size decides the left edge: the host windows are laid out from x = 0 up to
    // this edge, so it is also the room they get.
    frame.placement.left = available.width() - windowWidth;
    frame.top = useDefaultTop ? available.top() : top;
    return frame;
}

void HeadlessDialogs::showAlert(const std::string& title, const std::string& message) {
    ORVANE_LOG_ERROR("alert not shown: " + title + ": " + message);
}

void HeadlessDialogs::presentAlert(const AlertRequest&, AlertAnswered done) {
    done({});
}

SavePanelAnswer HeadlessDialogs::runSavePanel(const SavePanelRequest&) {
    return {};
}

OpenPanelAnswer HeadlessDialogs::runOpenPanel(const OpenPanelRequest&) {
    return {};
}

WindowPlacement HeadlessDialogs::placeWindowAtRightEdge(QWindow*, double, bool) {
    return {};
}

WindowLevel HeadlessDialogs::keyWindowLevel() {
    return WindowLevel::normal;
}

void HeadlessDialogs::setKeyWindowLevel(WindowLevel) {}

}  // namespace orvane::platform
