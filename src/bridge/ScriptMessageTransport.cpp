#include "bridge/ScriptMessageTransport.h"

#include <limits>
#include <vector>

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

// What waits in every receiver together. Main thread only, as the receivers are.
std::size_t g_allWaitingUnits = 0;
std::size_t g_allWaitingTexts = 0;

// Whether `units` more fit beside `held` within `bound`: always when nothing is held; never once
// what is held has reached the bound (a text taken alone may pass it).
bool fits(std::size_t held, std::size_t units, std::size_t bound) {
    return held == 0 || (held < bound && units <= bound - held);
}

}  // namespace

Receiver::Receiver(Page page, QObject* parent) : QObject(parent), m_page(std::move(page)) {}

Receiver::~Receiver() {
    for (Waiting& waiting : m_waiting) {
        if (!waiting.dropped) {
            drop(waiting);
        }
    }
}

std::size_t Receiver::allWaitingUnits() {
    return g_allWaitingUnits;
}

bool Receiver::pageHasRoomFor(std::size_t units) const {
    // Those dropped while others waited before them count among the texts until they leave: they
    // still take their place.
    return m_waiting.size() < kMaxWaitingTexts && fits(m_waitingUnits, units, kMaxWaitingUnits);
}

bool Receiver::allHaveRoomFor(std::size_t units) {
    return g_allWaitingTexts < kMaxAllWaitingTexts &&
           fits(g_allWaitingUnits, units, kMaxAllWaitingUnits);
}

void Receiver::postDocumentMessages(const QString& name, const QStringList& texts) {
    const Sender sender = m_page.judge(name);
    if (!sender.heard) {
        return;
    }
    const std::size_t before = m_waiting.size();
    for (const QString& text : texts) {
        const auto units = static_cast<std::size_t>(text.size());
        const bool allHaveRoom = allHaveRoomFor(units);
        if (!allHaveRoom || !pageHasRoomFor(units)) {
            logDrop(!allHaveRoom);
            continue;
        }
        m_waiting.push_back({name, text, sender.document});
        m_waitingUnits += units;
        g_allWaitingUnits += units;
        ++g_allWaitingTexts;
    }
    if (m_waiting.size() == before) {
        // Nothing of it was taken: the page still hears that it may send the next, after what
        // waits before it.
        if (m_waiting.size() >= kMaxWaitingTexts) {
            return;
        }
        m_waiting.push_back({name, QString(), sender.document, false, true});
    }
    m_waiting.back().endsBatch = true;
    m_takenSinceLastTurn = true;
    nextTurn();
}

void Receiver::hello(const QString& name) {
    if (m_page.waiting) {
        m_page.waiting(name);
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

void Receiver::endDocumentsBefore(std::uint64_t document) {
    for (Waiting& waiting : m_waiting) {
        if (waiting.document < document && !waiting.dropped) {
            drop(waiting);
        }
    }
    m_dropping = false;
    nextTurn();
}

void Receiver::drop(Waiting& waiting) {
    release(static_cast<std::size_t>(waiting.text.size()));
    waiting.text = QString();
    waiting.dropped = true;
}

void Receiver::release(std::size_t units) {
    m_waitingUnits -= units;
    g_allWaitingUnits -= units;
    --g_allWaitingTexts;
}

void Receiver::nextTurn() {
    if (!m_turnPosted && !m_waiting.empty()) {
        m_turnPosted = true;
        QMetaObject::invokeMethod(this, &Receiver::handleNext, Qt::QueuedConnection);
    }
}

// One text a turn of the event loop, in a turn in which the web channel has delivered nothing:
// while a page floods, what it sends is taken in (up to the bound) or dropped as fast as it
// comes, rather than left to pile up in the channel behind the handling of earlier texts.
void Receiver::handleNext() {
    m_turnPosted = false;
    if (m_takenSinceLastTurn) {
        m_takenSinceLastTurn = false;
        nextTurn();
        return;
    }
    handleFront(true);
}

void Receiver::handleAllWaiting() {
    while (!m_waiting.empty()) {
        handleFront(false);
    }
}

void Receiver::handleFront(bool nextInItsTurn) {
    // The batches that ended with what has gone may be followed by the next.
    std::vector<QString> batchesDone;
    while (!m_waiting.empty() && m_waiting.front().dropped) {
        if (m_waiting.front().endsBatch) {
            batchesDone.push_back(m_waiting.front().name);
        }
        m_waiting.pop_front();
    }
    std::optional<Waiting> next;
    if (!m_waiting.empty()) {
        next = std::move(m_waiting.front());
        m_waiting.pop_front();
        release(static_cast<std::size_t>(next->text.size()));
        if (next->endsBatch) {
            batchesDone.push_back(next->name);
        }
    }
    if (m_waiting.empty()) {
        m_dropping = false;
    } else if (nextInItsTurn) {
        nextTurn();
    }
    // Last: handling may reach back into the receiver.
    for (const QString& name : batchesDone) {
        if (m_page.handled) {
            m_page.handled(name);
        }
    }
    if (next) {
        m_page.handle(next->document, next->text);
    }
}

void Receiver::logDrop(bool allPagesFull) {
    if (m_dropping) {
        return;
    }
    m_dropping = true;
    std::string line = "drop page messages: " + std::to_string(m_waiting.size()) + " texts of " +
                       std::to_string(m_waitingUnits) +
                       " units in all wait to be handled, at most " +
                       std::to_string(kMaxWaitingTexts) + " texts of " +
                       std::to_string(kMaxWaitingUnits) + " units may";
    if (allPagesFull) {
        line += "; " + std::to_string(g_allWaitingTexts) + " texts of " +
                std::to_string(g_allWaitingUnits) + " units from all pages, at most " +
                std::to_string(kMaxAllWaitingTexts) + " texts of " +
                std::to_string(kMaxAllWaitingUnits) + " units may";
    }
    ORVANE_LOG_ERROR(line);
}

}  // namespace orvane::scriptmessage
