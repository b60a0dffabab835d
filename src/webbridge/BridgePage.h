#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <QPointer>

#include "bridge/JsPage.h"
#include "bridge/LaunchAllowance.h"
#include "bridge/ScriptMessageTransport.h"

class QAction;
class QMenu;
class QWebChannel;
class QWebEngineNewWindowRequest;
class QWebEnginePage;
class QWebEngineView;

namespace orvane {

class DragWebView;
class Native;

// The web engine's page behind a page window, with the application's safety rules for every page:
// server certificates are verified (a page whose certificate does not verify is not loaded);
// message URLs are never loaded, and go to the bridge's message handler when the main frame of a
// trusted document navigates to them (others are logged once for each page load); navigations to
// schemes other than http, https, about, data and blob are refused; new windows that pages ask
// for open in the default browser when they are http or https addresses (a few at once, then one a
// second, unless the user clicked for them: see LaunchAllowance), and nowhere otherwise.
//
// With the bridge on, the main frame of every document gets `window.webkit.messageHandlers.
// external.postMessage` (see ScriptMessageInjection.h); the web channel lives in a JavaScript
// world of the application's own, which no page script reaches. The application asks the main
// frame which document it shows, by name and address, and tells that document whether it is
// heard: only a document whose origin the bridge trusts sends anything. Each batch is judged
// again by its sender when it comes: those of the document shown and trusted are decoded, within
// the transport's limits, and handed to the script message handler, as long as that document
// lasts (what it sent before it ended is handled before the end); any other is dropped
// undecoded, with one log line for each page load. Every way a page asks for a window
// (`window.open`, `document.open` with an address, in any of its frames) opens web addresses in
// the default browser and gives the page no window. Main thread only.
class BridgePage : public JsPage {
    Q_OBJECT

public:
    struct Options {
        // Provide "external" to pages; off for the service client's page-less web view.
        bool bridge = true;
        // Offer "Inspect" in the page's context menu, which shows the page's developer tools in
        // a window of their own. The pages of the library and of browser windows have them; the
        // service client's page-less web view has none.
        bool developerTools = false;
    };

    BridgePage(Native& native, Options options, QObject* parent = nullptr);
    ~BridgePage() override;

    void evaluateJavaScript(const QString& script, ErrorHandler onError) override;
    void evaluateJavaScriptIn(std::uint64_t document, const QString& script,
                              ErrorHandler onError) override;
    void evaluateCallIn(std::uint64_t document, const QString& method, const QString& message,
                        ErrorHandler onError) override;
    QUrl url() const override;
    bool tellsDocumentsApart() const override { return m_channel != nullptr; }
    void load(const QUrl& url) override;
    void reload() override;

    QWebEnginePage* enginePage() const;
    // The widget that shows this page, made on first use and kept while the page lives.
    DragWebView* view();

    bool offersDeveloperTools() const { return m_inspect != nullptr; }
    // Shows the page's developer tools in their window, made on first use and kept while the page
    // lives. Does nothing for a page that does not offer them.
    void openDeveloperTools();
    // The window of the developer tools, or null while they have not been opened.
    QWebEngineView* developerToolsWindow() const;
    // How many scripts with an error handler came to the engine only once their document had gone,
    // and so ran nothing: nothing is reported of them, and this alone counts them.
    std::uint64_t answersFoundGone() const { return m_answersFoundGone; }

private:
    class EnginePage;

    // Runs the script in the other branch of the guard, which ends it in any document but the one
    // it is meant for; with `onError`, a script that throws or does not parse is reported, and one
    // that found its document gone only counted. `fromString` has the engine read the script only
    // once the guard has passed.
    void runJavaScript(const QString& guard, const QString& script, ErrorHandler onError,
                       bool fromString = false);
    // Whether the document is the one shown, known by its name.
    bool isNamedAndShown(std::uint64_t document) const;
    // The start of an if statement that ends a script in any document but the one shown now, by
    // its name: the script follows as its other branch.
    QString documentGuard() const;
    // The engine's menu for the click it asked about, with "Inspect" where the page offers it.
    QMenu* contextMenu();
    // A page asks for a window: its web address goes to the default browser, within the page's
    // allowance unless the user clicked for it.
    void openNewWindow(QWebEngineNewWindowRequest& request);

    // Who sent a batch that has just come, from the name it carries and what is known of the
    // document of that name now.
    scriptmessage::Sender judgeSender(const QString& name);
    // A document has texts to send before it has been told whether it is heard.
    void documentWaits(const QString& name);
    // Asks the main frame which document it shows, and at which address.
    void askDocument();
    void askDocumentUnlessAsking();
    // The main frame's answer to a question: the name of the document it shows (empty for one
    // without a name) and that document's own address.
    void documentShown(std::uint64_t asked, const QString& name, const QUrl& address);
    // Tells the document shown whether it is heard.
    void tellShownDocument();
    // Runs the script in the application's world of the main frame, where its script lives.
    void runInBridgeWorld(const QString& script);
    // Another document has replaced the one shown: ends it, unless it has ended already.
    void documentReplaced();
    // A text of the document `sender` names, in its turn: that document's request, whether it is
    // shown still or has ended since.
    void receiveFromDocument(const scriptmessage::Sender& sender, const QString& text);
    void logRefused(const std::string& what);
    void receiveMessageUrl(const std::optional<std::string>& message, bool isMainFrame);

    Native& m_native;
    std::unique_ptr<EnginePage> m_engine;
    QWebChannel* m_channel = nullptr;
    QPointer<DragWebView> m_view;
    QAction* m_inspect = nullptr;
    QPointer<QWebEngineView> m_developerTools;
    scriptmessage::Receiver* m_receiver = nullptr;
    // The name of the document the main frame showed at the page's last answer, the address that
    // document gave with it, and which of this page's documents it is. They differ once the
    // document has ended before the next one is known by name (its window closed, or a load told
    // of a new one).
    QString m_documentName;
    QUrl m_documentAddress;
    std::uint64_t m_namedDocument = 0;
    // The named document has said that it is being left: nothing more goes to it.
    std::optional<std::uint64_t> m_leavingDocument;
    // What the document of that name was last told: whether it is heard.
    std::optional<bool> m_toldTrusted;
    // The name known when the main frame's navigation under way started.
    std::optional<QString> m_nameAtLoadStart;
    // The questions to the main frame, numbered: the last asked and the last answered, and the
    // one that a document waiting to be told needs (the first asked after it said so).
    std::uint64_t m_lastAsked = 0;
    std::uint64_t m_lastAnswered = 0;
    std::uint64_t m_questionNeeded = 0;
    // Gone with the page, so that answers of the engine that come later find nobody.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
    std::uint64_t m_answersFoundGone = 0;
    // The addresses its documents hand to the default browser without the user, all together.
    LaunchAllowance m_launches;
    // Whether a refusal has been logged since the main frame last started loading.
    bool m_refusedMessagesLogged = false;
    bool m_unnamedMessagesLogged = false;
    bool m_refusedMessageUrlsLogged = false;
};

}  // namespace orvane
