#include "webbridge/ScriptMessageInjection.h"

#include <QFile>

#include "platform/Log.h"

namespace orvane::scriptmessage {

namespace {

// After the web channel client: the handler pages call, and the connection to the application.
constexpr const char* kHandlerSource = R"JS(
  var receiver = null;
  var queue = [];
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
      if (receiver) { receiver.postMessage(text); } else { queue.push(text); }
    }
  };
  window.webkit = { messageHandlers: { external: external } };
  function connect(attempt) {
    if (typeof qt === 'object' && qt && qt.webChannelTransport) {
      new QWebChannel(qt.webChannelTransport, function (channel) {
        var pending = queue;
        queue = [];
        receiver = channel.objects.external;
        for (var i = 0; i < pending.length; ++i) { receiver.postMessage(pending[i]); }
      });
    } else if (attempt < 400) {
      setTimeout(function () { connect(attempt + 1); }, 5);
    }
  }
  connect(0);
)JS";

}  // namespace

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
           QString::fromUtf8(kHandlerSource) + QStringLiteral("})();\n");
}

}  // namespace orvane::scriptmessage
