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
    connect(m_engine.get(), &QWebEnginePage::certificateError, this,
            [](const QWebEngineCertificateError& error) {
                QWebEngineCertificateError refused = error;
                refused.rejectCertificate();
                ORVANE_LOG_ERROR(platform::formatErrorMessage(
                    "refuse the certificate of " + error.url().host().toStdString(),
                    error.description().toStdString()));
            });
    connect(m_engine.get(), &QWebEnginePage::newWindowRequested, this,
            [](QWebEngineNewWindowRequest& request) {
                const QUrl url = request.requestedUrl();
                if (navigation::isWebAddress(url)) {
                    platform::workspace().openUrl(url.toString(QUrl::FullyEncoded).toStdString());
                }
            });

    if (options.developerTools) {
        m_inspect = new QAction(QString::fromLatin1(kInspect), this);
        connect(m_inspect, &QAction::triggered, this, [this] {
            openDeveloperTools();
            // At the element the menu was asked for.
            m_engine->triggerAction(QWebEnginePage::InspectElement);
        });
    }

    if (options.bridge) {
        m_receiver =
            new scriptmessage::Receiver({[this](const QString& name) { return judgeSender(name); },
                                         [this](std::uint64_t document, const QString& text) {
                                             // Its document may have ended since without the
                                             // receiver being told yet.
                                             if (document == this->document()) {
                                                 receiveFromDocument(text);
                                             }
                                         }},
                                        this);
        m_channel = new QWebChannel(this);
        m_channel->registerObject(QString::fromLatin1(scriptmessage::kChannelObjectName),
                                  m_receiver);
        m_engine->setWebChannel(m_channel, QWebEngineScript::MainWorld);

        QWebEngineScript script;
        script.setName(QStringLiteral("orvane-external"));
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(QWebEngineScript::MainWorld);
        script.setRunsOnSubFrames(false);
        script.setSourceCode(scriptmessage::injectedScriptSource());
        m_engine->scripts().insert(script);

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
        // Nothing of a document that has ended is handled, whatever waits.
        connect(this, &JsPage::documentEnded, this,
                [this] { m_receiver->endDocumentsBefore(document()); });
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

void BridgePage::evaluateJavaScriptIn(std::uint64_t document, const QString& script,
                                      ErrorHandler onError) {
    // Known here to be gone, ended without another in its place (its window closed), or without
    // a name (no request came from it): nothing to run in.
    if (document != this->document() || m_namedDocument != document || m_documentName.isEmpty()) {
        return;
    }
    // Decided in the page too, since another document may have replaced it there already: the
    // first statement ends the whole script in any other document, before anything of the
    // script runs, whatever its text holds. A check around the script would not do: a callback
    // that closes a brace leaves it. Nor would running the script from a string, which a page's
    // content security policy may forbid.
    runJavaScript(
        QStringLiteral("if (window.") + QString::fromLatin1(scriptmessage::kDocumentProperty) +
            QStringLiteral(" !== '") + m_documentName + QStringLiteral("') { throw 0; }\n"),
        script, std::move(onError));
}

void BridgePage::evaluateJavaScript(const QString& script, ErrorHandler onError) {
    runJavaScript(QString(), script, std::move(onError));
}

void BridgePage::runJavaScript(const QString& guard, const QString& script, ErrorHandler onError) {
    if (!onError) {
        m_engine->runJavaScript(guard + script, QWebEngineScript::MainWorld);
        return;
    }
    const QString wrapped = guard + QStringLiteral("try {\n") + script + QStringLiteral("\n;'") +
                            QString::fromLatin1(kDoneMarker) +
                            QStringLiteral("'} catch (error) { '") +
                            QString::fromLatin1(kErrorMarker) + QStringLiteral("' + error }");
    m_engine->runJavaScript(
        wrapped, QWebEngineScript::MainWorld,
        [onError = std::move(onError), guarded = !guard.isEmpty()](const QVariant& result) {
            const QString text = result.toString();
            if (text == QLatin1String(kDoneMarker)) {
                return;
            }
            if (text.startsWith(QLatin1String(kErrorMarker))) {
                onError(text.mid(int(qstrlen(kErrorMarker))));
            } else if (guarded) {
                onError(QStringLiteral(
                    "the script did not run: it does not parse, or its document has gone"));
            } else {
                onError(QStringLiteral("SyntaxError: the script does not parse"));
            }
        });
}

scriptmessage::Sender BridgePage::judgeSender(const QString& name) {
    using Kind = scriptmessage::Sender::Kind;
    // The page's handler always names its document: a text without a name, or with one no
    // document is given, was sent past it.
    if (!scriptmessage::isDocumentName(name)) {
        if (!m_unnamedMessagesLogged) {
            m_unnamedMessagesLogged = true;
            ORVANE_LOG_ERROR("refuse page messages that name no document");
        }
        return {};
    }
    if (name == m_documentName) {
        // Ended without another known in its place (its window closed, or a load told of a new
        // one): nothing more of it is heard.
        if (m_namedDocument != document()) {
            return {};
        }
        if (!m_native.trustedOrigins().isTrusted(m_documentAddress)) {
            logRefused("refuse messages of untrusted page " +
                       TrustedOrigins::loggable(m_documentAddress).toStdString());
            return {};
        }
        return {Kind::heard, m_namedDocument, 0};
    }
    // A name not known yet: a new document's, sent before the page has said it shows it, a gone
    // document's, or a made-up one. The page's answer to a question asked after it came tells
    // which. One question at a time: a page busy sending does not answer, and more questions
    // would only pile up behind it.
    m_questionNeeded = m_lastAsked + 1;
    if (m_lastAnswered == m_lastAsked) {
        askDocument();
    }
    return {Kind::unconfirmed, 0, m_questionNeeded};
}

void BridgePage::askDocument() {
    const std::uint64_t asked = ++m_lastAsked;
    // The name and the address are read together, in one turn of the document shown, from
    // properties no page script can change.
    m_engine->runJavaScript(
        QStringLiteral("(function () { var name = window.") +
            QString::fromLatin1(scriptmessage::kDocumentProperty) +
            QStringLiteral("; return (typeof name === 'string' ? name : '') + ' ' + "
                           "window.location.href; })()"),
        QWebEngineScript::MainWorld,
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
        m_documentName = name;
        // Unless the shown document has ended already (a load told of it, or its window closed),
        // the new one ends it now.
        documentReplaced();
        m_namedDocument = this->document();
    }
    m_documentAddress = address;
    // The texts that came before the question: the shown document's are heard when it is
    // trusted; those of any other document are dropped.
    std::optional<std::uint64_t> heard;
    const bool trusted = m_native.trustedOrigins().isTrusted(address);
    if (!name.isEmpty() && trusted && m_namedDocument == this->document()) {
        heard = m_namedDocument;
    }
    if (m_receiver->confirm(asked, name, heard) > 0 && !trusted) {
        logRefused("refuse messages of untrusted page " +
                   TrustedOrigins::loggable(address).toStdString());
    }
    if (m_questionNeeded > m_lastAsked) {
        askDocument();
    }
}

void BridgePage::documentReplaced() {
    if (m_namedDocument == this->document()) {
        endDocument();
    }
}

void BridgePage::receiveFromDocument(const QString& text) {
    auto body = scriptmessage::decodeBody(text);
    if (!body) {
        ORVANE_LOG_ERROR("drop a page message: " + body.error());
        return;
    }
    receiveScriptMessage(body.value());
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
