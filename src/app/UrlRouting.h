#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/ToolKind.h"
#include "webbridge/BrowserShell.h"

namespace orvane {

struct BridgeCall;

// Where the addresses that pages ask the application to open go, and the shell's other entry
// points for the bridge and the service client. Each reaches the shell through
// AppDelegate::shared() and does nothing without one. GUI thread only.

// A tool address (toolKindFromUrl, on the text as the page gave it) opens the tool; any other
// address opens, or brings to the front, the window of the browser id and loads the address into
// its page: the library for "libraries", else the bridge's browser view model of the id. Does
// nothing (logged) when navigationRefusal() has a reason. `done` runs once the navigation is
// over: for a tool, once its readiness alert, if any, has been answered; else at once.
void navigate(const std::string& url, const std::string& id, std::function<void()> done = {});
// Why navigate() turns an address and browser id down: the id of one of the application's own
// windows (settings, tools), or an address that is neither a tool's nor a web address.
std::optional<NavigationRefusal> navigationRefusal(const std::string& url, const std::string& id);

// Runs the readiness check (PowerPoint for the design tools, else the current host), then opens
// the tool's window and refreshes its registered view model; `done` runs after, once the check's
// alert, if any, has been answered.
void openTool(ToolKind kind, std::function<void()> done = {});

// Closes the account window ("user") when there is one; closing blanks its page.
void closeUserWindow();

// The bridge's rows application.exportImages, exportImageSetPresentation and joinImage: opens the
// tool window under the key without a readiness check, refreshes its registered view model and
// answers the page with an empty body, 200, "ok", once the refresh is over (a readiness alert it
// asked has been answered).
void openToolFromBridge(const BridgeCall& call, const std::string& key);

}  // namespace orvane
