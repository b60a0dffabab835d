#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "platform/Expected.h"
#include "platform/Json.h"

// How a page's `window.webkit.messageHandlers.external.postMessage(body)` reaches the
// application. Two scripts are injected at document creation into the main frame (the web
// engine's side, ScriptMessageInjection.h, has their sources). The page's own, in its JavaScript
// world, provides the call: it returns at once and hands the body, as text, to the application's
// script, which lives in a world of its own with the web channel, out of every page script's
// reach. That script forwards nothing until the application has said that the document's origin
// is trusted; then it sends what waits in batches, one at a time, each once the application has
// handled the one before, but all at once as the page is left, when no later turn of the document
// would hear that a batch was handled. What waits on the page's side is bounded as the
// application bounds it (kMaxWaitingUnits, kMaxWaitingTexts): past the bound a body is dropped
// there, and the application told how many once the burst is over.
// Each body travels as JSON text in which every text is prefixed with "s" and every number that
// JSON cannot hold is written as a text "n" followed by "NaN", "Infinity" or "-Infinity", so that
// the application sees the body as the page gave it, non-finite numbers included.
namespace orvane::scriptmessage {

// The limits of a transported text, far above what pages need: its size in bytes of UTF-8, and
// how deep its lists and dictionaries nest (a list inside a dictionary is two deep).
inline constexpr std::size_t kMaxBodyBytes = 32 * 1024 * 1024;
inline constexpr std::size_t kMaxBodyDepth = 256;
// What may wait from one document, in UTF-16 units as the page holds its texts: on the page's
// side, what it has queued or sent that the application has not handled yet; on the
// application's, what it has taken in from the document and not handled yet (Receiver), whether
// the document is still shown or has ended since. Past it a message is dropped, and the first of
// a burst says so; a message that finds nothing waiting from its document always goes.
// Room for bursts of a few hundred requests of any size pages send in earnest.
inline constexpr std::size_t kMaxWaitingUnits = kMaxBodyBytes;
// How many texts may wait from one document, whatever their size: each costs the application
// some bytes beyond its units, so that texts of a unit or two would otherwise keep hundreds of
// times the bound. Far above the bursts pages send in earnest.
inline constexpr std::size_t kMaxWaitingTexts = 1 << 16;
// What may wait from all documents being left, or gone, together: a document that stays sends one
// batch at a time, but one being left sends all it holds at once, and what each document of a
// window leaves behind waits beside what the next sends, so that windows that leave with much
// waiting, or leave again and again, would otherwise hold many times the bound of one. What a
// document sent while it stayed counts here from the moment it is known to be left; what
// documents that stay send does not count here.
inline constexpr std::size_t kMaxAllWaitingUnits = 2 * kMaxWaitingUnits;
inline constexpr std::size_t kMaxAllWaitingTexts = 2 * kMaxWaitingTexts;
// The units a page sends in one batch, unless a single text is longer.
inline constexpr std::size_t kMaxBatchUnits = 1 << 20;

// The body a transported text carries, or why there is none: the text is over a limit, or not in
// the transport's form. The limits are checked before anything is built from the text.
Expected<json::Json, std::string> decodeBody(const QString& text);

// Who sent a batch, as the page judges it the moment it comes: from the name the sender's
// document gave itself and what the page knows of that document then. The verdict travels with
// every text of the batch: what becomes of the page later changes nothing of it.
struct Sender {
    // Not heard: no name, an untrusted document, or one that the page no longer knows. Dropped as
    // it comes.
    bool heard = false;
    // The page's document (JsPage::document()) when heard.
    std::uint64_t document = 0;
    // The address the document was judged under.
    QUrl address{};
    // The document had said that it is being left: it sends all it holds at once, and what it
    // sends counts against the bound of all pages (what it sent before, too, once the page has
    // said so: Receiver::documentLeft). A document that stays sends one batch at a time, which
    // its own bound holds, and is never refused for what others left behind.
    bool leaving = false;
};

// The object the application's script in the page calls over the web channel. Each batch is
// judged by its sender as it comes (see Sender): a heard one joins what waits from its document,
// and is handed on with its sender one text at a time, in the order it came, from the event
// loop, in turns in which the channel delivers nothing: taking a batch in stays cheap, and the
// channel keeps being emptied however long earlier texts take. A document that has ended keeps
// its place: what it sent is handed on in its turns all the same, before what the documents
// after it in the page send. All receivers share one turn of the event loop, which goes round
// the pages, one text each: neither what a document left behind nor one page's flood holds
// another page up, nor the engine's own work between two turns. Once every text of a batch has been
// handed on (or dropped), the page is told that it may send the next. What waits from each document
// counts against one bound in UTF-16 units (kMaxWaitingUnits) and one in texts (kMaxWaitingTexts),
// and what documents being left or gone hold, in every receiver together, against
// kMaxAllWaitingUnits and kMaxAllWaitingTexts: what they send as it comes, and what they sent
// while shown from the moment the page says that they have left. A text that would pass any of
// them is dropped, and once the burst is over (nothing waits from its document any more) one log
// line says how many were dropped, from which page, past which bounds. A text that finds nothing
// waiting from its document is taken when the bounds of all pages allow. What still waits when the
// receiver goes is never handled. Main thread only.
class Receiver : public QObject {
    Q_OBJECT

public:
    struct Page {
        // Judges the sender of a batch that has just come.
        std::function<Sender(const QString& name)> judge;
        // A heard text, in its turn, with the sender it was judged to have when it came.
        std::function<void(const Sender& sender, const QString& text)> handle;
        // The batch of the document named `name` has been handled: it may send the next.
        std::function<void(const QString& name)> handled;
        // The document named `name` has texts to send and waits to hear whether it is heard.
        std::function<void(const QString& name)> waiting;
        // The document named `name` is being left: what it sent is still handed on, but
        // nothing is to be sent to it any more.
        std::function<void(const QString& name)> leaving;
    };

    explicit Receiver(Page page, QObject* parent = nullptr);
    ~Receiver() override;

    // A batch of texts of the document named `name`, in the order the page posted them.
    Q_INVOKABLE void postDocumentMessages(const QString& name, const QStringList& texts);
    // The document named `name` has texts to send before it has been told whether it is heard.
    Q_INVOKABLE void hello(const QString& name);
    // The document named `name` is being left, as the engine has told it.
    Q_INVOKABLE void leaving(const QString& name);
    // The page's document `document` (Sender::document) is being left or has gone: what it still
    // has waiting, whatever it sent while shown, counts against the bound of all pages from now
    // on, the oldest first, and what does not fit is dropped and said in its line. What it sends
    // from now on is judged by its sender as it comes.
    void documentLeft(std::uint64_t document);
    // Which of the page's bounds made it drop messages, as `dropMessages` is told.
    enum PageBound { pageWaitingTexts = 1, pageWaitingUnits = 2, pageBodySize = 4 };
    // The page of the document named `name` dropped `texts` messages of `units` UTF-16 units in
    // all past the bounds named (PageBound, or-ed): one line, which the page sends once a burst.
    Q_INVOKABLE void dropMessages(const QString& name, double texts, double units, int bounds);

    // The units of the texts taken in and not handled yet.
    std::size_t waitingUnits() const { return m_waitingUnits; }
    // The same for every receiver together.
    static std::size_t allWaitingUnits();

private:
    struct Waiting {
        QString name;
        QString text;
        // The last text taken of its batch: once it has gone, the page may send the next.
        bool endsBatch = false;
        // Nothing of its batch was taken: it only says the batch handled in its turn.
        bool empty = false;
        // Counted against the bound of all pages: its document was being left as it came, or
        // has been left since.
        bool shared = false;
    };
    // The bounds a text was dropped past.
    enum Bound { documentTexts = 1, documentUnits = 2, allTexts = 4, allUnits = 8 };
    // What waits from one document, in the order it came.
    struct Document {
        Sender sender;
        std::deque<Waiting> waiting;
        std::size_t units = 0;
        // Dropped since nothing waited from the document, and past which bounds (Bound, or-ed).
        std::uint64_t droppedTexts = 0;
        std::uint64_t droppedUnits = 0;
        int droppedPast = 0;
    };

    Document& documentOf(const Sender& sender);
    // The bounds that `units` more of `document`, from `sender`, would pass (Bound, or-ed).
    static int boundsPassed(const Document& document, const Sender& sender, std::size_t units);
    // The same of the bounds of all pages alone.
    static int sharedBoundsPassed(std::size_t units);
    void take(Document& document, const QString& name, const QString& text, bool shared);
    // Counts a waiting text against the bound of all pages.
    static void share(Waiting& waiting);
    void release(const Waiting& waiting);
    // Counts a text of `units` dropped past the bounds `passed` for the document's line.
    static void drop(Document& document, std::size_t units, int passed);
    // Once a burst is over: one line for all that was dropped from the document.
    static void logDropped(const Document& document);
    // Asks for a turn, unless one has been asked for.
    void nextTurn();
    // The turn all receivers share, handed to them in rotation, and asked for while any waits.
    static void takeSharedTurn();
    static void askForTheSharedTurn();
    void handleNext();

    Page m_page;
    // The documents with texts waiting, in the order they came: the oldest is handed on first.
    std::deque<Document> m_documents;
    std::size_t m_waitingUnits = 0;
    // A text has been taken in since the last turn.
    bool m_takenSinceLastTurn = false;
    bool m_turnAsked = false;
};

}  // namespace orvane::scriptmessage
