#include "client/ClientResponse.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>

#include "client/BrowserAddress.h"
#include "client/ClientShell.h"
#include "platform/Dispatch.h"
#include "platform/Log.h"
#include "platform/Services.h"

namespace orvane {

namespace {

thread_local int t_actionDepth = 0;

std::int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// What an action does once it may: at once without a dialog, after the dialog's first button
// with one. Empty for the kinds that do nothing.
using Operation = std::function<void()>;

void askThenRun(const ResponseDialog& dialog, Operation operation) {
    // Queued: the answer goes back to its caller without waiting for the user.
    platform::AlertRequest request;
    request.title = dialog.title.value_or("");
    request.message = dialog.message.value_or("");
    request.buttons =
        std::vector<std::string>{dialog.okContent.value_or(""), dialog.cancelContent.value_or("")};
    request.cancelButton = 1;
    platform::runOnMain([request = std::move(request), operation = std::move(operation)] {
        platform::dialogs().runAlert(request, [operation](const platform::AlertAnswer& answer) {
            if (answer.button == 1 && operation) {
                operation();
            }
        });
    });
}

// Opens the address in the browser unless the answer has opened one already or the bound over
// time is reached.
void openAddress(const std::string& address, std::atomic<bool>& opened, BrowserOpenings& openings) {
    if (opened.exchange(true)) {
        ORVANE_LOG_ERROR("gotoUrl: this answer has opened an address already");
        return;
    }
    if (!browseraddress::permitted(address)) {
        opened.store(false);  // nothing was opened
        ORVANE_LOG_ERROR("gotoUrl: only http and https addresses are opened");
        return;
    }
    if (!openings.admit()) {
        opened.store(false);
        return;
    }
    browseraddress::open(address);
}

// The one browser open an answer may make, shared by its gotoUrl actions (which may run on
// different threads, at once or after their dialogs), and only while the bound over time allows.
Operation openOnce(std::string address, std::shared_ptr<std::atomic<bool>> opened,
                   std::shared_ptr<BrowserOpenings> openings) {
    return [address = std::move(address), opened = std::move(opened),
            openings = std::move(openings)] { openAddress(address, *opened, *openings); };
}

}  // namespace

void BrowserOpenings::setClock(Client::Clock clock) {
    std::lock_guard lock(m_mutex);
    m_clock = std::move(clock);
}

bool BrowserOpenings::admit() {
    std::lock_guard lock(m_mutex);
    const auto now = m_clock ? m_clock() : std::chrono::steady_clock::now();
    while (!m_recent.empty() && now - m_recent.front() >= Client::kBrowserOpeningWindow) {
        m_recent.pop_front();
    }
    if (m_recent.size() >= Client::kMaxBrowserOpenings) {
        if (!m_refusing) {
            m_refusing = true;
            ORVANE_LOG_ERROR("gotoUrl: answers asked for more than " +
                             std::to_string(Client::kMaxBrowserOpenings) + " addresses within " +
                             std::to_string(Client::kBrowserOpeningWindow.count()) +
                             " s; the others are not opened");
        }
        return false;
    }
    m_refusing = false;
    m_recent.push_back(now);
    return true;
}

void Client::setBrowserOpeningsClock(Clock clock) {
    m_browserOpenings->setClock(std::move(clock));
}

ActionNesting::ActionNesting() {
    ++t_actionDepth;
}

ActionNesting::~ActionNesting() {
    --t_actionDepth;
}

bool ActionNesting::allowed() const {
    return t_actionDepth <= Client::kMaxActionNesting;
}

int ActionNesting::depth() {
    return t_actionDepth;
}

ActionNesting::Carry::Carry(int depth) : m_previous(t_actionDepth) {
    t_actionDepth = depth;
}

ActionNesting::Carry::~Carry() {
    t_actionDepth = m_previous;
}

void Client::logServerError(const IJsResponse& answer) {
    if (answer.code && *answer.code != 0) {
        ORVANE_LOG_ERROR("server error: " + std::to_string(*answer.code) + " " +
                         answer.message.value_or(""));
    }
}

void Client::logNestingBound(const IJsResponse& answer) {
    ORVANE_LOG_ERROR("the actions of an answer nested " + std::to_string(kMaxActionNesting) +
                     " answers deep are not run (" + std::to_string(answer.actions->size()) +
                     " dropped)");
}

Client::ActionOutcome Client::runActions(const IJsResponse& answer) {
    const auto& actions = *answer.actions;
    if (actions.size() > kMaxActionsPerAnswer) {
        ORVANE_LOG_ERROR("an answer asked for " + std::to_string(actions.size()) +
                         " actions; only the first " + std::to_string(kMaxActionsPerAnswer) +
                         " are carried out");
    }
    const auto opened = std::make_shared<std::atomic<bool>>(false);
    const auto end = actions.begin() +
                     static_cast<std::ptrdiff_t>(std::min(actions.size(), kMaxActionsPerAnswer));
    for (auto it = actions.begin(); it != end; ++it) {
        const auto& action = *it;
        const auto kind = action.type;
        if (kind == ResponseActionKind::registerDevice) {
            m_session.setAppKey("");
            platform::settings().setString("appKey", "",
                                           platform::SettingsStore::ChangedBy::program);
            ensureAppKey();
            return ActionOutcome::retry;
        }
        if (kind == ResponseActionKind::syncTime) {
            // Without the service's time there is nothing to set; the retry still runs (the
            // nesting bound ends a service that keeps asking).
            if (answer.time) {
                m_session.setTimeOffset(static_cast<std::int64_t>(*answer.time) - nowSeconds());
            } else {
                ORVANE_LOG_ERROR("syncTime without the service's time");
            }
            return ActionOutcome::retry;
        }
        if (kind == ResponseActionKind::resetSession) {
            platform::settings().setString("sessionId", "",
                                           platform::SettingsStore::ChangedBy::program);
            createSession();
            refresh();
            continue;
        }
        if (kind == ResponseActionKind::refreshSession) {
            refresh();
            continue;
        }

        Operation operation;
        if (kind == ResponseActionKind::gotoUrl) {
            if (action.data) {
                operation = openOnce(*action.data, opened, m_browserOpenings);
            }
        } else if (kind == ResponseActionKind::gotoEmbedUrl) {
            if (const auto url = action.dataAsUrl()) {
                operation = [this, url = *url] {
                    runOnGuiThread([this, url] {
                        if (auto* current = shell()) {
                            current->loadInLibrary(url);
                        }
                    });
                };
            }
        } else if (kind == ResponseActionKind::logout) {
            // Runs at once, dialog or not; the dialog is only told afterwards.
            logout();
        }
        // update, none, login and an action without a type: nothing but the dialog.

        if (action.dialog) {
            askThenRun(*action.dialog, std::move(operation));
        } else if (operation) {
            operation();
        }
    }
    return ActionOutcome::proceed;
}

void Client::refresh() {
    if (!shell()) {
        return;
    }
    start();
    runOnGuiThread([this] {
        if (auto* current = shell()) {
            current->reloadWebBrowsers();
        }
    });
}

}  // namespace orvane
