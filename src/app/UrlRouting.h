#pragma once

#include <string>

#include "app/ToolKind.h"

namespace orvane {

struct BridgeCall;

// Where the addresses that pages ask the application to open go, and the shell's other entry
// points for the bridge and the service client. Each reaches the shell through
// AppDelegate::shared() and does nothing without one. GUI thread only.

// A tool address (toolKindFromUrl, on the text as the page gave it) opens the tool; any other
// address opens, or brings to the front, the window of the browser id and loads the address into
// its page: the library for "libraries", else the bridge's browser view model of the id.
void navigate(const std::string& url, const std::string& id);

// Runs the readiness check (PowerPoint for the design tools, else the current host), then opens
// the tool's window and refreshes its registered view model.
void openTool(ToolKind kind);

// Closes the account window ("user") when there is one; closing blanks its page.
void closeUserWindow();

// The bridge's rows application.exportImages, exportImageSetPresentation and joinImage: opens the
// tool window under the key without a readiness check, refreshes its registered view model and
// answers the page with an empty body, 200, "ok".
void openToolFromBridge(const BridgeCall& call, const std::string& key);

}  // namespace orvane
