/*
 * Implements the bridge: dispatch() checks the sending document's origin, decodes the request,
 * splits its method into namespace and name, builds a BridgeCall and runs the row of that
 * namespace's table with the same name. Answers and notifications go through
 * evaluateJavaScriptOnMain() into the document that asked. It also keeps the table of browser view
 * models by id, bounded by kMaxWebBrowsers. When the table is full, the model that has been
 * without a window the longest is evicted. m_dispatching records the pages whose messages are
 * being handled, so that releasing a model whose page is among them defers its deletion.
 */
#include "webbridge/Native.h"

#include <algorithm>
#include <vector>

#include <QScopeGuard>
#include <QWidget>

#include "bridge/NativeBase.h"
#include "platform/Dispatch.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "webbridge/BridgeAnswers.h"
#include "webbridge/BrowserShell.h"
#include "webbridge/BrowserViewModel.h"

namespace orvane {

namespace {

constexpr platform::LogOrigin kEvaluateOrigin{"Native",
                                              "evaluateJavaScript(webview:method:message:)", 16};

// Every part between the points; the namespace is the first, the name the last.
std::vector<std::string> splitMethod(const std::string& method) {
    // "browser.open" gives ["browser", "open"], "open" gives ["open"], "" gives [""] and "a..b"
    // gives ["a", "", "b"]. The result is never empty, so front() and back() are always valid.
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true) {
        const auto point = method.find('.', start);
        if (point == std::string::npos) {
            parts.push_back(method.substr(start));
            return parts;
        }
        parts.push_back(method.substr(start, point - start));
        start = point + 1;
    }
}

}  // namespace

void BridgeCall::answer(const std::optional<std::string>& response,
                        const std::optional<std::string>& text) const {
    native->sendResponse(response, text, &request, webview);
}

void BridgeCall::notify(const std::string& function, const json::OrderedJson& payload) const {
    // A payload that does not encode sends nothing.
    auto text = encodeCompactJson(payload, nullptr);
    if (!text) {
        return;
    }
    native->evaluateJavaScriptOnMain(webview, function, std::move(*text));
}

Native::Native(QObject* parent) : QObject(parent) {
    // Every namespace gets a table here, so runTable() and methods() find one for each of the
    // five; setMethod() changes rows later.
    m_tables[BridgeNamespace::libraries] = librariesMethods();
    m_tables[BridgeNamespace::client] = clientMethods();
    m_tables[BridgeNamespace::browser] = browserMethods();
    m_tables[BridgeNamespace::application] = applicationMethods();
    m_tables[BridgeNamespace::designTools] = designToolsMethods();
}

Native::~Native() = default;

Native& Native::shared() {
    // Lives until the process ends; its browser view models with it.
    static Native* native = new Native();
    return *native;
}

void Native::dispatch(JsPage* webview, const json::Json& message, const std::string& id) {
    if (webview) {
        // The source is the page's document and address at the time of this call.
        dispatch(webview, {webview->document(), webview->url()}, message, id);
    }
}

void Native::dispatch(JsPage* webview, const JsPage::MessageSource& source,
                      const json::Json& message, const std::string& id) {
    if (!webview) {
        return;
    }
    // Checked before decoding, so an untrusted page gets no answer at all, not even "does not
    // exist".
    if (!m_trustedOrigins.isTrusted(source.address)) {
        ORVANE_LOG_ERROR("refuse message of untrusted page " +
                         TrustedOrigins::loggable(source.address).toStdString());
        return;
    }
    auto request = getRequest(message);
    // A body that does not decode, or has no method, is dropped without an answer.
    if (!request || !request->method) {
        return;
    }
    const auto parts = splitMethod(*request->method);
    BridgeCall call;
    call.native = this;
    // With no point in the method, namespace and name are the same string: "client" looks up
    // "client" in the client table.
    call.name = parts.back();
    call.params = request->params;
    call.request = *request;
    call.webview = PageRef(webview, source);
    call.browserId = id;
    if (m_browserShell) {
        // Without a shell, call.window keeps its default.
        call.window = m_browserShell->window(id);
    }

    m_dispatching.push_back(webview);
    // The guard pops on every way out of this function, so the stack matches the nested
    // dispatches.
    const auto done = qScopeGuard([this] { m_dispatching.pop_back(); });
    // The alerts and panels the request raises belong to the page's window; who waits for one
    // keeps where the answer goes.
    const platform::Dialogs::AskedFrom asking(platform::dialogs(), call.window,
                                              call.reply().keeps());
    const std::string& space = parts.front();
    if (space == "libraries") {
        handleLibraries(call);
    } else if (space == "client") {
        handleClient(call);
    } else if (space == "browser") {
        handleBrowser(call);
    } else if (space == "application") {
        handleApplication(call);
    } else if (space == "designTools" || space == "globals") {
        handleDesignTools(call);
    } else {
        // The whole method string is reported here, while runTable() reports only the name.
        answerUnknown(call, *request->method);
    }
}

void Native::handleLibraries(const BridgeCall& call) {
    runTable(BridgeNamespace::libraries, call);
}

void Native::handleClient(const BridgeCall& call) {
    runTable(BridgeNamespace::client, call);
}

void Native::handleBrowser(const BridgeCall& call) {
    runTable(BridgeNamespace::browser, call);
}

void Native::handleApplication(const BridgeCall& call) {
    runTable(BridgeNamespace::application, call);
}

void Native::handleDesignTools(const BridgeCall& call) {
    runTable(BridgeNamespace::designTools, call);
}

void Native::runTable(BridgeNamespace space, const BridgeCall& call) {
    // The first row with the name wins; setMethod() keeps names unique within a table.
    for (const auto& row : m_tables[space]) {
        if (row.name == call.name) {
            row.handler(call);
            return;
        }
    }
    answerUnknown(call, call.name);
}

void Native::answerUnknown(const BridgeCall& call, const std::string& what) {
    // Answered with the text as the response, so the page's callback runs with it.
    answerOk(call, "The method " + what + " does not exist");
}

void Native::setMethod(BridgeNamespace space, std::string name, MethodHandler handler) {
    auto& table = m_tables[space];
    for (auto& row : table) {
        if (row.name == name) {
            row.handler = std::move(handler);
            return;
        }
    }
    table.push_back({std::move(name), std::move(handler)});
}

const MethodTable& Native::methods(BridgeNamespace space) const {
    // at() throws std::out_of_range for a namespace that has no table.
    return m_tables.at(space);
}

void Native::sendResponse(const std::optional<std::string>& response,
                          const std::optional<std::string>& text, const JsRequest* request,
                          const PageRef& webview) {
    // A response comes before text; with neither, the callback gets an empty message.
    const std::string callback = request ? request->callbackOrDefault() : "console.log";
    std::string message = response ? *response : text.value_or("");
    evaluateJavaScriptOnMain(webview, callback, std::move(message));
}

void Native::evaluateJavaScriptOnMain(const PageRef& webview, std::string method,
                                      std::string message) {
    // The page reference and both strings are captured by value, so the task does not depend on
    // the caller's objects.
    platform::runOnMain([webview, method = std::move(method), message = std::move(message)] {
        evaluateJavaScript(webview, method, message);
    });
}

void Native::evaluateJavaScript(const PageRef& webview, const std::string& method,
                                const std::string& message) {
    JsPage* page = webview.page();
    // The page is gone: nothing to evaluate in and nothing to log.
    if (!page) {
        return;
    }
    page->evaluateCallIn(webview.document(), QString::fromStdString(method),
                         QString::fromStdString(message), [webview](const QString& error) {
                             // Its document went before the answer came: not the script's fault,
                             // and nothing anyone needs a line for.
                             if (webview.page()) {
                                 platform::log(platform::LogLevel::Error, kEvaluateOrigin,
                                               error.toStdString());
                             }
                         });
}

void Native::setMessageHandler(MessageHandler handler) {
    m_messageHandler = std::move(handler);
}

void Native::handleMessage(const std::string& message) {
    if (!m_messageHandler) {
        ORVANE_LOG_ERROR("no handler for the page message " + message);
        return;
    }
    m_messageHandler(message);
}

void Native::setBusyHandler(BusyHandler handler) {
    m_busyHandler = std::move(handler);
}

void Native::setBusy(bool busy) {
    if (m_busyHandler) {
        m_busyHandler(busy);
    }
}

BrowserViewModel* Native::webBrowser(const std::string& id) const {
    const auto found = m_webBrowsers.find(id);
    return found == m_webBrowsers.end() ? nullptr : found->second.data();
}

bool Native::hasRoomForWebBrowser(const std::string& id) const {
    // An existing id always fits; otherwise there must be a free slot or a model without a window
    // to evict. With 32 models and every window open, the answer is false.
    return webBrowser(id) || webBrowsers().size() < kMaxWebBrowsers || longestWithoutWindow();
}

BrowserViewModel& Native::ensureWebBrowser(const std::string& id) {
    if (auto* existing = webBrowser(id)) {
        return *existing;
    }
    // Entries whose model was deleted elsewhere are removed before counting, so they take no slot.
    std::erase_if(m_webBrowsers, [](const auto& entry) { return entry.second.isNull(); });
    if (m_webBrowsers.size() >= kMaxWebBrowsers) {
        if (auto* closed = longestWithoutWindow()) {
            releaseWebBrowser(*closed);
        }
    }
    auto* model =
        new BrowserViewModel(*this, id, m_pageFactory ? m_pageFactory(id) : nullptr, this);
    m_webBrowsers[id] = model;
    return *model;
}

BrowserViewModel* Native::longestWithoutWindow() const {
    BrowserViewModel* oldest = nullptr;
    for (auto* model : webBrowsers()) {
        // Open models have closedOrder 0 and are skipped; among the others, the smallest order
        // closed earliest.
        if (!model->isWindowOpen() && (!oldest || model->closedOrder() < oldest->closedOrder())) {
            oldest = model;
        }
    }
    return oldest;
}

void Native::releaseWebBrowser(BrowserViewModel& model) {
    const std::string id = model.id();
    m_webBrowsers.erase(id);
    if (m_browserShell) {
        m_browserShell->releaseWindow(id);
    }
    // Now, so that nothing queued for the page reaches it; later only when the page's own
    // message led here, as its page is then on the stack below.
    if (std::ranges::find(m_dispatching, &model.page()) != m_dispatching.end()) {
        model.deleteLater();
    } else {
        delete &model;
    }
}

std::vector<BrowserViewModel*> Native::webBrowsers() const {
    std::vector<BrowserViewModel*> models;
    for (const auto& [id, model] : m_webBrowsers) {
        // Entries whose model is already deleted are left out; the result follows the map's id
        // order.
        if (model) {
            models.push_back(model.data());
        }
    }
    return models;
}

}  // namespace orvane
