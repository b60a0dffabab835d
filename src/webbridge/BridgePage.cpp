#include "webbridge/BridgePage.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QWebChannel>
#include <QWebEngineCertificateError>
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
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        const auto decision = navigation::decide(url);
        if (navigation::isMessageUrl(url)) {
            m_owner.receiveMessageUrl(decision.message, isMainFrame);
        }
        // The engine announces a load also for navigations it then refuses: the document ends
        // only with one that goes ahead.
        if (decision.allow && isMainFrame && !withinDocument(url, type)) {
            m_owner.endDocument();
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
    // A move to another fragment of the address shown keeps the document.
    bool withinDocument(const QUrl& url, NavigationType type) const {
        return type != NavigationTypeReload && url.hasFragment() &&
               (url.adjusted(QUrl::RemoveFragment) == this->url().adjusted(QUrl::RemoveFragment));
    }

    BridgePage& m_owner;
};

BridgePage::BridgePage(Native& native, Options options, QObject* parent)
    : JsPage(parent), m_native(native), m_engine(std::make_unique<EnginePage>(*this)) {
    auto* settings = m_engine->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);

    connect(m_engine.get(), &QWebEnginePage::loadStarted, this, [this] {
        m_refusedMessagesLogged = false;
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
        auto* receiver = new scriptmessage::Receiver(
            [this](const QString& text) { receiveTransported(text); }, this);
        m_channel = new QWebChannel(this);
        m_channel->registerObject(QString::fromLatin1(scriptmessage::kChannelObjectName), receiver);
        connect(this, &JsPage::documentEnded, receiver, &scriptmessage::Receiver::dropWaiting);
        m_engine->setWebChannel(m_channel, QWebEngineScript::MainWorld);

        QWebEngineScript script;
        script.setName(QStringLiteral("orvane-external"));
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(QWebEngineScript::MainWorld);
        script.setRunsOnSubFrames(false);
        script.setSourceCode(scriptmessage::injectedScriptSource());
        m_engine->scripts().insert(script);
    }
}

BridgePage::~BridgePage() {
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

void BridgePage::evaluateJavaScript(const QString& script, ErrorHandler onError) {
    if (!onError) {
        m_engine->runJavaScript(script, QWebEngineScript::MainWorld);
        return;
    }
    const QString wrapped = QStringLiteral("try {\n") + script + QStringLiteral("\n;'") +
                            QString::fromLatin1(kDoneMarker) +
                            QStringLiteral("'} catch (error) { '") +
                            QString::fromLatin1(kErrorMarker) + QStringLiteral("' + error }");
    m_engine->runJavaScript(
        wrapped, QWebEngineScript::MainWorld,
        [onError = std::move(onError)](const QVariant& result) {
            const QString text = result.toString();
            if (text == QLatin1String(kDoneMarker)) {
                return;
            }
            if (text.startsWith(QLatin1String(kErrorMarker))) {
                onError(text.mid(int(qstrlen(kErrorMarker))));
            } else {
                onError(QStringLiteral("SyntaxError: the script does not parse"));
            }
        });
}

void BridgePage::receiveTransported(const QString& text) {
    // The sender first: nothing of what an untrusted document sends is looked at.
    if (!m_native.trustedOrigins().isTrusted(url())) {
        if (!m_refusedMessagesLogged) {
            m_refusedMessagesLogged = true;
            ORVANE_LOG_ERROR("refuse messages of untrusted page " +
                             TrustedOrigins::loggable(url()).toStdString());
        }
        return;
    }
    auto body = scriptmessage::decodeBody(text);
    if (!body) {
        ORVANE_LOG_ERROR("drop a page message: " + body.error());
        return;
    }
    receiveScriptMessage(body.value());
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
    endDocument();
    m_engine->load(url);
}

void BridgePage::reload() {
    endDocument();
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
