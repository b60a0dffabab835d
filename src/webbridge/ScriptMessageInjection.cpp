#include "webbridge/ScriptMessageInjection.h"

#include <algorithm>

#include <QFile>

#include "bridge/ScriptMessageTransport.h"
#include "platform/Log.h"

namespace orvane::scriptmessage {

namespace {

// In the page's world. What it needs of the page's world is taken before any script of the page
// runs, so that a page that replaces them later changes nothing of how its messages go. The name
// stays on the window, where nothing can change it, for the application's answers to check in
// which document they run; the application's script learns it by an event, or asks for it when
// it runs first.
constexpr const char* kPageSource = R"JS((function () {
  if (window.top !== window) { return; }
  var dispatch = EventTarget.prototype.dispatchEvent;
  var Message = CustomEvent;
  var stringify = JSON.stringify;
  var words = new Uint32Array(4);
  window.crypto.getRandomValues(words);
  var name = '';
  for (var w = 0; w < words.length; ++w) {
    name += ('0000000' + words[w].toString(16)).slice(-8);
  }
  Object.defineProperty(window, '%1', { value: name });
  function tell(type, detail) { dispatch.call(window, new Message(type, { detail: detail })); }
  window.addEventListener('orvane:ask', function () { tell('orvane:document', name); }, true);
  tell('orvane:document', name);
  function encode(body) {
    return stringify(body === undefined ? null : body, function (key, value) {
      if (typeof value === 'string') { return 's' + value; }
      if (typeof value === 'number' && !isFinite(value)) { return 'n' + String(value); }
      return value;
    });
  }
  var external = {
    postMessage: function (body) {
      var text;
      try { text = encode(body); } catch (error) { return; }
      tell('orvane:message', text === undefined ? 'null' : text);
    }
  };
  window.webkit = { messageHandlers: { external: external } };
})();
)JS";

// In the application's world, after the web channel client. Nothing goes to the application
// before it has said that it hears the document: until then what the page posts waits here, and
// the channel is opened only when something waits, to ask. Then it goes in batches, the next once
// the application has handled the last, so that what waits is counted here as the application
// counts it. A text past the bound (or too long to be a body at all) is dropped, and the
// application told once a burst. A document that posts nothing opens no channel.
constexpr const char* kBridgeSource = R"JS(
  var name = '';
  var trusted = null;
  var receiver = null;
  var opening = false;
  var queue = [];
  var first = 0;
  var units = 0;
  var texts = 0;
  var batch = 0;
  var batchUnits = 0;
  var dropping = false;
  var dropUnsaid = false;
  window.addEventListener('orvane:document', function (event) {
    if (name === '' && typeof event.detail === 'string') { name = event.detail; }
  }, true);
  window.addEventListener('orvane:message', function (event) { take(event.detail); }, true);
  if (name === '') { window.dispatchEvent(new CustomEvent('orvane:ask')); }
  function take(text) {
    if (typeof text !== 'string' || name === '' || trusted === false) { return; }
    if (text.length > MAX_BODY ||
        (texts > 0 && (texts >= MAX_TEXTS || text.length > MAX_UNITS - units))) {
      if (!dropping) {
        dropping = true;
        if (receiver && trusted) {
          receiver.dropMessages(name);
        } else {
          dropUnsaid = true;
          open();
        }
      }
      return;
    }
    queue.push(text);
    units += text.length;
    ++texts;
    open();
    send();
  }
  function send() {
    if (!trusted || !receiver || batch > 0 || first === queue.length) { return; }
    var out = [];
    while (first < queue.length &&
           (out.length === 0 || batchUnits + queue[first].length <= MAX_BATCH)) {
      batchUnits += queue[first].length;
      out.push(queue[first]);
      queue[first++] = null;
    }
    batch = out.length;
    if (first === queue.length) { queue = []; first = 0; }
    receiver.postDocumentMessages(name, out);
  }
  function open() {
    if (opening) { return; }
    opening = true;
    (function attempt(count) {
      if (typeof qt === 'object' && qt && qt.webChannelTransport) {
        new QWebChannel(qt.webChannelTransport, function (channel) {
          receiver = channel.objects.%1;
          if (trusted === null) { receiver.hello(name); }
          opened();
        });
      } else if (count < 400) {
        setTimeout(function () { attempt(count + 1); }, 5);
      }
    })(0);
  }
  function opened() {
    if (!trusted || !receiver) { return; }
    if (dropUnsaid) {
      dropUnsaid = false;
      receiver.dropMessages(name);
    }
    send();
  }
  Object.defineProperty(window, '%2', { value: {
    document: function () { return name + ' ' + window.location.href; },
    shown: function (shownName, heard) {
      if (shownName !== name) { return; }
      trusted = heard;
      // Told again once it has been away and is shown again (from the history): the batch it
      // sent before went with the document the application knew, and is heard of no more.
      units -= batchUnits;
      texts -= batch;
      batch = batchUnits = 0;
      if (!heard) {
        queue = [];
        first = units = texts = 0;
      }
      if (texts === 0) { dropping = false; }
      opened();
    },
    handled: function (handledName) {
      if (handledName !== name || batch === 0) { return; }
      units -= batchUnits;
      texts -= batch;
      batch = batchUnits = 0;
      if (texts === 0) { dropping = false; }
      send();
    }
  }});
)JS";

}  // namespace

bool isDocumentName(const QString& name) {
    return name.size() == 32 && std::all_of(name.begin(), name.end(), [](QChar c) {
               return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                      (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
           });
}

QString pageScriptSource() {
    return QString::fromUtf8(kPageSource).arg(QString::fromLatin1(kDocumentProperty));
}

QString bridgeScriptSource() {
    // The web channel's own client, inside the script's scope.
    QFile client(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QString clientSource;
    if (client.open(QIODevice::ReadOnly)) {
        clientSource = QString::fromUtf8(client.readAll());
    } else {
        ORVANE_LOG_ERROR("fail to read the web channel client");
    }
    return QStringLiteral("(function () {\n") + clientSource +
           QStringLiteral("\n  if (window.top !== window) { return; }\n") +
           QStringLiteral(
               "  var MAX_UNITS = %1;\n  var MAX_TEXTS = %2;\n  var MAX_BATCH = %3;\n"
               "  var MAX_BODY = %4;\n")
               .arg(kMaxWaitingUnits)
               .arg(kMaxWaitingTexts)
               .arg(kMaxBatchUnits)
               .arg(kMaxBodyBytes) +
           QString::fromUtf8(kBridgeSource)
               .arg(QString::fromLatin1(kChannelObjectName), QString::fromLatin1(kBridgeObject)) +
           QStringLiteral("})();\n");
}

}  // namespace orvane::scriptmessage
