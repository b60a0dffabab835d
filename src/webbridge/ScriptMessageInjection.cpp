#include "webbridge/ScriptMessageInjection.h"

#include <algorithm>

#include <QFile>

#include "bridge/ScriptMessageTransport.h"
#include "platform/Log.h"

namespace orvane::scriptmessage {

namespace {

// After the web channel client: the name the document gives itself, the handler pages call, and
// the connection to the application. Every text goes with the name, so that the application knows
// which document sent it whatever happened in the page meanwhile. The name stays on the window,
// where nothing can change it, for the application to ask which document the page shows.
constexpr const char* kHandlerSource = R"JS(
  var nameWords = new Uint32Array(4);
  window.crypto.getRandomValues(nameWords);
  var documentName = '';
  for (var w = 0; w < nameWords.length; ++w) {
    documentName += ('0000000' + nameWords[w].toString(16)).slice(-8);
  }
  Object.defineProperty(window, '%1', { value: documentName });
  var receiver = null;
  var queue = [];
  // What waits to be handled, in units of the texts sent or queued: past the bound a message is
  // dropped, and the application told once while the backlog lasts.
  var waiting = 0;
  var dropping = false;
  function send(text) {
    receiver.postDocumentMessage(documentName, text, function () {
      waiting -= text.length;
      if (waiting === 0) { dropping = false; }
    });
  }
  function encode(body) {
    return JSON.stringify(body === undefined ? null : body, function (key, value) {
      if (typeof value === 'string') { return 's' + value; }
      if (typeof value === 'number' && !isFinite(value)) { return 'n' + String(value); }
      return value;
    });
  }
  var external = {
    postMessage: function (body) {
      var text;
      try { text = encode(body); } catch (error) { return; }
      if (text === undefined) { text = 'null'; }
      if (waiting > 0 && waiting + text.length > MAX_WAITING) {
        if (!dropping) {
          dropping = true;
          if (receiver) { receiver.dropMessages(waiting); } else { queue.push(null); }
        }
        return;
      }
      waiting += text.length;
      if (receiver) { send(text); } else { queue.push(text); }
    }
  };
  window.webkit = { messageHandlers: { external: external } };
  function connect(attempt) {
    if (typeof qt === 'object' && qt && qt.webChannelTransport) {
      new QWebChannel(qt.webChannelTransport, function (channel) {
        var pending = queue;
        queue = [];
        receiver = channel.objects.external;
        for (var i = 0; i < pending.length; ++i) {
          if (pending[i] === null) { receiver.dropMessages(waiting); } else { send(pending[i]); }
        }
      });
    } else if (attempt < 400) {
      setTimeout(function () { connect(attempt + 1); }, 5);
    }
  }
  connect(0);
)JS";

}  // namespace

bool isDocumentName(const QString& name) {
    return name.size() == 32 && std::all_of(name.begin(), name.end(), [](QChar c) {
               return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                      (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
           });
}

QString injectedScriptSource() {
    // The web channel's own client, kept inside the script's scope so that it does not clash
    // with a copy the page may load itself.
    QFile client(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QString clientSource;
    if (client.open(QIODevice::ReadOnly)) {
        clientSource = QString::fromUtf8(client.readAll());
    } else {
        ORVANE_LOG_ERROR("fail to read the web channel client");
    }
    return QStringLiteral("(function () {\n") + clientSource +
           QStringLiteral("\n  if (window.top !== window) { return; }\n") +
           QStringLiteral("  var MAX_WAITING = %1;\n").arg(kMaxWaitingUnits) +
           QString::fromUtf8(kHandlerSource).arg(QString::fromLatin1(kDocumentProperty)) +
           QStringLiteral("})();\n");
}

}  // namespace orvane::scriptmessage
