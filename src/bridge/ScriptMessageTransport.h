#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QString>

#include "platform/Json.h"

// How a page's `window.webkit.messageHandlers.external.postMessage(body)` reaches the
// application. A script injected at document creation into the main frame provides the call; it
// returns at once, queues bodies until the web channel is ready and then sends them in order.
// Each body travels as JSON text in which every text is prefixed with "s" and every number that
// JSON cannot hold is written as a text "n" followed by "NaN", "Infinity" or "-Infinity", so that
// the application sees the body as the page gave it, non-finite numbers included.
namespace orvane::scriptmessage {

// The name of the receiving object on the page's web channel.
inline constexpr const char* kChannelObjectName = "external";

// The injected script: the web channel client and the "external" message handler.
QString injectedScriptSource();

// The body a transported text carries; nothing when the text is not in the transport's form.
std::optional<json::Json> decodeBody(const QString& text);

// The object the page's web channel calls.
class Receiver : public QObject {
    Q_OBJECT

public:
    explicit Receiver(std::function<void(const json::Json&)> onBody, QObject* parent = nullptr)
        : QObject(parent), m_onBody(std::move(onBody)) {}

    Q_INVOKABLE void postMessage(const QString& text);

private:
    std::function<void(const json::Json&)> m_onBody;
};

}  // namespace orvane::scriptmessage
