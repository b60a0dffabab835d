#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QEvent>
#include <QRect>
#include <QVariant>
#include <QThread>
#include <algorithm>
#include <set>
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

// Tells the dialogs when a window that asked hides (it closed) or is destroyed.
class Dialogs::Watcher final : public QObject {
public:
    explicit Watcher(Dialogs& dialogs) : m_dialogs(dialogs) {}

    void watch(QObject* window) {
        if (m_watched.insert(window).second) {
            window->installEventFilter(this);
            connect(window, &QObject::destroyed, this, [this, window] {
                m_watched.erase(window);
                later(nullptr);
            });
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // At once: the window's own alerts are hidden with it right after.
        if (event->type() == QEvent::Hide && !watched->property("visible").toBool()) {
            m_dialogs.dropGone(watched);
        }
        return false;
    }

private:
    // Once the destruction is over.
    void later(const QObject* hidden) {
        runOnMain([this, alive = std::weak_ptr(m_dialogs.m_lifetime), hidden] {
            if (!alive.expired()) {
                m_dialogs.dropGone(hidden);
            }
        });
    }

    Dialogs& m_dialogs;
    std::set<QObject*> m_watched;
};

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
    const bool gui = onGuiThread();
    const DialogOwner owner = gui ? m_asking : DialogOwner();
    WaitingAlert waiting{std::move(request), {}, {}, std::move(acted), owner};
    if (answered) {
        waiting.callers.push_back(
            {std::move(answered), owner, gui ? m_askingKeeps : 0, !owner.isNull()});
    }
    watch(owner);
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
            admit(*same, std::move(waiting.callers));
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
        // Its own callers are held to the same bounds as those who join it later.
        admit(waiting, std::exchange(waiting.callers, {}));
    }
    m_waiting.push_back(std::move(waiting));
    showNext();
}

void Dialogs::admit(WaitingAlert& alert, std::vector<Caller> callers) {
    for (auto& caller : callers) {
        const bool roomForOne = alert.callers.size() < kMaxCallersPerAlert;
        const bool roomForBytes = caller.keeps <= kMaxCallerBytesPerAlert - alert.callerBytes;
        if (roomForOne && roomForBytes) {
            alert.callerBytes += caller.keeps;
            alert.callers.push_back(std::move(caller));
            continue;
        }
        if (!alert.turnedAway) {
            const std::string full =
                roomForOne
                    ? "its callers keep " + std::to_string(alert.callerBytes) + " bytes"
                    : std::to_string(kMaxCallersPerAlert) + " callers are already waiting for it";
            ORVANE_LOG_ERROR("alert answered as cancelled, " + full + ": " +
                             alert.request->title.substr(0, 80));
        }
        alert.turnedAway = true;
        owe(*alert.request, {std::move(caller)});
    }
}

void Dialogs::watch(const DialogOwner& owner) {
    if (owner.isNull()) {
        return;
    }
    if (!m_watcher) {
        m_watcher = std::make_shared<Watcher>(*this);
    }
    m_watcher->watch(owner.data());
}

void Dialogs::dropGone(const QObject* hidden) {
    const auto gone = [hidden](const DialogOwner& owner) {
        return owner.isNull() ||
               (owner.data() == hidden && !owner->property("visible").toBool());
    };
    // Only pages asked for it, and every window that did has gone.
    const auto allGone = [&](const WaitingAlert& alert) {
        if (!alert.request || alert.callers.empty() || (alert.acted && !gone(alert.owner))) {
            return false;
        }
        return std::all_of(alert.callers.begin(), alert.callers.end(), [&](const Caller& caller) {
            return caller.fromPage && gone(caller.owner);
        });
    };
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (allGone(*it)) {
            owe(*it->request, std::move(it->callers));
            it = m_waiting.erase(it);
        } else {
            ++it;
        }
    }
    if (m_shownAlert && m_shownHeeded && *m_shownHeeded && allGone(*m_shownAlert)) {
        *m_shownHeeded = false;
        WaitingAlert shown = std::move(*m_shownAlert);
        m_shownAlert.reset();
        withdrawAlert();
        const AlertAnswer cancelled = cancelledAnswer(*shown.request);
        finish(cancelled, std::move(shown));
        return;
    }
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
            const AskedFrom asking(*this, owed.caller.owner, owed.caller.keeps);
            owed.caller.answered(owed.answer);
            continue;
        }
        if (m_showing || m_holds != 0 || m_waiting.empty()) {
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
        m_shownAlert = std::move(next);
        auto heeded = std::make_shared<bool>(true);
        m_shownHeeded = heeded;
        presentAlert(request, [this, heeded](const AlertAnswer& answer) {
            if (!*heeded) {
                return;
            }
            *heeded = false;
            WaitingAlert shown = std::move(*m_shownAlert);
            m_shownAlert.reset();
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
        const AskedFrom asking(*this, caller.owner, caller.keeps);
        caller.answered(answer);
    }
    m_showing = false;
    showNext();
}

void Dialogs::endForQuit() {
    m_quitting = true;
    closeShownDialogs();
    // What waits behind an open panel is answered once its loop has returned (Hold).
    showNext();
}

Dialogs::AskedFrom::AskedFrom(Dialogs& dialogs, DialogOwner owner, std::size_t keeps)
    : m_dialogs(dialogs),
      m_previous(std::exchange(dialogs.m_asking, std::move(owner))),
      m_previousKeeps(std::exchange(dialogs.m_askingKeeps, keeps)) {}

Dialogs::AskedFrom::~AskedFrom() {
    m_dialogs.m_asking = m_previous;
    m_dialogs.m_askingKeeps = m_previousKeeps;
}

Dialogs::Hold::Hold(Dialogs& dialogs) : m_dialogs(dialogs) {
    ++m_dialogs.m_holds;
}

Dialogs::Hold::~Hold() {
    // Alerts that came in while it was held (a panel open) come up now that it has ended.
    if (--m_dialogs.m_holds == 0) {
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
