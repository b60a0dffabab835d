#include "webbridge/BridgePage.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QWebChannel>
#include <QWebEngineCertificateError>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "bridge/NavigationPolicy.h"
#include "bridge/ScriptExpression.h"
#include "bridge/ScriptMessageTransport.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "ui/CloseShortcut.h"
#include "ui/WindowStacking.h"
#include "webbridge/BrowserViewModel.h"
#include "webbridge/DragWebView.h"
#include "webbridge/Native.h"
#include "webbridge/PageProfile.h"
#include "webbridge/ScriptMessageInjection.h"
#include "webbridge/WebViewNavigationDelegate.h"

namespace orvane {

namespace {
constexpr const char* kInspect = "Inspect";
constexpr QSize kDeveloperToolsSize(960, 640);
// Completion values of an evaluation, so that a script that throws can be told from one that ran.
constexpr const char* kDoneMarker = "\x01orvane-done";
constexpr const char* kErrorMarker = "\x01orvane-error:";
// The completion value of a script whose guard found another document shown: it ran nothing.
constexpr const char* kGoneMarker = "\x01orvane-gone";
// The page's description of an error as one line of the log: on one line, and a short prefix
// with the length of a long one.
QString loggable(const QString& error) {
    constexpr qsizetype kMostShown = 300;
    const QString line = error.simplified();
    return line.size() <= kMostShown
               ? line
               : line.left(kMostShown) + QStringLiteral("… (%1 characters)").arg(line.size());
}
// The world of the application's own script and of the web channel, apart from every page's.
constexpr quint32 kBridgeWorld = QWebEngineScript::ApplicationWorld;
// A page that asks for a window has its address opened in the default browser
// (newWindowRequested) and gets none: the engine is asked for a window without an opener, which
// it makes nowhere, so that the page never holds one, not even for the moment before it is
// refused. Every way of asking goes so: `open` of the window, and `document.open` with an
// address, name and features, in every frame this script runs in; and in a frame it has not run
// in yet (one the page has just made, whose first empty document the engine gives no script, or
// gives it only some turns later), from the moment an element hands out its window or document,
// or the document it is in changes. A window so guarded has its own realm's elements and frames
// guarded too: a frame made inside it, or a getter taken from it, would otherwise hand out a
// window this script never saw.
// A page may replace any built-in, so the script takes every one it calls before any script of
// the page has run, and never looks one up again: a frame's window is guarded with this realm's
// `open`, `document.open` and getters, and of the frame's realm only its prototypes are read, the
// moment the script first sees it. The descriptors and options it hands to built-ins inherit
// nothing a page could add. A realm guarded before this script runs in it (the first empty
// document's, which the next document of the same origin keeps, or which the engine gives this
// script late) may have run the page's script since: the guard that first saw it, which marked it,
// guards the frames of its new document.
constexpr const char* kWindowOpenSource = R"JS((function () {
  var earlier = window.orvaneGuardFrames;
  if (typeof earlier === 'function') {
    earlier();
    return;
  }
  var apply = Reflect.apply;
  var defineProperty = Object.defineProperty;
  var ownProperty = Object.getOwnPropertyDescriptor;
  var isIn = WeakSet.prototype.has;
  var addTo = WeakSet.prototype.add;
  var guarded = new WeakSet();
  var observed = new WeakSet();
  var Observer = MutationObserver;
  var observe = MutationObserver.prototype.observe;
  var openWindow = window.open;
  var openDocument = Document.prototype.open;
  var viewOf = ownProperty(Document.prototype, 'defaultView').get;
  var frameElements = [];
  var names = ['HTMLIFrameElement', 'HTMLFrameElement', 'HTMLObjectElement'];
  for (var n = 0; n < names.length; ++n) {
    var windowOf = ownProperty(window[names[n]].prototype, 'contentWindow');
    var documentOf = ownProperty(window[names[n]].prototype, 'contentDocument');
    frameElements[n] = {
      __proto__: null, name: names[n], windowOf: windowOf.get, documentOf: documentOf.get,
      windowEnumerable: windowOf.enumerable, documentEnumerable: documentOf.enumerable };
  }
  function method(value) {
    return { __proto__: null, value: value, writable: true, enumerable: true, configurable: true };
  }
  function guard(win) {
    if (!win || apply(isIn, guarded, [win])) { return; }
    apply(addTo, guarded, [win]);
    try {
      var noWindow = function (url) {
        apply(openWindow, win, [url === undefined ? '' : url, '_blank', 'noopener']);
        return null;
      };
      defineProperty(win, 'open', method(noWindow));
      defineProperty(win.Document.prototype, 'open', method(function () {
        return arguments.length > 2 ? noWindow(arguments[0]) : apply(openDocument, this, arguments);
      }));
      guardFrameElementsOf(win);
      guardFramesOf(win);
      if (!ownProperty(win, 'orvaneGuardFrames')) {
        defineProperty(win, 'orvaneGuardFrames', {
          __proto__: null, value: function () { guardFramesOf(win); } });
      }
    } catch (error) {
      // Another origin's, which its own script guards.
    }
  }
  function guardWindowOf(getWindow) {
    return function () {
      var win = apply(getWindow, this, []);
      guard(win);
      return win;
    };
  }
  function guardWindowOfDocument(getDocument) {
    return function () {
      var doc = apply(getDocument, this, []);
      if (doc) { guard(apply(viewOf, doc, [])); }
      return doc;
    };
  }
  function guardFrameElementsOf(win) {
    for (var i = 0; i < frameElements.length; ++i) {
      var element = frameElements[i];
      var prototype = win[element.name].prototype;
      defineProperty(prototype, 'contentWindow', {
        __proto__: null, get: guardWindowOf(element.windowOf), configurable: true,
        enumerable: element.windowEnumerable });
      defineProperty(prototype, 'contentDocument', {
        __proto__: null, get: guardWindowOfDocument(element.documentOf), configurable: true,
        enumerable: element.documentEnumerable });
    }
  }
  // Its frames' windows, which the page may reach by number or name (`frames[0]`), now and in the
  // turns after more come. Counted by number, which no page script can change, not by `length`,
  // which a page may replace.
  function guardFramesOf(win) {
    var doc = win.document;
    if (!doc || apply(isIn, observed, [doc])) { return; }
    apply(addTo, observed, [doc]);
    function guardEach() {
      for (var i = 0; win[i]; ++i) { guard(win[i]); }
    }
    guardEach();
    apply(observe, new Observer(guardEach),
          [doc, { __proto__: null, childList: true, subtree: true }]);
  }
  guard(window);
})();
)JS";

// A page whose certificate does not verify is not loaded.
void refuseCertificate(const QWebEngineCertificateError& error) {
    QWebEngineCertificateError refused = error;
    refused.rejectCertificate();
    ORVANE_LOG_ERROR(platform::formatErrorMessage(
        "refuse the certificate of " + error.url().host().toStdString(),
        error.description().toStdString()));
}
}  // namespace

class BridgePage::EnginePage : public QWebEnginePage {
public:
    EnginePage(BridgePage& owner) : QWebEnginePage(PageProfile::shared()), m_owner(owner) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        const auto decision = navigation::decide(url);
        if (navigation::isMessageUrl(url)) {
            m_owner.receiveMessageUrl(decision.message, isMainFrame);
        }
        return decision.allow;
    }

    QWebEnginePage* createWindow(WebWindowType) override {
        // Handled in newWindowRequested: no page of the application opens another in place.
        return nullptr;
    }

    QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override {
        const QString file = QFileDialog::getOpenFileName(m_owner.m_view.data());
        return file.isEmpty() ? QStringList() : QStringList{file};
    }

private:
    BridgePage& m_owner;
};

BridgePage::BridgePage(Native& native, Options options, QObject* parent)
    : JsPage(parent), m_native(native), m_engine(std::make_unique<EnginePage>(*this)) {
    auto* settings = m_engine->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);

    connect(m_engine.get(), &QWebEnginePage::loadStarted, this, [this] {
        m_refusedMessagesLogged = false;
        m_unnamedMessagesLogged = false;
        m_refusedMessageUrlsLogged = false;
        emit loadStarted();
    });
    connect(m_engine.get(), &QWebEnginePage::loadFinished, this, &JsPage::loadFinished);
    connect(m_engine.get(), &QWebEnginePage::titleChanged, this, &BridgePage::setTitle);
    connect(m_engine.get(), &QWebEnginePage::certificateError, this, &refuseCertificate);
    connect(m_engine.get(), &QWebEnginePage::newWindowRequested, this, &BridgePage::openNewWindow);

    if (options.developerTools) {
        m_inspect = new QAction(QString::fromLatin1(kInspect), this);
        connect(m_inspect, &QAction::triggered, this, [this] {
            openDeveloperTools();
            // At the element the menu was asked for.
            m_engine->triggerAction(QWebEnginePage::InspectElement);
        });
    }

    QWebEngineScript windowOpen;
    windowOpen.setName(QStringLiteral("orvane-window-open"));
    windowOpen.setInjectionPoint(QWebEngineScript::DocumentCreation);
    windowOpen.setWorldId(QWebEngineScript::MainWorld);
    windowOpen.setRunsOnSubFrames(true);
    windowOpen.setSourceCode(QString::fromLatin1(kWindowOpenSource));
    m_engine->scripts().insert(windowOpen);

    if (options.bridge) {
        m_receiver = new scriptmessage::Receiver(
            {[this](const QString& name) { return judgeSender(name); },
             [this](const scriptmessage::Sender& sender, const QString& text) {
                 receiveFromDocument(sender, text);
             },
             [this](const QString& name) {
                 if (name == m_documentName && isNamedAndShown(m_namedDocument)) {
                     runInBridgeWorld(QStringLiteral("%1.handled('%2')")
                                          .arg(QLatin1String(scriptmessage::kBridgeObject), name));
                 }
             },
             [this](const QString& name) { documentWaits(name); },
             [this](const QString& name) {
                 // Its answers would find another document there, or none.
                 if (name == m_documentName && m_namedDocument == document()) {
                     m_leavingDocument = m_namedDocument;
                     m_receiver->documentLeft(m_namedDocument);
                 }
             }},
            this);
        m_channel = new QWebChannel(this);
        m_channel->registerObject(QString::fromLatin1(scriptmessage::kChannelObjectName),
                                  m_receiver);
        m_engine->setWebChannel(m_channel, kBridgeWorld);

        // The application's script first, so that it hears the page's script name the document.
        const auto mainFrameScript = [](const char* name, quint32 world, const QString& source) {
            QWebEngineScript script;
            script.setName(QString::fromLatin1(name));
            script.setInjectionPoint(QWebEngineScript::DocumentCreation);
            script.setWorldId(world);
            script.setRunsOnSubFrames(false);
            script.setSourceCode(source);
            return script;
        };
        m_engine->scripts().insert(
            mainFrameScript("orvane-bridge", kBridgeWorld, scriptmessage::bridgeScriptSource()));
        m_engine->scripts().insert(mainFrameScript("orvane-external", QWebEngineScript::MainWorld,
                                                   scriptmessage::pageScriptSource()));

        // What may follow a new document in the main frame: the page is asked which one it
        // shows. A navigation that loads nothing (a download, an empty reply, a stop) leaves the
        // same. The frequent signs ask only when no question is open; the others always, so that
        // a question the engine dropped with its renderer holds nothing up.
        connect(m_engine.get(), &QWebEnginePage::urlChanged, this, &BridgePage::askDocument);
        connect(m_engine.get(), &QWebEnginePage::loadFinished, this, &BridgePage::askDocument);
        connect(m_engine.get(), &QWebEnginePage::titleChanged, this,
                &BridgePage::askDocumentUnlessAsking);
        connect(m_engine.get(), &QWebEnginePage::loadProgress, this,
                &BridgePage::askDocumentUnlessAsking);
        // A navigation that loaded a document, or put the engine's error page in its place: the
        // document shown when it started is gone now, if the page has not told of the new one
        // yet.
        connect(m_engine.get(), &QWebEnginePage::loadingChanged, this,
                [this](const QWebEngineLoadingInfo& info) {
                    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
                        m_nameAtLoadStart = m_documentName;
                        return;
                    }
                    const bool loaded =
                        info.status() == QWebEngineLoadingInfo::LoadSucceededStatus ||
                        (info.status() == QWebEngineLoadingInfo::LoadFailedStatus &&
                         info.isErrorPage());
                    if (loaded && m_nameAtLoadStart == m_documentName) {
                        documentReplaced();
                    }
                    m_nameAtLoadStart.reset();
                });
    }
}

BridgePage::~BridgePage() {
    // Answers of the engine that come while it goes find nobody.
    m_alive.reset();
    if (m_developerTools) {
        m_engine->setDevToolsPage(nullptr);
        delete m_developerTools.data();
    }
    delete m_view.data();
    // The injected script goes with the engine's page. Clearing the page's scripts on its way
    // out can reach the renderer once another page has taken its place there, and leave that
    // page's next document without its "external".
    m_engine->setWebChannel(nullptr);
}

bool BridgePage::isNamedAndShown(std::uint64_t document) const {
    // Known here to be gone, ended before the next one had told its name (a load told of it),
    // without a name (no request came from it), or being left: nothing to run in.
    return document == this->document() && m_namedDocument == document &&
           !m_documentName.isEmpty() && m_leavingDocument != document;
}

QString BridgePage::documentGuard() const {
    // Decided in the page too, since another document may have replaced it there already: in any
    // other document the script's completion value says so, and nothing else of it runs. Not a
    // throw: an answer whose document has gone is nothing to report, neither to the application
    // nor in the console of the document that came. The name is 32 hexadecimal digits: it cannot
    // leave its quotes.
    return QStringLiteral("if (window.") + QString::fromLatin1(scriptmessage::kDocumentProperty) +
           QStringLiteral(" !== '") + m_documentName + QStringLiteral("') { '") +
           QString::fromLatin1(kGoneMarker) + QStringLiteral("' } else ");
}

void BridgePage::evaluateJavaScriptIn(std::uint64_t document, const QString& script,
                                      ErrorHandler onError) {
    if (!isNamedAndShown(document)) {
        return;
    }
    // Any text: the engine reads the script whole and makes its declarations before the guard
    // runs, so that the text is only a string to it until the guard has passed, and is run then.
    // A page whose content security policy forbids running strings gets nothing run, and the
    // refusal is reported.
    runJavaScript(documentGuard(), script, std::move(onError), true);
}

void BridgePage::evaluateCallIn(std::uint64_t document, const QString& method,
                                const QString& message, ErrorHandler onError) {
    if (!isNamedAndShown(document)) {
        return;
    }
    // A call the engine reads as one expression in parentheses declares nothing: it runs as it
    // is, in any page, and not at all past the guard. The message is the application's own text
    // (an answer's JSON, or none).
    if (method.isEmpty() && !message.isEmpty()) {
        runJavaScript(documentGuard(), QLatin1Char('(') + message + QLatin1Char(')'),
                      std::move(onError));
    } else if (script::isOneExpression(method)) {
        runJavaScript(documentGuard(),
                      QLatin1Char('(') + method + QStringLiteral(")(") + message + QLatin1Char(')'),
                      std::move(onError));
    } else {
        JsPage::evaluateCallIn(document, method, message, std::move(onError));
    }
}

void BridgePage::evaluateJavaScript(const QString& script, ErrorHandler onError) {
    runJavaScript(QString(), script, std::move(onError));
}

void BridgePage::runJavaScript(const QString& guard, const QString& script, ErrorHandler onError,
                               bool fromString) {
    const auto marked = [](const QString& text) {
        return QStringLiteral("try {\n") + text + QStringLiteral("\n;'") +
               QString::fromLatin1(kDoneMarker) + QStringLiteral("'} catch (error) { '") +
               QString::fromLatin1(kErrorMarker) + QStringLiteral("' + error }");
    };
    QString body = onError ? marked(script) : script;
    if (fromString) {
        body = QStringLiteral("eval(") + script::quoted(body) + QLatin1Char(')');
        // A refusal to run a string (a content security policy) is reported like a throw.
        if (onError) {
            body = QStringLiteral("try { ") + body + QStringLiteral(" } catch (error) { '") +
                   QString::fromLatin1(kErrorMarker) + QStringLiteral("' + error }");
        }
    }
    // The guard's other branch: a block, in which the script is read as at the top.
    if (!guard.isEmpty()) {
        body = guard + QStringLiteral("{\n") + body + QStringLiteral("\n}");
    }
    if (!onError) {
        m_engine->runJavaScript(body, QWebEngineScript::MainWorld);
        return;
    }
    m_engine->runJavaScript(
        body, QWebEngineScript::MainWorld,
        [this, alive = std::weak_ptr<const bool>(m_alive),
         onError = std::move(onError)](const QVariant& result) {
            const QString text = result.toString();
            if (text == QLatin1String(kDoneMarker)) {
                return;
            }
            if (text == QLatin1String(kGoneMarker)) {
                if (!alive.expired()) {
                    ++m_answersFoundGone;
                }
                return;
            }
            if (text.startsWith(QLatin1String(kErrorMarker))) {
                onError(loggable(text.mid(int(qstrlen(kErrorMarker)))));
            } else {
                onError(QStringLiteral("SyntaxError: the script does not parse"));
            }
        });
}

scriptmessage::Sender BridgePage::judgeSender(const QString& name) {
    // The application's script sends only under the name of a document it has been told is
    // heard: any other name was sent past it, or by a document that has ended since.
    if (!scriptmessage::isDocumentName(name)) {
        if (!m_unnamedMessagesLogged) {
            m_unnamedMessagesLogged = true;
            ORVANE_LOG_ERROR("refuse page messages that name no document");
        }
        return {};
    }
    // Ended without another known in its place (a load told of a new one), or replaced: nothing
    // more of it is heard.
    if (name != m_documentName || m_namedDocument != document()) {
        return {};
    }
    if (!m_native.trustedOrigins().isTrusted(m_documentAddress)) {
        logRefused("refuse messages of untrusted page " +
                   TrustedOrigins::loggable(m_documentAddress).toStdString());
        return {};
    }
    return {true, m_namedDocument, m_documentAddress, m_leavingDocument == m_namedDocument};
}

void BridgePage::documentWaits(const QString& name) {
    // The document shown has been told already: the answer is on its way.
    if (scriptmessage::isDocumentName(name) && name == m_documentName &&
        m_namedDocument == document()) {
        return;
    }
    // A document not known yet: the page's answer to a question asked after it spoke tells
    // which it is. One question at a time: a page busy sending does not answer, and more
    // questions would only pile up behind it.
    m_questionNeeded = m_lastAsked + 1;
    askDocumentUnlessAsking();
}

void BridgePage::askDocument() {
    const std::uint64_t asked = ++m_lastAsked;
    // The name and the address are read together, in one turn of the document shown, in the
    // application's world, which no page script reaches.
    m_engine->runJavaScript(
        QStringLiteral("(function () { var bridge = window.") +
            QString::fromLatin1(scriptmessage::kBridgeObject) +
            QStringLiteral(
                "; return bridge ? bridge.document() : ' ' + window.location.href; })()"),
        kBridgeWorld,
        [this, asked, alive = std::weak_ptr<const bool>(m_alive)](const QVariant& answer) {
            if (alive.expired()) {
                return;
            }
            const QString text = answer.toString();
            const auto space = text.indexOf(QLatin1Char(' '));
            // A document without a name the script gave it (the engine's error pages) has none.
            const QString name = space < 0 ? QString() : text.left(space);
            documentShown(asked, scriptmessage::isDocumentName(name) ? name : QString(),
                          space < 0 ? QUrl() : QUrl(text.mid(space + 1)));
        });
}

void BridgePage::askDocumentUnlessAsking() {
    if (m_lastAnswered == m_lastAsked) {
        askDocument();
    }
}

void BridgePage::documentShown(std::uint64_t asked, const QString& name, const QUrl& address) {
    // An answer to an earlier question, overtaken by a later one (a page gone from the engine).
    if (asked <= m_lastAnswered) {
        return;
    }
    m_lastAnswered = asked;
    if (name != m_documentName) {
        // Unless the shown document has ended already (a load told of it), the new one ends it
        // now.
        documentReplaced();
        m_documentName = name;
        m_toldTrusted.reset();
        m_namedDocument = this->document();
    }
    m_documentAddress = address;
    if (!name.isEmpty() &&
        m_toldTrusted != m_native.trustedOrigins().isTrusted(m_documentAddress)) {
        tellShownDocument();
    }
    if (m_questionNeeded > m_lastAsked) {
        askDocument();
    }
}

void BridgePage::tellShownDocument() {
    const bool trusted = m_native.trustedOrigins().isTrusted(m_documentAddress);
    m_toldTrusted = trusted;
    // The name is 32 hexadecimal digits: it cannot leave its quotes.
    runInBridgeWorld(QStringLiteral("%1.shown('%2', %3)")
                         .arg(QLatin1String(scriptmessage::kBridgeObject), m_documentName,
                              trusted ? QLatin1String("true") : QLatin1String("false")));
}

void BridgePage::runInBridgeWorld(const QString& script) {
    // In whatever document is shown when it comes: the script checks the name it is given.
    m_engine->runJavaScript(QStringLiteral("window.") +
                                QString::fromLatin1(scriptmessage::kBridgeObject) +
                                QStringLiteral(" && ") + script,
                            kBridgeWorld);
}

void BridgePage::openNewWindow(QWebEngineNewWindowRequest& request) {
    const QUrl address = request.requestedUrl();
    if (!navigation::isWebAddress(address)) {
        return;
    }
    // A link the user clicks always opens; what the page asks for by itself is bounded.
    if (!request.isUserInitiated()) {
        const auto verdict = m_launches.ask(LaunchAllowance::Clock::now());
        if (verdict == LaunchAllowance::Verdict::dropAndSay) {
            ORVANE_LOG_ERROR(
                "drop the addresses page " + TrustedOrigins::loggable(url()).toStdString() +
                " asks to open in the default browser: at most " +
                std::to_string(LaunchAllowance::kAtOnce) + " at once, then one a second");
        }
        if (verdict != LaunchAllowance::Verdict::launch) {
            return;
        }
    }
    platform::workspace().openUrl(address.toString(QUrl::FullyEncoded).toStdString());
}

void BridgePage::documentReplaced() {
    if (m_namedDocument != this->document()) {
        return;
    }
    // What it sent before it went (as it was left, too) waits in the receiver and is carried out
    // in its turns all the same, as its own, within the bound of all pages: only the answers find
    // nobody.
    if (m_receiver) {
        m_receiver->documentLeft(m_namedDocument);
    }
    endDocument();
}

void BridgePage::receiveFromDocument(const scriptmessage::Sender& sender, const QString& text) {
    auto body = scriptmessage::decodeBody(text);
    if (!body) {
        ORVANE_LOG_ERROR("drop a page message: " + body.error());
        return;
    }
    receiveScriptMessage(body.value(), {sender.document, sender.address});
}

void BridgePage::logRefused(const std::string& what) {
    if (!m_refusedMessagesLogged) {
        m_refusedMessagesLogged = true;
        ORVANE_LOG_ERROR(what);
    }
}

void BridgePage::receiveMessageUrl(const std::optional<std::string>& message, bool isMainFrame) {
    // A message speaks for the service's page: a frame inside it, or another page, has no say.
    if (!isMainFrame || !m_native.trustedOrigins().isTrusted(url())) {
        if (!m_refusedMessageUrlsLogged) {
            m_refusedMessageUrlsLogged = true;
            ORVANE_LOG_ERROR(std::string("refuse message URLs of ") +
                             (isMainFrame ? "untrusted page " : "frames in page ") +
                             TrustedOrigins::loggable(url()).toStdString());
        }
        return;
    }
    if (message) {
        m_native.handleMessage(*message);
    }
}

QUrl BridgePage::url() const {
    return m_engine->url();
}

void BridgePage::load(const QUrl& url) {
    m_engine->load(url);
}

void BridgePage::reload() {
    m_engine->triggerAction(QWebEnginePage::Reload);
}

QWebEnginePage* BridgePage::enginePage() const {
    return m_engine.get();
}

DragWebView* BridgePage::view() {
    if (!m_view) {
        m_view = new DragWebView();
        m_view->setPage(m_engine.get());
        // The engine asks for a menu only when the page has left the click to it; the menu
        // shows only while pages keep their context menu. The page script switches the menu off
        // inside the body only, so a click beside it would still ask.
        m_view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_view.data(), &QWidget::customContextMenuRequested, this, [this](QPoint at) {
            if (!WebViewNavigationDelegate::pagesKeepContextMenu() ||
                !m_view->lastContextMenuRequest()) {
                return;
            }
            QMenu* menu = contextMenu();
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(m_view->mapToGlobal(at));
        });
    }
    return m_view.data();
}

namespace {

// The engine's entries that act in the application's pages. The others need what the
// application does not give a page: a tab for the page's source, a place to save downloads to.
bool actsHere(QWebEnginePage::WebAction action) {
    switch (action) {
        case QWebEnginePage::Back:
        case QWebEnginePage::Forward:
        case QWebEnginePage::Stop:
        case QWebEnginePage::Reload:
        case QWebEnginePage::ReloadAndBypassCache:
        case QWebEnginePage::Cut:
        case QWebEnginePage::Copy:
        case QWebEnginePage::Paste:
        case QWebEnginePage::PasteAndMatchStyle:
        case QWebEnginePage::Undo:
        case QWebEnginePage::Redo:
        case QWebEnginePage::SelectAll:
        case QWebEnginePage::Unselect:
        case QWebEnginePage::OpenLinkInThisWindow:
        case QWebEnginePage::OpenLinkInNewWindow:
        case QWebEnginePage::OpenLinkInNewTab:
        case QWebEnginePage::OpenLinkInNewBackgroundTab:
        case QWebEnginePage::CopyLinkToClipboard:
        case QWebEnginePage::CopyImageToClipboard:
        case QWebEnginePage::CopyImageUrlToClipboard:
        case QWebEnginePage::CopyMediaUrlToClipboard:
        case QWebEnginePage::ToggleMediaControls:
        case QWebEnginePage::ToggleMediaLoop:
        case QWebEnginePage::ToggleMediaPlayPause:
        case QWebEnginePage::ToggleMediaMute:
            return true;
        default:
            return false;
    }
}

// Takes out the separators that no longer separate anything.
void tidySeparators(QMenu& menu) {
    QAction* previous = nullptr;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator() && (!previous || previous->isSeparator())) {
            menu.removeAction(action);
            continue;
        }
        previous = action;
    }
    if (previous && previous->isSeparator()) {
        menu.removeAction(previous);
    }
}

}  // namespace

QMenu* BridgePage::contextMenu() {
    QMenu* menu = m_view->createStandardContextMenu();
    // Only entries that do something.
    for (int action = 0; action < QWebEnginePage::WebActionCount; ++action) {
        const auto webAction = static_cast<QWebEnginePage::WebAction>(action);
        if (!actsHere(webAction) && webAction != QWebEnginePage::InspectElement) {
            menu->removeAction(m_engine->action(webAction));
        }
    }
    // The engine's own entry inspects only where developer tools are attached already: the
    // page's entry opens them first.
    QAction* engineInspect = m_engine->action(QWebEnginePage::InspectElement);
    if (m_inspect) {
        if (menu->actions().contains(engineInspect)) {
            menu->insertAction(engineInspect, m_inspect);
        } else {
            menu->addSeparator();
            menu->addAction(m_inspect);
        }
    }
    menu->removeAction(engineInspect);
    tidySeparators(*menu);
    return menu;
}

void BridgePage::openDeveloperTools() {
    if (!m_inspect) {
        return;
    }
    if (!m_developerTools) {
        m_developerTools = new QWebEngineView();
        auto* tools = new QWebEnginePage(m_engine->profile(), m_developerTools.data());
        m_developerTools->setPage(tools);
        m_developerTools->resize(kDeveloperToolsSize);
        connect(tools, &QWebEnginePage::titleChanged, m_developerTools.data(),
                &QWidget::setWindowTitle);
        // Closed like the application's other windows, and by the tools' own close button.
        addCloseShortcut(*m_developerTools, QKeySequence(Qt::CTRL | Qt::Key_W));
        connect(tools, &QWebEnginePage::windowCloseRequested, m_developerTools.data(),
                &QWidget::close);
        m_engine->setDevToolsPage(tools);
    }
    // Above a pinned window of the application, like every window it opens.
    keepAboveFloatingWindows(*m_developerTools);
    m_developerTools->show();
    m_developerTools->raise();
    m_developerTools->activateWindow();
}

QWebEngineView* BridgePage::developerToolsWindow() const {
    return m_developerTools.data();
}

}  // namespace orvane
