#pragma once

#include <cstddef>
#include <cstdint>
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
// How many texts may wait in the application from one page, whatever their size: each costs the
// application some bytes beyond its units, so that texts of a unit or two would otherwise keep
// hundreds of times the bound. Far above the bursts pages send in earnest.
inline constexpr std::size_t kMaxWaitingTexts = 1 << 16;

// The body a transported text carries, or why there is none: the text is over a limit, or not in
// the transport's form. The limits are checked before anything is built from the text.
Expected<json::Json, std::string> decodeBody(const QString& text);

// Who sent a text, as the page judges it the moment the text comes: from what the sender said of
// itself (the name its document gave itself when it was made) and what the page knew of that
// document then.
struct Sender {
    enum class Kind {
        // Not to be heard (no name, an untrusted or ended document): dropped as it comes.
        refused,
        // The page's document `document` (JsPage::document()).
        heard,
        // A name the page does not know yet: it waits for the page's answer to question
        // `question`, asked after the text came, of which document it shows.
        unconfirmed,
    };
    Kind kind = Kind::refused;
    std::uint64_t document = 0;
    std::uint64_t question = 0;
};

// The object the page's web channel calls. Each text is judged by its sender as it comes (see
// Sender); one that is heard or waits for its sender to be confirmed joins what waits, and what
// waits is handed on one text at a time, in the order it came, from the event loop, in turns in
// which the channel delivers nothing: taking a text in stays cheap, and the channel keeps being
// emptied however long earlier texts take. A text that waits for its sender holds back those
// after it. Everything that waits from the page, heard or not, counts against one bound in UTF-16
// units of the texts (kMaxWaitingUnits) and one in texts (kMaxWaitingTexts): a text that would
// pass either is dropped, the first of a burst (until nothing waits) says so in one log line, and
// a text that finds nothing waiting is always taken. What still waits when the receiver goes is
// never handled. Main thread only.
class Receiver : public QObject {
    Q_OBJECT

public:
    struct Page {
        // Judges the sender of a text that has just come; the name is empty for a text sent
        // without one.
        std::function<Sender(const QString& name)> judge;
        // A heard text, in its turn.
        std::function<void(std::uint64_t document, const QString& text)> handle;
    };

    explicit Receiver(Page page, QObject* parent = nullptr)
        : QObject(parent), m_page(std::move(page)) {}

    // Each answers once the text has been taken in (or dropped): the page counts by the answers
    // what it has sent that the application has not taken. A text without a document's name is
    // not a page's of the service, whose handler always names it: it is judged like any other,
    // and refused.
    Q_INVOKABLE bool postMessage(const QString& text) { return take(QString(), text); }
    Q_INVOKABLE bool postDocumentMessage(const QString& document, const QString& text) {
        return take(document, text);
    }
    // The page dropped a message of its own. Its count is the page's word and is not used: the
    // line says what waits here. Once a burst or document.
    Q_INVOKABLE void dropMessages(double pageCount);

    // The page's answer to its question `question`: it shows the document named `name`, which
    // is heard as `document` or not at all. Each text that waited for this question or an
    // earlier one is heard as that document when it named it, and dropped otherwise. Returns how
    // many texts that named it were dropped.
    std::size_t confirm(std::uint64_t question, const QString& name,
                        std::optional<std::uint64_t> document);
    // The page's documents before `document` have ended: what waits of them is dropped.
    void endDocumentsBefore(std::uint64_t document);

    // The units of the texts taken in and not handled yet, heard or waiting for their sender.
    std::size_t waitingUnits() const { return m_waitingUnits; }

private:
    struct Waiting {
        QString name;
        QString text;
        // Unset while the sender waits to be confirmed.
        std::optional<std::uint64_t> document;
        std::uint64_t question = 0;
        // Dropped while others waited before it: skipped in its turn.
        bool dropped = false;
    };

    bool take(const QString& name, const QString& text);
    void drop(Waiting& waiting);
    void logDrop();
    // Asks for the queue's next turn, unless it has been asked for.
    void nextTurn();
    void handleNext();

    Page m_page;
    std::deque<Waiting> m_waiting;
    // How many at the front of m_waiting have been confirmed, heard or dropped: a confirmation
    // starts after them.
    std::size_t m_settled = 0;
    std::size_t m_waitingUnits = 0;
    // A drop has been logged since the queue last ran empty or a document ended.
    bool m_dropping = false;
    // A text has been taken in since the queue's last turn.
    bool m_takenSinceLastTurn = false;
    bool m_turnPosted = false;
};

}  // namespace orvane::scriptmessage
