// Windows that leave with full queues, next to a library and a browser window that stay and keep
// asking. The pages that stay ask "application.getName" again as soon as each answer comes, and
// keep the longest wait for an answer; then WINDOWS browser windows (8 unless given as the
// argument) each post 65,536 "application.getName" at once and go to another page of their
// origin, whose first request is timed too. The run ends once every window's next page has been
// answered and nothing waits in the application any more. Prints the longest wait of the library
// and of the window that stays while the others left, the slowest next page's first answer, and
// the time until nothing waited; run it under bench/peakmem.py for the memory of the whole
// program.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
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

// Asks, waits for the answer, asks again; `longest` is the longest wait since it was last reset.
const char* kLibrary = R"JS(<!doctype html><script>
var longest = 0, asked = 0, answers = 0;
function post(body) { window.webkit.messageHandlers.external.postMessage(body); }
function ask() { asked = performance.now(); post({method: 'application.getName', callback: 'answered'}); }
function answered() { ++answers; longest = Math.max(longest, performance.now() - asked); ask(); }
function waiting() { return Math.max(longest, performance.now() - asked); }
ask();
</script>)JS";

const char* kWindow = R"JS(<!doctype html><script>
function post(body) { window.webkit.messageHandlers.external.postMessage(body); }
function cb() {}
function leave(next) {
  for (var i = 0; i < )JS";

const char* kWindowEnd = R"JS(; ++i) { post({method: 'application.getName', callback: 'cb'}); }
  location.href = next;
}
</script>)JS";

// The page a window goes to: its first request, timed from its start.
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
    orvane::prepareWebEngine();
    QApplication application(argc, argv);

    orvane::test::PageServer server;
    server.page("/library", kLibrary);
    server.page("/window", kWindow + std::to_string(kRequests) + kWindowEnd);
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
    const QString next = server.url("/next").toString();
    for (auto& model : models) {
        engineOf(*model).runJavaScript("leave('" + next + "')");
    }
    // Until every next page has its first answer and nothing waits, at most ten minutes.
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
    const double longest = evaluate(engineOf(library), "waiting()").toDouble();
    const double longestStaying = evaluate(engineOf(staying), "waiting()").toDouble();
    std::printf("%d windows leaving with %d requests each%s\n", windows, kRequests,
                done ? "" : " (not done after 600 s)");
    std::printf("library longest wait %.0f ms\n", longest);
    std::printf("window that stays longest wait %.0f ms\n", longestStaying);
    std::printf("slowest next page's first answer %.0f ms after its start\n", slowestNext);
    std::printf("nothing waits after %.0f ms\n", drained);
    return done ? 0 : 1;
}
