#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bridge/JsRequest.h"
#include "bridge/PageRef.h"
#include "platform/Dialogs.h"
#include "platform/Json.h"

namespace orvane {

class Native;

// The namespaces a method can name, in the order the dispatcher tries them ("globals" is another
// name of designTools).
enum class BridgeNamespace { libraries, client, browser, application, designTools };

// Where the answer of one request goes, and nothing more: what a handler keeps while the answer
// waits on the user, so that a waiting request costs the same whatever it sent. Copyable on any
// thread.
struct BridgeReply {
    Native* native = nullptr;
    PageRef webview;
    // The page function that receives the answer.
    std::string callback;

    // What keeping it costs beyond its fixed size: the page chose the callback's length.
    std::size_t keeps() const { return callback.size(); }

    // Sends the one answer, as BridgeCall::answer does.
    void answer(const std::optional<std::string>& response,
                const std::optional<std::string>& text = std::nullopt) const;
};

// One request on its way to its method handler: what the handler needs to do its work and to
// answer, now or later from another thread. Copy it to keep it.
struct BridgeCall {
    Native* native = nullptr;
    // The last part of the method.
    std::string name;
    std::optional<std::string> params;
    JsRequest request;
    // The page that sent the request; answers go there only.
    PageRef webview;
    // The browser id of the view model whose page sent it ("libraries" for the main window).
    std::string browserId;
    // The window that shows the page (the library's or a browser window): the alerts and panels
    // the request raises belong to it. Null when the page is in no window of the shell's table.
    platform::DialogOwner window;

    // Where the answer goes; keep this rather than the call while waiting.
    BridgeReply reply() const { return {native, webview, request.callbackOrDefault()}; }

    // The answer function: sends one answer to the request's callback (see Native::sendResponse).
    void answer(const std::optional<std::string>& response,
                const std::optional<std::string>& text = std::nullopt) const;
    // Pushes a bare JSON record to a page function (download progress and completion); dropped
    // when the record cannot be written.
    void notify(const std::string& function, const json::OrderedJson& payload) const;
};

using MethodHandler = std::function<void(const BridgeCall&)>;

// One row of a namespace's method table: the first row whose name equals the request's name, by
// exact text, runs.
struct MethodRow {
    std::string name;
    MethodHandler handler;
};
using MethodTable = std::vector<MethodRow>;

}  // namespace orvane
