/*
 * Routes page navigation. navigate checks navigationRefusal, sends tool addresses to openTool and
 * loads other addresses into a browser window. openTool and openToolFromBridge open tool windows
 * through the application delegate.
 */
#include "app/UrlRouting.h"

#include <functional>
#include <utility>

#include <QUrl>

#include "app/AppDelegate.h"
#include "app/HomeViewModel.h"
#include "app/ScrollWindow.h"
#include "bridge/NativeBase.h"
#include "bridge/NavigationPolicy.h"
#include "host/HostReadiness.h"
#include "platform/Log.h"
#include "webbridge/BridgeAnswers.h"
#include "webbridge/BridgeCall.h"
#include "webbridge/BrowserViewModel.h"
#include "webbridge/Native.h"

namespace orvane {

namespace {

constexpr const char* kLibrariesId = "libraries";

// Loads a web address into the window of the browser id, opened or brought to the front.
void loadInWindow(AppDelegate& delegate, const std::string& url, const std::string& id) {
    const QUrl address(QString::fromStdString(url));
    // The library id reuses the home view and the root view model's browser manager rather than a
    // browser window of its own.
    if (id == kLibrariesId) {
        delegate.openWindow(
            id, [&delegate] { return delegate.buildHomeView(); }, Focus::onlyWhileActive);
        delegate.rootViewModel().browserManager()->load(address);
        return;
    }
    delegate.openWindow(
        id, [&delegate, id] { return delegate.buildBrowserWindowContent(id); },
        Focus::onlyWhileActive);
    delegate.native().ensureWebBrowser(id).load(address);
}

}  // namespace

std::optional<NavigationRefusal> navigationRefusal(const std::string& url, const std::string& id) {
    if (AppDelegate::isReservedWindowKey(id)) {
        return NavigationRefusal::reservedWindowId;
    }
    // The reserved-id check comes first; a tool address passes even though it is not a web
    // address.
    if (!toolKindFromUrl(url) && !navigation::isWebAddress(QUrl(QString::fromStdString(url)))) {
        return NavigationRefusal::notWebAddress;
    }
    return std::nullopt;
}

void navigate(const std::string& url, const std::string& id, std::function<void()> done) {
    if (auto* delegate = AppDelegate::shared()) {
        // A refusal, a loaded address or a missing delegate all fall through to run done below.
        if (navigationRefusal(url, id)) {
            ORVANE_LOG_ERROR("refuse to open an address in the window \"" + id + "\"");
        } else if (const auto kind = toolKindFromUrl(url)) {
            openTool(*kind, std::move(done));
            // openTool now owns done, so returning here keeps it from running twice.
            return;
        } else {
            loadInWindow(*delegate, url, id);
        }
    }
    if (done) {
        done();
    }
}

void openTool(ToolKind kind, std::function<void()> done) {
    const ApplicationKind host =
        kind == ToolKind::designTools ? ApplicationKind::powerPoint : currentApplicationKind();
    HostReadiness::runWhenReady(
        host,
        [kind] {
            // The delegate is looked up again because this action may run later, after the
            // readiness alert.
            if (auto* delegate = AppDelegate::shared()) {
                delegate->openToolWindow(kind, Focus::onlyWhileActive);
            }
        },
        std::move(done));
}

void closeUserWindow() {
    if (auto* delegate = AppDelegate::shared()) {
        delegate->closeUserWindow();
    }
}

void openToolFromBridge(const BridgeCall& call, const std::string& key) {
    auto* delegate = AppDelegate::shared();
    const auto kind = fromRawValue<ToolKind>(key);
    // With no delegate or an unknown key the page gets no answer.
    if (!delegate || !kind) {
        return;
    }
    // The page hears once the refresh is over: a tool's readiness alert has been answered.
    delegate->openToolWindow(*kind, Focus::onlyWhileActive,
                             [reply = call.reply()] { answerDone(reply); });
}

}  // namespace orvane
