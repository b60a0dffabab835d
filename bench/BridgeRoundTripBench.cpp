// A bridge round trip (the page posts to "external", the dispatcher runs a handler, the handler's
// answer is evaluated as the page's callback) against a bare web channel echo (the page calls a
// C++ method over the channel and its reply runs a callback), both on a loopback page in the same
// run. Each run is a batch of round trips timed inside the page: one after another, or with
// `burst` as the argument all posted at once, as a page that asks for many things on its start
// does (300 "application.getName" against 300 echoes), timed until the last answer. The two sides
// take turns, after a warm-up, and the last line is the ratio of their medians.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>
#include <QApplication>
#include <QFile>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include "HeadlessWebEngine.h"
#include "Interleaved.h"
#include "bridge/NativeBase.h"
#include "webbridge/BridgePage.h"
#include "webbridge/BrowserViewModel.h"
#include "webbridge/Native.h"
#include "webbridge/PageServer.h"
#include "webbridge/WebEngineSetup.h"

namespace {

constexpr int kBatch = 100;
constexpr int kBurst = 300;
constexpr int kWarmups = 3;
constexpr int kRounds = 21;

// Runs `once(next)` kBatch times in a row and reports the time taken through `report(ms)`.
const char* kRunner = R"JS(
function runBatch(n, once, report) {
  var left = n;
  var start = performance.now();
  function step() {
    if (left-- === 0) { report(performance.now() - start); return; }
    once(step);
  }
  step();
}
)JS";

class Echo : public QObject {
    Q_OBJECT
public:
    double lastBatchMs = -1;
    Q_INVOKABLE QString echo(const QString& text) { return text; }
    Q_INVOKABLE void finished(double ms) { lastBatchMs = ms; }
};

double waitForBatch(double& slot) {
    while (slot < 0) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const double ms = slot;
    slot = -1;
    return ms;
}

bool loadAndWait(QWebEnginePage& page, const QUrl& url) {
    bool done = false;
    bool ok = false;
    auto connection = QObject::connect(&page, &QWebEnginePage::loadFinished, [&](bool loaded) {
        done = true;
        ok = loaded;
    });
    page.load(url);
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QObject::disconnect(connection);
    return ok;
}

}  // namespace

int main(int argc, char* argv[]) {
    orvane::bench::useHeadlessWebEngine(false);
    orvane::prepareWebEngine();
    QApplication application(argc, argv);

    orvane::test::PageServer server;
    server.page("/bridge", std::string("<!doctype html><script>") + kRunner + R"JS(
function post(body) { window.webkit.messageHandlers.external.postMessage(body); }
var pending = null;
function answered(answer) { var next = pending; pending = null; next(); }
function start() {
  runBatch()JS" + std::to_string(kBatch) +
                               R"JS(, function (next) {
    pending = next;
    post({method: 'application.echo', params: 'ping', callback: 'answered'});
  }, function (ms) { post({method: 'application.finished', params: String(ms)}); });
}
var burstLeft = 0;
var burstStart = 0;
function burstAnswered(answer) {
  if (--burstLeft === 0) {
    post({method: 'application.finished', params: String(performance.now() - burstStart)});
  }
}
function startBurst() {
  burstLeft = )JS" + std::to_string(kBurst) +
                               R"JS(;
  burstStart = performance.now();
  for (var i = burstLeft; i > 0; --i) {
    post({method: 'application.getName', callback: 'burstAnswered'});
  }
}
</script>)JS");
    server.page("/bare", std::string("<!doctype html><script>") + kRunner + R"JS(
var echo = null;
new QWebChannel(qt.webChannelTransport, function (channel) { echo = channel.objects.echo; });
function start() {
  runBatch()JS" + std::to_string(kBatch) +
                             R"JS(, function (next) {
    echo.echo('ping', function (reply) { next(); });
  }, function (ms) { echo.finished(ms); });
}
function startBurst() {
  var left = )JS" + std::to_string(kBurst) +
                             R"JS(;
  var start = performance.now();
  for (var i = left; i > 0; --i) {
    echo.echo('ping', function (reply) { if (--left === 0) { echo.finished(performance.now() - start); } });
  }
}
</script>)JS");

    // The bridge page: the application's own path, with a handler that answers its params.
    orvane::Native native;
    native.trustedOrigins().setServiceAddress(server.url("/v7"));
    double bridgeBatchMs = -1;
    native.setMethod(orvane::BridgeNamespace::application, "echo",
                     [](const orvane::BridgeCall& call) {
                         call.answer(orvane::createResponse<std::string>(call.params, 200, "ok"));
                     });
    native.setMethod(orvane::BridgeNamespace::application, "finished",
                     [&](const orvane::BridgeCall& call) {
                         bridgeBatchMs = std::stod(call.params.value_or("0"));
                     });
    orvane::BrowserViewModel bridge(native, "libraries");
    auto* bridgePage = static_cast<orvane::BridgePage&>(bridge.page()).enginePage();
    bridge.load(server.url("/bridge"));
    if (!loadAndWait(*bridgePage, server.url("/bridge"))) {
        return 1;
    }

    // The bare page: the web channel's client and one echo object, nothing else.
    QWebEnginePage bare(QWebEngineProfile::defaultProfile());
    QWebChannel channel;
    Echo echo;
    channel.registerObject("echo", &echo);
    bare.setWebChannel(&channel);
    QFile client(":/qtwebchannel/qwebchannel.js");
    client.open(QIODevice::ReadOnly);
    QWebEngineScript script;
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setSourceCode(QString::fromUtf8(client.readAll()));
    bare.scripts().insert(script);
    if (!loadAndWait(bare, server.url("/bare"))) {
        return 1;
    }

    const bool burst = argc > 1 && std::string(argv[1]) == "burst";
    const QString start = burst ? QStringLiteral("startBurst()") : QStringLiteral("start()");
    if (burst) {
        std::printf("milliseconds until the last of %d requests posted at once is answered\n",
                    kBurst);
    } else {
        std::printf("milliseconds per batch of %d round trips\n", kBatch);
    }
    const orvane::bench::Side bareSide{"web channel echo", [&] {
                                           bare.runJavaScript(start);
                                           return waitForBatch(echo.lastBatchMs);
                                       }};
    const orvane::bench::Side bridgeSide{"bridge", [&] {
                                             bridgePage->runJavaScript(start);
                                             return waitForBatch(bridgeBatchMs);
                                         }};
    return orvane::bench::compareInterleaved(bareSide, bridgeSide, kWarmups, kRounds);
}

#include "BridgeRoundTripBench.moc"
