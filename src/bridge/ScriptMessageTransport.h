#pragma once

#include <cstddef>
#include <deque>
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
// What may wait from one document, in UTF-16 units as the page holds its texts: on the page's
// side, what it has sent or queued that the application has not taken in yet; on the
// application's, what it has taken in and not handled yet (Receiver), whatever the page calls.
// Past it a message is dropped, and the first of a burst says so; a message that finds nothing
// waiting always goes. Room for bursts of a few hundred requests of any size pages send in
// earnest.
inline constexpr std::size_t kMaxWaitingUnits = kMaxBodyBytes;

// The body a transported text carries, or why there is none: the text is over a limit, or not in
// the transport's form. The limits are checked before anything is built from the text.
Expected<json::Json, std::string> decodeBody(const QString& text);

// The object the page's web channel calls. It takes each text, with the name that the sending
// document gave itself when it was made (empty for a text sent without one), into what waits to be
// handled and hands them on one at a time, in order, from the event loop, in turns in which the
// channel delivers nothing: taking a text in stays cheap, and the channel keeps being emptied
// however long earlier texts take. What waits is bounded in UTF-16 units of the texts, as the page
// counts it (kMaxWaitingUnits): a text that would pass the bound is dropped, the first of a burst
// (until nothing waits) says so in one log line, and a text that finds nothing waiting is always
// taken. What still waits when the receiver goes is never handled. The texts are handed on as they
// came: the page decides whether their sender may be heard before a text is decoded.
class Receiver : public QObject {
    Q_OBJECT

public:
    using TextHandler = std::function<void(const QString& document, const QString& text)>;

    explicit Receiver(TextHandler onText, QObject* parent = nullptr)
        : QObject(parent), m_onText(std::move(onText)) {}

    // Each answers once the text has been taken in (or dropped): the page counts by the answers
    // what it has sent that the application has not taken.
    Q_INVOKABLE bool postMessage(const QString& text) { return take(QString(), text); }
    Q_INVOKABLE bool postDocumentMessage(const QString& document, const QString& text) {
        return take(document, text);
    }
    // The page dropped a message while `waiting` units of earlier ones waited; once a burst.
    Q_INVOKABLE void dropMessages(double waiting);

    // What waits is never handled.
    void dropWaiting();
    // The units of the texts taken in and not handled yet.
    std::size_t waitingUnits() const { return m_waitingUnits; }

private:
    bool take(const QString& document, const QString& text);
    // Asks for the queue's next turn, unless it has been asked for.
    void nextTurn();
    void handleNext();

    TextHandler m_onText;
    // Each text with the name of the document that sent it.
    std::deque<std::pair<QString, QString>> m_waiting;
    std::size_t m_waitingUnits = 0;
    // A text has been dropped since the queue last ran empty.
    bool m_dropping = false;
    // A text has been taken in since the queue's last turn.
    bool m_takenSinceLastTurn = false;
    bool m_turnPosted = false;
};

}  // namespace orvane::scriptmessage
