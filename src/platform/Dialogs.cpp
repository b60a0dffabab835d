#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QRect>
#include <QThread>
#include <algorithm>
#include <utility>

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
    // The asking window is known on the GUI thread only; other threads ask for no page.
    const DialogOwner owner = onGuiThread() ? m_asking : DialogOwner();
    WaitingAlert waiting{std::move(request), {}, {}, std::move(acted), owner};
    if (answered) {
        waiting.callers.push_back({std::move(answered), owner});
    }
    enqueueFromAnyThread(std::move(waiting));
}

void Dialogs::runInTurn(std::function<void()> work) {
    const DialogOwner owner = onGuiThread() ? m_asking : DialogOwner();
    enqueueFromAnyThread({std::nullopt, {}, std::move(work), {}, owner});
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
            for (auto& caller : waiting.callers) {
                if (same->callers.size() < kMaxCallersPerAlert) {
                    same->callers.push_back(std::move(caller));
                    continue;
                }
                if (!same->turnedAway) {
                    ORVANE_LOG_ERROR("alert answered as cancelled, " +
                                     std::to_string(kMaxCallersPerAlert) +
                                     " callers are already waiting for it: " +
                                     waiting.request->title.substr(0, 80));
                }
                same->turnedAway = true;
                owe(*waiting.request, {std::move(caller)});
            }
            showNext();
            return;
        }
        if (waitingAlerts() >= kMaxWaitingAlerts) {
            ORVANE_LOG_ERROR("alert not shown, " + std::to_string(kMaxWaitingAlerts) +
                             " are already waiting: " + waiting.request->title.substr(0, 80));
            owe(*waiting.request, std::move(waiting.callers));
            showNext();
            return;
        }
    }
    m_waiting.push_back(std::move(waiting));
    showNext();
}

void Dialogs::owe(const AlertRequest& request, std::vector<Caller> callers) {
    // Paid from the loop of showNext, never from inside a callback further up the stack.
    const AlertAnswer cancelled = cancelledAnswer(request);
    for (auto& caller : callers) {
        m_owed.push_back({cancelled, std::move(caller)});
    }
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
            const AskedFrom asking(*this, owed.caller.owner);
            owed.caller.answered(owed.answer);
            continue;
        }
        if (m_showing || m_openPanels != 0 || m_waiting.empty()) {
            break;
        }
        WaitingAlert next = std::move(m_waiting.front());
        m_waiting.pop_front();
        if (m_quitting && next.request) {
            owe(*next.request, std::move(next.callers));
            continue;
        }
        m_showing = true;
        const AskedFrom asking(*this, next.owner);
        if (!next.request) {
            if (next.work) {
                next.work();  // its panel's loop runs here; alerts that come meanwhile wait
            }
            m_showing = false;
            continue;
        }
        const AlertRequest request = *next.request;
        presentAlert(request, [this, shown = std::move(next)](const AlertAnswer& answer) mutable {
            finish(answer, std::move(shown));
        });
    }
    m_advancing = false;
}

void Dialogs::finish(const AlertAnswer& answer, WaitingAlert shown) {
    // Still "shown" while the answer is acted on: a follow-up panel or alert waits its turn.
    if (shown.acted) {
        const AskedFrom asking(*this, shown.owner);
        shown.acted(answer);
    }
    for (const auto& caller : shown.callers) {
        const AskedFrom asking(*this, caller.owner);
        caller.answered(answer);
    }
    m_showing = false;
    showNext();
}

void Dialogs::endForQuit() {
    m_quitting = true;
    closeShownDialogs();
    // What waits behind an open panel is answered once its loop has returned (PanelScope).
    showNext();
}

Dialogs::AskedFrom::AskedFrom(Dialogs& dialogs, DialogOwner owner)
    : m_dialogs(dialogs), m_previous(std::exchange(dialogs.m_asking, std::move(owner))) {}

Dialogs::AskedFrom::~AskedFrom() {
    m_dialogs.m_asking = m_previous;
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
