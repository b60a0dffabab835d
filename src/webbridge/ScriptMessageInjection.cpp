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
// which document they run. The texts go to the application's script as events of an element that
// is in no document: `document.open` takes every listener off the window and the document, in
// every world, but none off it. The element is handed over as the related target of an event of
// the window, which the application's script hears, or asks for when it runs second; it keeps the
// first it is handed.
constexpr const char* kPageSource = R"JS((function () {
  if (window.top !== window) { return; }
  var dispatch = EventTarget.prototype.dispatchEvent;
  var listen = EventTarget.prototype.addEventListener;
  var Message = CustomEvent;
  var Handover = FocusEvent;
  var stringify = JSON.stringify;
  var words = new Uint32Array(4);
  window.crypto.getRandomValues(words);
  var name = '';
  for (var w = 0; w < words.length; ++w) {
    name += ('0000000' + words[w].toString(16)).slice(-8);
  }
  Object.defineProperty(window, '%1', { value: name });
  var port = document.createElement('span');
  function tell(type, detail) { dispatch.call(port, new Message(type, { detail: detail })); }
  function handOver() {
    dispatch.call(window, new Handover('orvane:port', { relatedTarget: port }));
    tell('orvane:document', name);
  }
  listen.call(window, 'orvane:ask', handOver, true);
  handOver();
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
// before it has said that it hears the document: until then what the page posts waits here. The
// channel is opened once the application hears the document, or when something waits, to ask.
// Then texts go in batches, the next once the application has handled the last, so that what
// waits is counted here as the application counts it; but once the engine says that the page is
// being left, the application is told so, and all that waits goes at once, and so does what the
// page posts after, since the document has no later task in which to hear that a batch was
// handled. A text past the bound (or too long to be a body at all) is dropped, and the
// application told how many once the burst is over. A document the application does not hear
// sends nothing.
constexpr const char* kBridgeSource = R"JS(
  var name = '';
  var port = null;
  var trusted = null;
  var receiver = null;
  var opening = false;
  var leaving = false;
  var queue = [];
  var first = 0;
  var units = 0;
  var texts = 0;
  // The batches sent and not yet handled, oldest first: their texts and units.
  var flights = [];
  var dropped = { texts: 0, units: 0, bounds: 0 };
  window.addEventListener('orvane:port', function (event) {
    if (port !== null || !(event.relatedTarget instanceof HTMLElement)) { return; }
    port = event.relatedTarget;
    port.addEventListener('orvane:document', function (event) {
      if (name === '' && typeof event.detail === 'string') { name = event.detail; }
    });
    port.addEventListener('orvane:message', function (event) { take(event.detail); });
  }, true);
  if (port === null) { window.dispatchEvent(new CustomEvent('orvane:ask')); }
  // Only the engine's own events count, here and in stay: a page that dispatches them itself is
  // neither left nor back.
  function leave(event) {
    if (!event.isTrusted) { return; }
    leaving = true;
    // Before what waits: the answers to it would go nowhere, and are not sent.
    if (trusted && receiver) { receiver.leaving(name); }
    send();
    report();
    // After the page's own listeners, which may still post and drop: they are told of last.
    window.addEventListener('unload', report);
  }
  function stay(event) {
    if (event.isTrusted && event.persisted) { leaving = false; }
  }
  function hearLeaving() {
    window.addEventListener('pagehide', leave, true);
    window.addEventListener('unload', leave, true);
    window.addEventListener('pageshow', stay, true);
  }
  hearLeaving();
  // A document opened anew (document.open, or a document.write after the load) has lost them.
  new MutationObserver(hearLeaving).observe(document, { childList: true });
  function take(text) {
    if (typeof text !== 'string' || name === '' || trusted === false) { return; }
    var bound = text.length > MAX_BODY ? BY_SIZE :
        texts > 0 && texts >= MAX_TEXTS ? BY_COUNT :
        texts > 0 && text.length > MAX_UNITS - units ? BY_UNITS : 0;
    if (bound !== 0) {
      dropped.texts += 1;
      dropped.units += text.length;
      dropped.bounds |= bound;
      if (!leaving) { report(); }
      return;
    }
    queue.push(text);
    units += text.length;
    ++texts;
    open();
    send();
  }
  function send() {
    if (!trusted || !receiver) { return; }
    while (first < queue.length && (leaving || flights.length === 0)) {
      var out = [];
      var outUnits = 0;
      while (first < queue.length &&
             (out.length === 0 || outUnits + queue[first].length <= MAX_BATCH)) {
        outUnits += queue[first].length;
        out.push(queue[first]);
        queue[first++] = null;
      }
      flights.push({ texts: out.length, units: outUnits });
      receiver.postDocumentMessages(name, out);
    }
    if (first === queue.length) { queue = []; first = 0; }
  }
  // Tells the application what was dropped since it last heard, once nothing waits any more or
  // the page is being left.
  function report() {
    if (dropped.texts === 0 || !trusted || !receiver || (texts > 0 && !leaving)) { return; }
    receiver.dropMessages(name, dropped.texts, dropped.units, dropped.bounds);
    dropped = { texts: 0, units: 0, bounds: 0 };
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
    send();
    report();
  }
  // A batch the application is done with: its texts wait here no more.
  function land(flight) {
    units -= flight.units;
    texts -= flight.texts;
  }
  // The batches sent and not handled are heard of no more.
  function forgetFlights() {
    flights.forEach(land);
    flights = [];
  }
  Object.defineProperty(window, '%2', { value: {
    document: function () { return name + ' ' + window.location.href; },
    shown: function (shownName, heard) {
      if (shownName !== name) { return; }
      trusted = heard;
      // Told again once it has been away and is shown again (from the history): the batches it
      // sent before went with the document the application knew.
      forgetFlights();
      if (!heard) {
        queue = [];
        first = units = texts = 0;
        dropped = { texts: 0, units: 0, bounds: 0 };
        return;
      }
      open();
      opened();
    },
    handled: function (handledName) {
      if (handledName !== name || flights.length === 0) { return; }
      land(flights.shift());
      send();
      report();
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
               "  var MAX_BODY = %4;\n"
               "  var BY_COUNT = %5;\n  var BY_UNITS = %6;\n  var BY_SIZE = %7;\n")
               .arg(kMaxWaitingUnits)
               .arg(kMaxWaitingTexts)
               .arg(kMaxBatchUnits)
               .arg(kMaxBodyBytes)
               .arg(int(Receiver::pageWaitingTexts))
               .arg(int(Receiver::pageWaitingUnits))
               .arg(int(Receiver::pageBodySize)) +
           QString::fromUtf8(kBridgeSource)
               .arg(QString::fromLatin1(kChannelObjectName), QString::fromLatin1(kBridgeObject)) +
           QStringLiteral("})();\n");
}

}  // namespace orvane::scriptmessage
