#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QString>

#include "platform/Expected.h"
#include "platform/Json.h"

// How a page's `window.webkit.messageHandlers.external.postMessage(body)` reaches the
// application. A script injected at document creation into the main frame provides the call (the
// web engine's side, ScriptMessageInjection.h, has its source); it returns at once, queues bodies
// until the web channel is ready and then sends them in order; what waits is bounded
// (kMaxWaitingUnits).
// Each body travels as JSON text in which every text is prefixed with "s" and every number that
// JSON cannot hold is written as a text "n" followed by "NaN", "Infinity" or "-Infinity", so that
// the application sees the body as the page gave it, non-finite numbers included.
namespace orvane::scriptmessage {

// The limits of a transported text, far above what pages need: its size in bytes of UTF-8, and
// how deep its lists and dictionaries nest (a list inside a dictionary is two deep).
inline constexpr std::size_t kMaxBodyBytes = 32 * 1024 * 1024;
inline constexpr std::size_t kMaxBodyDepth = 256;
// What may wait to be handled from one document: the texts its page has sent or queued that the
// application has not handled yet, in UTF-16 units as the page holds them. Past it a message is
// dropped, and the first of a burst says so; a message that finds nothing waiting always goes.
// Room for bursts of a few hundred requests of any size pages send in earnest.
inline constexpr std::size_t kMaxWaitingUnits = kMaxBodyBytes;

// The body a transported text carries, or why there is none: the text is over a limit, or not in
// the transport's form. The limits are checked before anything is built from the text.
Expected<json::Json, std::string> decodeBody(const QString& text);

// The object the page's web channel calls. It hands on the text as it came, with the name that
// the sending document gave itself when it was made (empty for a text sent without one): the page
// decides whether its sender may be heard before the text is decoded.
class Receiver : public QObject {
    Q_OBJECT

public:
    using TextHandler = std::function<void(const QString& document, const QString& text)>;

    explicit Receiver(TextHandler onText, QObject* parent = nullptr)
        : QObject(parent), m_onText(std::move(onText)) {}

    // Each answers once the text has been handled: the page counts what waits by the answers.
    Q_INVOKABLE bool postMessage(const QString& text) {
        m_onText(QString(), text);
        return true;
    }
    Q_INVOKABLE bool postDocumentMessage(const QString& document, const QString& text) {
        m_onText(document, text);
        return true;
    }
    // The page dropped a message while `waiting` units of earlier ones waited; once a burst.
    Q_INVOKABLE void dropMessages(double waiting);

private:
    TextHandler m_onText;
};

}  // namespace orvane::scriptmessage
