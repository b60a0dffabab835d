#include "bridge/ScriptMessageTransport.h"

#include <algorithm>
#include <limits>
#include <vector>

#include <QCoreApplication>

#include "bridge/TrustedOrigins.h"
#include "platform/Log.h"

namespace orvane::scriptmessage {

namespace {

constexpr const char* kNotInForm = "the page message is not in the transport's form";

// Recursive: the parse has bounded the depth (kMaxBodyDepth).
std::optional<json::Json> restore(const json::Json& value) {
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (text.empty()) {
            return std::nullopt;
        }
        const std::string rest = text.substr(1);
        if (text.front() == 's') {
            return json::Json(rest);
        }
        if (text.front() == 'n') {
            if (rest == "NaN") {
                return json::Json(std::numeric_limits<double>::quiet_NaN());
            }
            if (rest == "Infinity") {
                return json::Json(std::numeric_limits<double>::infinity());
            }
            if (rest == "-Infinity") {
                return json::Json(-std::numeric_limits<double>::infinity());
            }
        }
        return std::nullopt;
    }
    if (value.is_object()) {
        json::Json result = json::Json::object();
        for (const auto& [key, item] : value.items()) {
            auto restored = restore(item);
            if (!restored) {
                return std::nullopt;
            }
            result[key] = std::move(*restored);
        }
        return result;
    }
    if (value.is_array()) {
        json::Json result = json::Json::array();
        for (const auto& item : value) {
            auto restored = restore(item);
            if (!restored) {
                return std::nullopt;
            }
            result.push_back(std::move(*restored));
        }
        return result;
    }
    return value;
}

}  // namespace

Expected<json::Json, std::string> decodeBody(const QString& text) {
    // A UTF-16 unit takes at least one byte of UTF-8: a text this long is too large unconverted.
    const bool tooLarge = static_cast<std::size_t>(text.size()) > kMaxBodyBytes;
    const QByteArray bytes = tooLarge ? QByteArray() : text.toUtf8();
    if (tooLarge || static_cast<std::size_t>(bytes.size()) > kMaxBodyBytes) {
        return unexpected("the page message is larger than " + std::to_string(kMaxBodyBytes) +
                          " bytes");
    }
    auto parsed =
        json::parse(std::string_view(bytes.constData(), std::size_t(bytes.size())), kMaxBodyDepth);
    if (!parsed) {
        if (parsed.error() == json::ParseFailure::tooDeep) {
            return unexpected("the page message is nested deeper than " +
                              std::to_string(kMaxBodyDepth) + " levels");
        }
        return unexpected(std::string(kNotInForm));
    }
    auto body = restore(parsed.value());
    if (!body) {
        return unexpected(std::string(kNotInForm));
    }
    return std::move(*body);
}

namespace {

// What waits in every receiver together, and of it what documents being left or gone hold, which
// the bound of all pages holds. Main thread only, as the receivers are.
std::size_t g_allWaitingUnits = 0;
std::size_t g_sharedUnits = 0;
std::size_t g_sharedTexts = 0;
// The receivers with texts waiting, in the order their turns come, and whether the one turn they
// share has been asked for.
std::deque<Receiver*> g_turns;
bool g_turnPosted = false;

// Whether `units` more fit beside `held` within `bound`: always when nothing is held; never once
// what is held has reached the bound (a text taken alone may pass it).
bool fits(std::size_t held, std::size_t units, std::size_t bound) {
    return held == 0 || (held < bound && units <= bound - held);
}

}  // namespace

Receiver::Receiver(Page page, QObject* parent) : QObject(parent), m_page(std::move(page)) {}

Receiver::~Receiver() {
    std::erase(g_turns, this);
    for (const Document& document : m_documents) {
        for (const Waiting& waiting : document.waiting) {
            release(waiting);
        }
        logDropped(document);
    }
}

std::size_t Receiver::allWaitingUnits() {
    return g_allWaitingUnits;
}

Receiver::Document& Receiver::documentOf(const Sender& sender) {
    for (Document& document : m_documents) {
        if (document.sender.document == sender.document) {
            return document;
        }
    }
    Document document;
    document.sender = sender;
    m_documents.push_back(std::move(document));
    return m_documents.back();
}

int Receiver::boundsPassed(const Document& document, const Sender& sender, std::size_t units) {
    int passed = sender.leaving ? sharedBoundsPassed(units) : 0;
    // Those that only say their batch handled count among the texts until they leave: they
    // still take their place.
    if (document.waiting.size() >= kMaxWaitingTexts) {
        passed |= documentTexts;
    }
    if (!fits(document.units, units, kMaxWaitingUnits)) {
        passed |= documentUnits;
    }
    return passed;
}

int Receiver::sharedBoundsPassed(std::size_t units) {
    int passed = 0;
    if (g_sharedTexts >= kMaxAllWaitingTexts) {
        passed |= allTexts;
    }
    if (!fits(g_sharedUnits, units, kMaxAllWaitingUnits)) {
        passed |= allUnits;
    }
    return passed;
}

void Receiver::take(Document& document, const QString& name, const QString& text, bool shared) {
    const auto units = static_cast<std::size_t>(text.size());
    document.waiting.push_back({name, text});
    document.units += units;
    m_waitingUnits += units;
    g_allWaitingUnits += units;
    if (shared) {
        share(document.waiting.back());
    }
}

void Receiver::share(Waiting& waiting) {
    waiting.shared = true;
    g_sharedUnits += static_cast<std::size_t>(waiting.text.size());
    ++g_sharedTexts;
}

void Receiver::drop(Document& document, std::size_t units, int passed) {
    ++document.droppedTexts;
    document.droppedUnits += units;
    document.droppedPast |= passed;
}

void Receiver::release(const Waiting& waiting) {
    if (waiting.empty) {
        return;
    }
    const auto units = static_cast<std::size_t>(waiting.text.size());
    m_waitingUnits -= units;
    g_allWaitingUnits -= units;
    if (waiting.shared) {
        g_sharedUnits -= units;
        --g_sharedTexts;
    }
}

void Receiver::postDocumentMessages(const QString& name, const QStringList& texts) {
    const Sender sender = m_page.judge(name);
    if (!sender.heard) {
        return;
    }
    Document& document = documentOf(sender);
    const std::size_t before = document.waiting.size();
    for (const QString& text : texts) {
        const auto units = static_cast<std::size_t>(text.size());
        if (const int passed = boundsPassed(document, sender, units); passed != 0) {
            drop(document, units, passed);
            continue;
        }
        take(document, name, text, sender.leaving);
    }
    if (document.waiting.size() == before) {
        // Nothing of it was taken: the page still hears that it may send the next, after what
        // waits before it.
        if (document.waiting.size() >= kMaxWaitingTexts) {
            return;
        }
        document.waiting.push_back({name, QString(), false, true});
    }
    document.waiting.back().endsBatch = true;
    m_takenSinceLastTurn = true;
    nextTurn();
}

void Receiver::documentLeft(std::uint64_t left) {
    const auto found =
        std::find_if(m_documents.begin(), m_documents.end(),
                     [left](const auto& each) { return each.sender.document == left; });
    if (found == m_documents.end()) {
        return;
    }
    Document& document = *found;
    // Oldest first, as they would have been handed on: what comes later is what is dropped.
    for (Waiting& waiting : document.waiting) {
        if (waiting.empty || waiting.shared) {
            continue;
        }
        const auto units = static_cast<std::size_t>(waiting.text.size());
        if (const int passed = sharedBoundsPassed(units); passed != 0) {
            drop(document, units, passed);
            document.units -= units;
            release(waiting);
            // Its memory goes now; the last of a batch stays to say the batch handled.
            waiting.text = QString();
            waiting.empty = true;
            continue;
        }
        share(waiting);
    }
    std::erase_if(document.waiting,
                  [](const Waiting& waiting) { return waiting.empty && !waiting.endsBatch; });
}

void Receiver::hello(const QString& name) {
    if (m_page.waiting) {
        m_page.waiting(name);
    }
}

void Receiver::leaving(const QString& name) {
    if (m_page.leaving) {
        m_page.leaving(name);
    }
}

void Receiver::dropMessages(const QString& name, double texts, double units, int bounds) {
    // Counts of the application's own script in the page: whole, and no more than a page can
    // post. Anything else did not come from it and says nothing.
    constexpr double kMostCounted = 9007199254740992.0;  // 2^53: every whole number below is exact
    const auto whole = [](double value) {
        return value >= 0 && value < kMostCounted &&
               value == static_cast<double>(static_cast<std::uint64_t>(value));
    };
    if (!whole(texts) || texts < 1 || !whole(units) || bounds <= 0 ||
        bounds > (pageWaitingTexts | pageWaitingUnits | pageBodySize) ||
        !m_page.judge(name).heard) {
        return;
    }
    std::vector<std::string> why;
    if (bounds & pageWaitingTexts) {
        why.push_back("at most " + std::to_string(kMaxWaitingTexts) + " requests may wait");
    }
    if (bounds & pageWaitingUnits) {
        why.push_back("at most " + std::to_string(kMaxWaitingUnits) + " units may wait");
    }
    if (bounds & pageBodySize) {
        why.push_back("a request may have at most " + std::to_string(kMaxBodyBytes) + " units");
    }
    std::string line = "drop page messages: the page dropped " +
                       std::to_string(static_cast<std::uint64_t>(texts)) + " requests of " +
                       std::to_string(static_cast<std::uint64_t>(units)) + " units, as ";
    for (std::size_t i = 0; i < why.size(); ++i) {
        line += (i == 0 ? "" : " and ") + why[i];
    }
    ORVANE_LOG_ERROR(line);
}

// The engine does its own work (what the pages send, the news that a page has gone) one task a
// turn of the event loop. Were every receiver to ask for a turn of its own, eight pages with texts
// waiting would have eight handled for each task of the engine, and a page's request would wait
// behind all the engine has queued before it. One turn for all keeps them even.
void Receiver::askForTheSharedTurn() {
    if (!g_turnPosted && !g_turns.empty()) {
        g_turnPosted = true;
        QMetaObject::invokeMethod(QCoreApplication::instance(), &Receiver::takeSharedTurn,
                                  Qt::QueuedConnection);
    }
}

void Receiver::takeSharedTurn() {
    g_turnPosted = false;
    if (!g_turns.empty()) {
        Receiver* receiver = g_turns.front();
        g_turns.pop_front();
        receiver->m_turnAsked = false;
        receiver->handleNext();
    }
    askForTheSharedTurn();
}

void Receiver::nextTurn() {
    if (!m_turnAsked && !m_documents.empty()) {
        m_turnAsked = true;
        g_turns.push_back(this);
        askForTheSharedTurn();
    }
}

// One text a turn of the event loop, in a turn in which the web channel has delivered nothing:
// while a page floods, what it sends is taken in (up to the bound) or dropped as fast as it
// comes, rather than left to pile up in the channel behind the handling of earlier texts. The
// turn goes to the oldest document with texts waiting: what a document sent as it was left comes
// before what the next one of the page sends. Batches that had nothing taken are said handled on
// the way, without a turn of their own.
void Receiver::handleNext() {
    if (m_takenSinceLastTurn) {
        m_takenSinceLastTurn = false;
        nextTurn();
        return;
    }
    std::vector<QString> batchesDone;
    std::optional<Sender> sender;
    QString text;
    while (!sender && !m_documents.empty()) {
        Document& document = m_documents.front();
        Waiting next = std::move(document.waiting.front());
        document.waiting.pop_front();
        if (next.endsBatch) {
            batchesDone.push_back(next.name);
        }
        if (!next.empty) {
            document.units -= static_cast<std::size_t>(next.text.size());
            release(next);
            sender = document.sender;
            text = std::move(next.text);
        }
        if (document.waiting.empty()) {
            logDropped(document);
            m_documents.pop_front();
        }
    }
    nextTurn();
    // Last: handling may reach back into the receiver.
    for (const QString& name : batchesDone) {
        if (m_page.handled) {
            m_page.handled(name);
        }
    }
    if (sender) {
        m_page.handle(*sender, text);
    }
}

void Receiver::logDropped(const Document& document) {
    if (document.droppedTexts == 0) {
        return;
    }
    std::vector<std::string> why;
    if (document.droppedPast & documentTexts) {
        why.push_back("at most " + std::to_string(kMaxWaitingTexts) +
                      " requests may wait from one page");
    }
    if (document.droppedPast & documentUnits) {
        why.push_back("at most " + std::to_string(kMaxWaitingUnits) +
                      " units may wait from one page");
    }
    if (document.droppedPast & allTexts) {
        why.push_back("at most " + std::to_string(kMaxAllWaitingTexts) +
                      " requests may wait from all pages being left");
    }
    if (document.droppedPast & allUnits) {
        why.push_back("at most " + std::to_string(kMaxAllWaitingUnits) +
                      " units may wait from all pages being left");
    }
    std::string line = "drop page messages: the application dropped " +
                       std::to_string(document.droppedTexts) + " requests of " +
                       std::to_string(document.droppedUnits) + " units from page " +
                       TrustedOrigins::loggable(document.sender.address).toStdString() + ", as ";
    for (std::size_t i = 0; i < why.size(); ++i) {
        line += (i == 0 ? "" : " and ") + why[i];
    }
    ORVANE_LOG_ERROR(line);
}

}  // namespace orvane::scriptmessage
