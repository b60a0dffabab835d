#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QObject>
#include <QPointer>

#include "webbridge/BridgeCall.h"
#include "bridge/JsPage.h"
#include "bridge/PageRef.h"
#include "bridge/TrustedOrigins.h"
#include "platform/Json.h"

namespace orvane {

class BrowserShell;
class BrowserViewModel;

// The bridge: receives every message that a page posts to "external", runs the method it names
// and answers in the page that asked. One process-wide instance (`shared()`), made on first use on
// the main thread and kept until the process ends; tests make their own.
//
// Besides the dispatcher it owns what the pages' side of the application shares: the trusted
// origins, the browser view models of the browser windows, and the two hooks through which pages
// reach the rest of the application (the service client's message handler and the busy flag of
// the root view model).
//
// Main thread only, except sendResponse() and evaluateJavaScriptOnMain(), which any thread may
// call: the evaluation itself always runs later on the main thread, one queued task per answer, in
// call order, also when the caller is on the main thread (so an answer reaches the page after its
// handler has returned).
class Native : public QObject {
    Q_OBJECT

public:
    using MessageHandler = std::function<void(const std::string& message)>;
    using BusyHandler = std::function<void(bool busy)>;
    using PageFactory = std::function<std::unique_ptr<JsPage>(const std::string& id)>;

    explicit Native(QObject* parent = nullptr);
    ~Native() override;

    static Native& shared();

    // Decodes a message body that the document `source` of `webview` posted, splits its method
    // into namespace and name and runs the handler. The request is judged by its source, never by
    // what the page shows by now, and its answers and events go to that document only (none once
    // it has ended). Messages of documents that are not trusted, and bodies that do not decode,
    // get no answer; a namespace or name without a handler gets the "does not exist" answer.
    void dispatch(JsPage* webview, const JsPage::MessageSource& source, const json::Json& message,
                  const std::string& id);
    // The same for a message of the document `webview` shows now.
    void dispatch(JsPage* webview, const json::Json& message, const std::string& id);

    // The namespace handlers: each looks the name up in its table.
    void handleLibraries(const BridgeCall& call);
    void handleClient(const BridgeCall& call);
    void handleBrowser(const BridgeCall& call);
    void handleApplication(const BridgeCall& call);
    // Also runs the namespace "globals".
    void handleDesignTools(const BridgeCall& call);

    // Adds a row to a namespace's table, or replaces the handler of a row with the same name.
    // Subsystems that the bridge cannot depend on (the shell's tool windows) install their
    // handlers this way at start-up.
    void setMethod(BridgeNamespace space, std::string name, MethodHandler handler);
    const MethodTable& methods(BridgeNamespace space) const;

    // Delivers one answer: evaluates the request's callback (or "console.log") with the response
    // text, else `text`, else nothing, in the page that sent it.
    void sendResponse(const std::optional<std::string>& response,
                      const std::optional<std::string>& text, const JsRequest* request,
                      const PageRef& webview);
    // Queues "method(message)" for evaluation in the page, on the main thread.
    void evaluateJavaScriptOnMain(const PageRef& webview, std::string method, std::string message);
    // Evaluates "method(message)" in the page now; the message is inserted verbatim. An error is
    // logged. Main thread only.
    static void evaluateJavaScript(const PageRef& webview, const std::string& method,
                                   const std::string& message);

    TrustedOrigins& trustedOrigins() { return m_trustedOrigins; }

    // The service client's handler of messages from pages (message URLs). Until one is set,
    // messages are logged and dropped.
    void setMessageHandler(MessageHandler handler);
    void handleMessage(const std::string& message);

    // Where page loading is shown application-wide (the root view model's busy flag).
    void setBusyHandler(BusyHandler handler);
    void setBusy(bool busy);

    // The application shell as the "browser" namespace sees it; null (the default) makes its
    // handlers skip the shell's part.
    void setBrowserShell(BrowserShell* shell) { m_browserShell = shell; }
    BrowserShell* browserShell() const { return m_browserShell; }

    // Makes the pages of browser view models made from now on; null (the default) makes web
    // engine pages.
    void setBrowserPageFactory(PageFactory factory) { m_pageFactory = std::move(factory); }

    // The most browser view models kept at once, with a window on screen or not: each holds a
    // page and maybe a window, and a page that opens windows without end would exhaust memory and
    // descriptors. Past it a new id takes the place of the model that has been without a window
    // the longest (its window closed, or it never had one); while every one has its window on
    // screen it gets none.
    static constexpr std::size_t kMaxWebBrowsers = 32;

    // The browser view models of the browser windows, by browser id: made on first request with
    // this bridge and kept while the bridge lives, also after their window closes, so that the
    // id opens the same page again. The main window's is not among them.
    BrowserViewModel* webBrowser(const std::string& id) const;
    // Whether the id has a model already or there is room for one more: fewer than
    // kMaxWebBrowsers, or one without a window on screen.
    bool hasRoomForWebBrowser(const std::string& id) const;
    // The id's model, made when it has none. When the table is full, the model that has been
    // without a window the longest is released first, with its page and the shell's window for
    // its id.
    BrowserViewModel& ensureWebBrowser(const std::string& id);
    // Every browser view model of the table, in id order.
    std::vector<BrowserViewModel*> webBrowsers() const;

private:
    void runTable(BridgeNamespace space, const BridgeCall& call);
    void answerUnknown(const BridgeCall& call, const std::string& what);
    // The model that has been without a window the longest, or null when every one has its
    // window on screen.
    BrowserViewModel* longestWithoutWindow() const;
    void releaseWebBrowser(BrowserViewModel& model);

    std::map<BridgeNamespace, MethodTable> m_tables;
    TrustedOrigins m_trustedOrigins;
    MessageHandler m_messageHandler;
    BusyHandler m_busyHandler;
    BrowserShell* m_browserShell = nullptr;
    PageFactory m_pageFactory;
    std::map<std::string, QPointer<BrowserViewModel>> m_webBrowsers;
    // The pages whose messages are being dispatched, innermost last.
    std::vector<JsPage*> m_dispatching;
};

// The bridge's own method tables, in table order; rows of other subsystems are added with
// Native::setMethod.
MethodTable librariesMethods();
// Library inserts one page may have fetching, waiting for the user or inserting; later ones wait
// their turn.
inline constexpr int kMaxInsertsInFlight = 16;
// Library inserts one page may have waiting for a turn; past it an insert is answered at once
// with a text that says so.
inline constexpr std::size_t kMaxInsertsWaiting = 256;
MethodTable clientMethods();
MethodTable browserMethods();
MethodTable applicationMethods();
MethodTable designToolsMethods();

}  // namespace orvane
