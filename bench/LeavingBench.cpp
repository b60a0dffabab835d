// Windows that leave with full queues, next to a library and a browser window that stay and keep
// asking. The pages that stay ask "application.getName" twenty times at once, as a library page
// asks for what it shows, each request with a callback of its own, and again once all twenty
// have been answered (a page without a view has its timers slowed to once a second, so it asks
// as it is answered, not by a timer). Then WINDOWS browser windows (8 unless given as the first
// argument) each post 65,536 "application.getName" at once and go to the same page again, ROUNDS
// times (1 unless given as the second), and at the last to another page of their origin, whose
// first request is timed too. The run ends once every window's last page has been answered and
// nothing waits in the application any more. Prints, for the library and for the window that
// stays, the longest wait for an answer while the others left and how many requests were never
// answered (asked a second or more before the end and still waiting five seconds after it: a
// round that lost one asks no more), the slowest last page's first answer, and the time until
// nothing waited. Run it under bench/peakmem.py for the memory of the whole program.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QWebEnginePage>

#include "HeadlessWebEngine.h"
#include "bridge/ScriptMessageTransport.h"
#include "webbridge/BridgePage.h"
#include "webbridge/BrowserViewModel.h"
#include "webbridge/Native.h"
#include "webbridge/PageServer.h"
#include "webbridge/WebEngineSetup.h"

namespace {

constexpr int kRequests = 1 << 16;

// Asks twenty at a time, again once all are answered; `longest` is the longest wait for an answer
// since it was last reset, `asked` holds when each request still unanswered was asked.
const char* kStays = R"JS(<!doctype html><script>
var longest = 0, asked = {}, next = 0, answers = 0;
function post(body) { window.webkit.messageHandlers.external.postMessage(body); }
function ask() {
  var id = next++;
  asked[id] = performance.now();
  window['answered' + id] = function () {
    ++answers;
    longest = Math.max(longest, performance.now() - asked[id]);
    delete asked[id];
    delete window['answered' + id];
    if (Object.keys(asked).length === 0) { round(); }
  };
  post({method: 'application.getName', callback: 'answered' + id});
}
function round() { for (var i = 0; i < 20; ++i) { ask(); } }
round();
</script>)JS";

// Once heard (its first request answered), a window whose address gives it rounds to go posts
// its requests and goes on: to the same page with a round less, at the last to the next page. The
// bench starts the first round.
const char* kWindow = R"JS(<!doctype html><script>
function post(body) { window.webkit.messageHandlers.external.postMessage(body); }
function cb() {}
function leave(rounds) {
  for (var i = 0; i < 65536; ++i) { post({method: 'application.getName', callback: 'cb'}); }
  location.href = rounds > 1 ? '/window?rounds=' + (rounds - 1) : '/next';
}
function go() {
  var rounds = Number(new URLSearchParams(location.search).get('rounds'));
  if (rounds > 0) { leave(rounds); }
}
post({method: 'application.getName', callback: 'go'});
</script>)JS";

// The page a window goes to at the last: its first request, timed from its start.
const char* kNext = R"JS(<!doctype html><script>
var answeredAfter = -1;
window.webkit.messageHandlers.external.postMessage(
    {method: 'application.getName', callback: 'answered'});
function answered() { answeredAfter = performance.now(); }
</script>)JS";

QVariant evaluate(QWebEnginePage& page, const QString& script) {
    QVariant result;
    bool done = false;
    page.runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return result;
}

QWebEnginePage& engineOf(orvane::BrowserViewModel& model) {
    return *static_cast<orvane::BridgePage&>(model.page()).enginePage();
}

void runFor(std::chrono::milliseconds span) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < span.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    orvane::bench::useHeadlessWebEngine(false);
    const int windows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    orvane::prepareWebEngine();
    QApplication application(argc, argv);

    orvane::test::PageServer server;
    server.page("/library", kStays);
    server.page("/window", kWindow);
    server.page("/next", kNext);
    orvane::Native native;
    native.trustedOrigins().setServiceAddress(server.url("/v7"));

    orvane::BrowserViewModel library(native, "libraries");
    library.load(server.url("/library"));
    orvane::BrowserViewModel staying(native, "window-staying");
    staying.load(server.url("/library"));
    std::vector<std::unique_ptr<orvane::BrowserViewModel>> models;
    for (int i = 0; i < windows; ++i) {
        models.push_back(
            std::make_unique<orvane::BrowserViewModel>(native, "window-" + std::to_string(i)));
        models.back()->load(server.url("/window"));
    }
    const auto loaded = [&](orvane::BrowserViewModel& model, const char* path) {
        return model.url() == server.url(path) &&
               evaluate(engineOf(model), "document.readyState").toString() == "complete";
    };
    while (!loaded(library, "/library") || !loaded(staying, "/library") ||
           !std::all_of(models.begin(), models.end(),
                        [&](const auto& model) { return loaded(*model, "/window"); })) {
        runFor(std::chrono::milliseconds(100));
    }
    // The pages that stay have been answered a while before the windows leave.
    for (auto* stays : {&library, &staying}) {
        while (evaluate(engineOf(*stays), "answers").toInt() < 20) {
            runFor(std::chrono::milliseconds(100));
        }
    }
    for (auto* stays : {&library, &staying}) {
        evaluate(engineOf(*stays), "longest = 0; 1");
    }

    QElapsedTimer timer;
    timer.start();
    for (auto& model : models) {
        engineOf(*model).runJavaScript(QStringLiteral("leave(%1)").arg(rounds));
    }
    // Until every last page has its first answer and nothing waits, at most ten minutes.
    double slowestNext = 0;
    bool done = false;
    while (!done && timer.elapsed() < 600000) {
        runFor(std::chrono::milliseconds(200));
        done = orvane::scriptmessage::Receiver::allWaitingUnits() == 0;
        slowestNext = 0;
        for (auto& model : models) {
            if (!done) {
                break;
            }
            if (model->url() != server.url("/next")) {
                done = false;
                break;
            }
            const double after = evaluate(engineOf(*model), "answeredAfter").toDouble();
            done = after >= 0;
            slowestNext = std::max(slowestNext, after);
        }
    }
    const double drained = double(timer.elapsed());
    // The requests asked a second or more before the end, and still unanswered five seconds on.
    const QString overdue = QStringLiteral(
        "JSON.stringify(Object.keys(asked).filter(function (id) {"
        "  return asked[id] < performance.now() - 1000; }))");
    const QString lostOverdue = evaluate(engineOf(library), overdue).toString();
    const QString stayingOverdue = evaluate(engineOf(staying), overdue).toString();
    runFor(std::chrono::milliseconds(5000));
    std::printf("%d windows leaving %d times with %d requests each%s\n", windows, rounds, kRequests,
                done ? "" : " (not done after 600 s)");
    for (const auto& [model, name, ids] :
         {std::tuple(&library, "library", lostOverdue),
          std::tuple(&staying, "window that stays", stayingOverdue)}) {
        const QString lost = QStringLiteral(
                                 "JSON.parse('%1').filter(function (id) {"
                                 "  return id in asked; }).length")
                                 .arg(ids);
        std::printf("%s: longest wait %.0f ms, %d of %d requests never answered\n", name,
                    evaluate(engineOf(*model), "longest").toDouble(),
                    evaluate(engineOf(*model), lost).toInt(),
                    evaluate(engineOf(*model), "next").toInt());
    }
    std::printf("slowest next page's first answer %.0f ms after its start\n", slowestNext);
    std::printf("nothing waits after %.0f ms\n", drained);
    return done ? 0 : 1;
}
