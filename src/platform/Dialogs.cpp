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
    runAlert(std::move(request), {}, std::move(answered));
}

void Dialogs::runAlert(AlertRequest request, AlertAnswered acted, AlertAnswered answered) {
    WaitingAlert waiting{std::move(request), {}, {}, std::move(acted)};
    if (answered) {
        waiting.answered.push_back(std::move(answered));
    }
    enqueueFromAnyThread(std::move(waiting));
}

void Dialogs::runInTurn(std::function<void()> work) {
    enqueueFromAnyThread({std::nullopt, {}, std::move(work), {}});
}

AlertAnswer Dialogs::cancelledAnswer(const AlertRequest& request) {
    AlertAnswer answer;
    const std::size_t buttons = request.buttons ? request.buttons->size() : 1;
    if (request.cancelButton && *request.cancelButton < std::min<std::size_t>(buttons, 3)) {
        answer.button = static_cast<int>(*request.cancelButton) + 1;
    }
    return answer;
}

std::size_t Dialogs::waitingAlerts() const {
    return static_cast<std::size_t>(std::count_if(
        m_waiting.begin(), m_waiting.end(), [](const auto& w) { return w.request.has_value(); }));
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
    if (waiting.request) {
        const auto same = std::find_if(m_waiting.begin(), m_waiting.end(),
                                       [&](const auto& w) { return w.request == waiting.request; });
        if (same != m_waiting.end()) {
            // Shown once for all who asked: acted on once, the answer goes to each of them in turn.
            if (!same->acted) {
                same->acted = std::move(waiting.acted);
            }
            for (auto& answered : waiting.answered) {
                same->answered.push_back(std::move(answered));
            }
            return;
        }
        if (waitingAlerts() >= kMaxWaitingAlerts) {
            ORVANE_LOG_ERROR("alert not shown, " + std::to_string(kMaxWaitingAlerts) +
                             " are already waiting: " + waiting.request->title.substr(0, 80));
            // Paid from the loop below, never from inside a callback further up the stack.
            const AlertAnswer cancelled = cancelledAnswer(*waiting.request);
            for (auto& answered : waiting.answered) {
                m_owed.push_back({cancelled, std::move(answered)});
            }
            showNext();
            return;
        }
    }
    m_waiting.push_back(std::move(waiting));
    showNext();
}

void Dialogs::showNext() {
    if (m_advancing) {
        return;  // the loop below is running further up the stack and goes on by itself
    }
    m_advancing = true;
    for (;;) {
        if (!m_owed.empty()) {
            OwedAnswer owed = std::move(m_owed.front());
            m_owed.pop_front();
            owed.answered(owed.answer);
            continue;
        }
        if (m_showing || m_openPanels != 0 || m_waiting.empty()) {
            break;
        }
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
        presentAlert(
            *next.request,
            [this, acted = std::move(next.acted), answered = std::move(next.answered)](
                const AlertAnswer& answer) mutable { finish(answer, acted, std::move(answered)); });
    }
    m_advancing = false;
}

void Dialogs::finish(const AlertAnswer& answer, const AlertAnswered& acted,
                     std::vector<AlertAnswered> answered) {
    // Still "shown" while the answer is acted on: a follow-up panel or alert waits its turn.
    if (acted) {
        acted(answer);
    }
    for (const auto& callback : answered) {
        callback(answer);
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
