#include "bridge/ScriptMessageTransport.h"

#include <limits>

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

bool Receiver::take(const QString& name, const QString& text) {
    const Sender sender = m_page.judge(name);
    if (sender.kind == Sender::Kind::refused) {
        return true;
    }
    const auto units = static_cast<std::size_t>(text.size());
    // Those dropped while others waited before them count among the texts until they leave: they
    // still take their place.
    if ((m_waitingUnits > 0 && units > kMaxWaitingUnits - m_waitingUnits) ||
        m_waiting.size() >= kMaxWaitingTexts) {
        logDrop();
        return true;
    }
    Waiting waiting{name, text, std::nullopt, sender.question};
    if (sender.kind == Sender::Kind::heard) {
        waiting.document = sender.document;
    }
    m_waiting.push_back(std::move(waiting));
    if (m_settled + 1 == m_waiting.size() && m_waiting.back().document) {
        ++m_settled;
    }
    m_waitingUnits += units;
    m_takenSinceLastTurn = true;
    nextTurn();
    return true;
}

std::size_t Receiver::confirm(std::uint64_t question, const QString& name,
                              std::optional<std::uint64_t> document) {
    std::size_t refused = 0;
    // Those that waited for a later question, and every one after them, still wait.
    for (; m_settled < m_waiting.size(); ++m_settled) {
        Waiting& waiting = m_waiting[m_settled];
        if (waiting.document || waiting.dropped) {
            continue;
        }
        if (waiting.question > question) {
            break;
        }
        if (waiting.name != name) {
            drop(waiting);
        } else if (document) {
            waiting.document = document;
        } else {
            drop(waiting);
            ++refused;
        }
    }
    nextTurn();
    return refused;
}

void Receiver::endDocumentsBefore(std::uint64_t document) {
    for (Waiting& waiting : m_waiting) {
        if (waiting.document && *waiting.document < document && !waiting.dropped) {
            drop(waiting);
        }
    }
    m_dropping = false;
    nextTurn();
}

void Receiver::drop(Waiting& waiting) {
    m_waitingUnits -= static_cast<std::size_t>(waiting.text.size());
    waiting.text = QString();
    waiting.dropped = true;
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
    while (!m_waiting.empty() && m_waiting.front().dropped) {
        m_waiting.pop_front();
        m_settled -= m_settled > 0 ? 1 : 0;
    }
    // Until the front's sender is confirmed, nothing after it goes either.
    if (m_waiting.empty() || !m_waiting.front().document) {
        if (m_waiting.empty()) {
            m_dropping = false;
        }
        return;
    }
    const std::uint64_t document = *m_waiting.front().document;
    const QString text = std::move(m_waiting.front().text);
    m_waiting.pop_front();
    m_settled -= m_settled > 0 ? 1 : 0;
    m_waitingUnits -= static_cast<std::size_t>(text.size());
    if (m_waiting.empty()) {
        m_dropping = false;
    } else {
        nextTurn();
    }
    // Last: handling may reach back into the receiver.
    m_page.handle(document, text);
}

void Receiver::logDrop() {
    if (m_dropping) {
        return;
    }
    m_dropping = true;
    ORVANE_LOG_ERROR("drop page messages: " + std::to_string(m_waiting.size()) + " texts of " +
                     std::to_string(m_waitingUnits) + " units in all wait to be handled, at most " +
                     std::to_string(kMaxWaitingTexts) + " texts of " +
                     std::to_string(kMaxWaitingUnits) + " units may");
}

void Receiver::dropMessages(double /*pageCount*/) {
    logDrop();
}

}  // namespace orvane::scriptmessage
