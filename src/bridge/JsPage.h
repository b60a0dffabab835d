#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include <QObject>
#include <QString>
#include <QUrl>

#include "platform/Json.h"

namespace orvane {

// A page as the bridge sees it: a document that can be loaded, scripted, and that posts messages
// to the handler "external" of its main frame. The web engine's page implements it; tests use a
// fake. Main thread only.
class JsPage : public QObject {
    Q_OBJECT

public:
    // Where a message comes from: the document that posted it, and the address that document was
    // judged under as the message came. It stays so whatever the page shows by the time the
    // message is handled.
    struct MessageSource {
        std::uint64_t document = 0;
        QUrl address;
    };
    using ScriptMessageHandler =
        std::function<void(const json::Json& body, const MessageSource& source)>;
    using ErrorHandler = std::function<void(const QString& error)>;

    explicit JsPage(QObject* parent = nullptr) : QObject(parent) {}

    // Runs script text in the main frame of the document shown now. `onError`, when given, gets a
    // description when the script throws or does not parse; the result is not kept.
    virtual void evaluateJavaScript(const QString& script, ErrorHandler onError) = 0;
    // The same, in the given document only: nothing runs once another has replaced it, even one
    // the page has not announced yet.
    virtual void evaluateJavaScriptIn(std::uint64_t document, const QString& script,
                                      ErrorHandler onError) {
        if (document == m_document) {
            evaluateJavaScript(script, std::move(onError));
        }
    }
    // Calls the page function `method` with the argument text `message` ("method(message)") in
    // the given document only, as evaluateJavaScriptIn() runs a script.
    virtual void evaluateCallIn(std::uint64_t document, const QString& method,
                                const QString& message, ErrorHandler onError) {
        evaluateJavaScriptIn(document, method + QLatin1Char('(') + message + QLatin1Char(')'),
                             std::move(onError));
    }
    // The address of the document shown; empty before the first load.
    virtual QUrl url() const = 0;
    virtual void load(const QUrl& url) = 0;
    virtual void reload() = 0;

    // The title of the document shown; empty until it has one.
    QString title() const { return m_title; }

    // Which document the page shows: a new one from every endDocument(). Requests, answers and
    // the work they started belong to the document that asked.
    std::uint64_t document() const { return m_document; }
    // Whether the page tells every new document of its main frame by the document itself, so
    // that document() changes exactly when one has replaced another. When not, a change of the
    // address's origin counts as a new document too (see PageRef).
    virtual bool tellsDocumentsApart() const { return false; }
    // The document shown goes away now. Implementations call it once another document has
    // replaced it in the main frame (a reload's too; not for a navigation that loads no document,
    // nor a move within the document); a page that does not tell its documents apart has it
    // called when its window closes.
    void endDocument() {
        ++m_document;
        emit documentEnded();
    }

    // Who receives the page's messages; none drops them.
    void setScriptMessageHandler(ScriptMessageHandler handler) { m_handler = std::move(handler); }

signals:
    // A navigation of the main frame has started.
    void loadStarted();
    // A navigation of the main frame has ended, whether it loaded or failed.
    void loadFinished(bool ok);
    void titleChanged(const QString& title);
    // The document shown until now has gone away: document() names the next one.
    void documentEnded();

protected:
    // Implementations call this whenever the document's title changes.
    void setTitle(const QString& title) {
        if (title != m_title) {
            m_title = title;
            emit titleChanged(title);
        }
    }
    // Implementations call this with the bodies that the main frame posts, in posting order, and
    // the document that posted each; they may drop those of a sender the bridge does not trust
    // before decoding them.
    void receiveScriptMessage(const json::Json& body, const MessageSource& source) {
        if (m_handler) {
            m_handler(body, source);
        }
    }

private:
    ScriptMessageHandler m_handler;
    QString m_title;
    std::uint64_t m_document = 0;
};

}  // namespace orvane
