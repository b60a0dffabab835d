// Browser windows that work, shown as the program shows them, next to a library and a browser
// window that stay and keep asking. The program's own shell runs here (its application delegate,
// main window and browser windows) against the stand-in content service; the windows come up
// where the program puts them, over the library.
//
//   orvane_leaving_bench [--desktop[=:N]] [--work=idle|names|units] [--seconds=S]
//                        [--leave-after=MS] [WINDOWS [ROUNDS]]
//
// --desktop shows the windows on an X server with a window manager: one of the bench's own (Xvfb
// with openbox), or the display named. Without it they are shown on Qt's offscreen platform. On a
// desktop the web engine runs as the program runs it (its flags as QTWEBENGINE_CHROMIUM_FLAGS
// gives them, none by default); offscreen without a GPU, as the tests run it.
//
// The pages that stay ask "application.getName" twenty times at once, as a library page asks for
// what it shows, each request with a callback of its own, and again once all twenty have been
// answered (so that a request never answered stops them). WINDOWS browser windows (8 unless
// given, at most 32, the most the program keeps; the window that stays is one more, and left out
// at 32) open one after another in one turn, each with a page that asks once to be heard. Once
// all are open and heard they work ROUNDS times (1 unless given), as --work says (names unless
// given):
//   idle   nothing, for S seconds (30 unless given);
//   names  each posts 65,536 "application.getName" at once and goes to the same page again
//          (the flood of a page that leaves with a full queue);
//   units  each posts 65,536 one-unit requests (`postMessage(0)`, which get no answer) while it
//          is shown and goes to the same page again MS milliseconds later (400 unless given).
// At the last round a working window goes to another page of its origin, whose first request is
// timed. The work ends once every window's last page has been answered and nothing waits in the
// application any more, or after ten minutes.
//
// Prints, for the library and for the window that stays, the longest wait for an answer while
// the windows opened and while they worked, and how many requests were never answered (asked a
// second or more before the end and still waiting five seconds after it: a round that lost one
// asks no more); the most that waited in the application (sampled every 200 ms, in UTF-16
// units: a one-unit request is one unit, a "getName" request 50), the slowest last page's first
// answer, and the time until nothing waited. Run it under bench/peakmem.py for the memory of the
// whole program.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>

#include "app/AppDelegate.h"
#include "app/HomeViewModel.h"
#include "app/UrlRouting.h"
#include "bridge/ScriptMessageTransport.h"
#include "client/Client.h"
#include "platform/Services.h"
#include "platform/SettingsStore.h"
#include "support/PrivateHome.h"
#include "support/VirtualDesktop.h"
#include "support/standin/StandIn.h"
#include "webbridge/BridgePage.h"
#include "webbridge/BrowserViewModel.h"
#include "webbridge/Native.h"
#include "webbridge/WebEngineSetup.h"

namespace {

constexpr int kRequests = 1 << 16;
// The units of one "application.getName" request of a working window as the application holds
// it (the transport's text of {method: 'application.getName', callback: 'cb'}).
constexpr int kNameUnits = 50;

// Asks twenty at a time, again once all are answered; `longest` is the longest wait for an answer
// since it was last reset, `asked` holds when each request still unanswered was asked.
const char* kStays = R"JS(<!doctype html><title>stays</title><script>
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

// A working window's page: heard once its first request has been answered. The bench starts the
// first round; a page whose address gives it rounds to go works as it is heard. `names` posts
// its flood and goes on at once, `units` posts its flood and goes on `after` ms later: to the same
// page with a round less, at the last to the next page.
const char* kWindow = R"JS(<!doctype html><title>window</title><body>A window of the service.
<script>
function post(body) { window.webkit.messageHandlers.external.postMessage(body); }
function cb() {}
var heard = false;
var query = new URLSearchParams(location.search);
function goOn(work, rounds, after) {
  location.href = rounds > 1 ? '/window?work=' + work + '&rounds=' + (rounds - 1) +
      '&after=' + after : '/next';
}
function work(kind, rounds, after) {
  var i;
  if (kind === 'names') {
    for (i = 0; i < 65536; ++i) { post({method: 'application.getName', callback: 'cb'}); }
    goOn(kind, rounds, after);
  } else if (kind === 'units') {
    for (i = 0; i < 65536; ++i) { post(0); }
    setTimeout(function () { goOn(kind, rounds, after); }, after);
  }
}
function go() {
  heard = true;
  var rounds = Number(query.get('rounds'));
  if (rounds > 0) { work(query.get('work'), rounds, Number(query.get('after'))); }
}
post({method: 'application.getName', callback: 'go'});
</script>)JS";

// The page a window goes to at the last: its first request, timed from its start.
const char* kNext = R"JS(<!doctype html><title>next</title><script>
var answeredAfter = -1;
window.webkit.messageHandlers.external.postMessage(
    {method: 'application.getName', callback: 'answered'});
function answered() { answeredAfter = performance.now(); }
</script>)JS";

struct Options {
    std::optional<std::string> desktop;  // empty: one of the bench's own
    std::string work = "names";
    int windows = 8;
    int rounds = 1;
    int seconds = 30;
    int leaveAfter = 400;
};

std::optional<Options> readOptions(int argc, char* argv[]) {
    Options options;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto value = [&](const char* name) -> std::optional<std::string> {
            const std::string prefix = std::string(name) + "=";
            if (argument.rfind(prefix, 0) == 0) {
                return argument.substr(prefix.size());
            }
            return std::nullopt;
        };
        if (argument == "--desktop") {
            options.desktop = std::string();
        } else if (auto display = value("--desktop")) {
            options.desktop = *display;
        } else if (auto work = value("--work")) {
            options.work = *work;
        } else if (auto seconds = value("--seconds")) {
            options.seconds = std::max(1, std::atoi(seconds->c_str()));
        } else if (auto after = value("--leave-after")) {
            options.leaveAfter = std::max(0, std::atoi(after->c_str()));
        } else if (argument.rfind("--", 0) == 0) {
            return std::nullopt;
        } else {
            positional.push_back(argument);
        }
    }
    if (positional.size() > 2 ||
        (options.work != "idle" && options.work != "names" && options.work != "units")) {
        return std::nullopt;
    }
    const int most = int(orvane::Native::kMaxWebBrowsers);
    options.windows =
        positional.size() > 0 ? std::clamp(std::atoi(positional[0].c_str()), 1, most) : 8;
    options.rounds = positional.size() > 1 ? std::max(1, std::atoi(positional[1].c_str())) : 1;
    return options;
}

QWebEnginePage& engineOf(orvane::BrowserViewModel& model) {
    return *static_cast<orvane::BridgePage&>(model.page()).enginePage();
}

// Runs the event loop as the program's own runs, for the span.
void runFor(std::chrono::milliseconds span) {
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

QVariant evaluate(QWebEnginePage& page, const QString& script) {
    QVariant result;
    bool done = false;
    QEventLoop loop;
    page.runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
        loop.quit();
    });
    if (!done) {
        loop.exec();
    }
    return result;
}

// The most that waited in the application, sampled as the loop runs.
class WaitingSampler {
public:
    WaitingSampler() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_most = std::max(m_most, orvane::scriptmessage::Receiver::allWaitingUnits());
        });
        m_timer.start(200);
    }
    std::size_t most() const { return m_most; }

private:
    QTimer m_timer;
    std::size_t m_most = 0;
};

}  // namespace

int main(int argc, char* argv[]) {
    const auto read = readOptions(argc, argv);
    if (!read) {
        std::fprintf(stderr,
                     "usage: %s [--desktop[=:N]] [--work=idle|names|units] [--seconds=S] "
                     "[--leave-after=MS] [WINDOWS [ROUNDS]]\n",
                     argv[0]);
        return 2;
    }
    const Options options = *read;
    orvane::test::PrivateHome home;
    if (!home.isValid()) {
        return 2;
    }
    ::setenv("XDG_RUNTIME_DIR", home.path().c_str(), 1);
    if (::getuid() == 0) {
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    }
    // Made before the application and gone after it, which talks to its X server to the end.
    std::unique_ptr<orvane::test::VirtualDesktop> desktop;
    if (options.desktop) {
        std::string display = *options.desktop;
        if (display.empty()) {
            std::string whyNot;
            desktop = orvane::test::VirtualDesktop::start(whyNot);
            if (!desktop) {
                std::fprintf(stderr, "no desktop: %s\n", whyNot.c_str());
                return 2;
            }
            display = desktop->display();
        }
        ::setenv("DISPLAY", display.c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (!std::getenv("QTWEBENGINE_CHROMIUM_FLAGS")) {
            ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 1);
        }
    }
    orvane::prepareWebEngine();
    QApplication application(argc, argv);
    // Only keeps a run that stands still from holding a series of runs up.
    QTimer::singleShot(std::chrono::minutes(30), [] {
        std::fprintf(stderr, "gave up after 30 minutes\n");
        std::_Exit(1);
    });

    auto settings = orvane::platform::SettingsStore::inMemory();
    orvane::platform::ScopedServices services({.settings = &settings});
    orvane::test::StandIn standIn;
    if (!standIn.isRunning()) {
        return 2;
    }
    const auto html = [](const char* content) {
        return orvane::test::FileReply{.content = content,
                                       .contentType = "text/html; charset=utf-8"};
    };
    standIn.serveFile("/stays", html(kStays));
    standIn.serveFile("/window", html(kWindow));
    standIn.serveFile("/next", html(kNext));
    const auto at = [&](const char* path) {
        return QUrl(QString::fromStdString(standIn.origin() + path));
    };
    ::setenv("ORVANE_SERVICE_URL", standIn.origin().c_str(), 1);
    orvane::Client::Session::Options sessionOptions;
    sessionOptions.baseUrl = standIn.apiBase();
    sessionOptions.withCache = false;
    orvane::Client::Session session(sessionOptions);
    orvane::Client client(session);
    orvane::Native native;
    orvane::AppDelegate::Options delegateOptions;
    delegateOptions.native = &native;
    delegateOptions.client = &client;
    delegateOptions.setUpLogging = false;
    orvane::AppDelegate delegate(std::move(delegateOptions));
    delegate.setExitHandler([](int) {});

    const auto loaded = [&](orvane::BrowserViewModel& model, const QUrl& url) {
        while (model.url() != url || model.isLoading()) {
            runFor(std::chrono::milliseconds(100));
        }
    };
    delegate.applicationDidFinishLaunching();
    auto& library = *delegate.rootViewModel().browserManager();
    loaded(library, at("/library"));
    delegate.loadInLibrary(at("/stays"));
    loaded(library, at("/stays"));
    std::vector<orvane::BrowserViewModel*> stayers{&library};
    const bool withStaying = options.windows < int(orvane::Native::kMaxWebBrowsers);
    if (withStaying) {
        orvane::navigate(at("/stays").toString().toStdString(), "window-staying");
        stayers.push_back(native.webBrowser("window-staying"));
        loaded(*stayers.back(), at("/stays"));
    }
    // The pages that stay have been answered a while before the windows open.
    for (auto* stays : stayers) {
        while (evaluate(engineOf(*stays), "answers").toInt() < 20) {
            runFor(std::chrono::milliseconds(100));
        }
    }
    const auto longestSinceLast = [&] {
        std::vector<double> longest;
        for (auto* stays : stayers) {
            longest.push_back(
                evaluate(engineOf(*stays), "var l = longest; longest = 0; l").toDouble());
        }
        return longest;
    };
    longestSinceLast();

    WaitingSampler sampler;
    QElapsedTimer opening;
    opening.start();
    std::vector<orvane::BrowserViewModel*> windows;
    for (int i = 0; i < options.windows; ++i) {
        const std::string id = "window-" + std::to_string(i);
        orvane::navigate(at("/window").toString().toStdString(), id);
        windows.push_back(native.webBrowser(id));
    }
    for (auto* window : windows) {
        loaded(*window, at("/window"));
        while (!evaluate(engineOf(*window), "heard").toBool()) {
            runFor(std::chrono::milliseconds(100));
        }
    }
    const double opened = double(opening.elapsed());
    const auto whileOpening = longestSinceLast();

    QElapsedTimer timer;
    timer.start();
    bool done = false;
    double slowestNext = 0;
    if (options.work == "idle") {
        runFor(std::chrono::seconds(options.seconds));
        done = true;
    } else {
        for (auto* window : windows) {
            engineOf(*window).runJavaScript(QStringLiteral("work('%1', %2, %3)")
                                                .arg(QString::fromStdString(options.work))
                                                .arg(options.rounds)
                                                .arg(options.leaveAfter));
        }
        // Until every last page has its first answer and nothing waits, at most ten minutes.
        while (!done && timer.elapsed() < 600000) {
            runFor(std::chrono::milliseconds(200));
            done = orvane::scriptmessage::Receiver::allWaitingUnits() == 0;
            slowestNext = 0;
            for (auto* window : windows) {
                if (!done) {
                    break;
                }
                if (window->url() != at("/next")) {
                    done = false;
                    break;
                }
                const double after = evaluate(engineOf(*window), "answeredAfter").toDouble();
                done = after >= 0;
                slowestNext = std::max(slowestNext, after);
            }
        }
    }
    const double worked = double(timer.elapsed());
    const auto whileWorking = longestSinceLast();
    // The requests asked a second or more before the end, and still unanswered five seconds on.
    const QString overdue = QStringLiteral(
        "JSON.stringify(Object.keys(asked).filter(function (id) {"
        "  return asked[id] < performance.now() - 1000; }))");
    std::vector<QString> overdueIds;
    for (auto* stays : stayers) {
        overdueIds.push_back(evaluate(engineOf(*stays), overdue).toString());
    }
    runFor(std::chrono::milliseconds(5000));

    std::printf("%d windows %s, %s%s\n", options.windows,
                options.desktop ? "on a desktop" : "offscreen",
                options.work == "idle"
                    ? ("idle for " + std::to_string(options.seconds) + " s").c_str()
                    : ("working (" + options.work + ") " + std::to_string(options.rounds) +
                       " times with " + std::to_string(kRequests) + " requests each")
                          .c_str(),
                done ? "" : " (not done after 600 s)");
    std::printf("windows open and heard after %.0f ms\n", opened);
    const char* names[] = {"library", "window that stays"};
    for (std::size_t i = 0; i < stayers.size(); ++i) {
        const QString lost = QStringLiteral(
                                 "JSON.parse('%1').filter(function (id) {"
                                 "  return id in asked; }).length")
                                 .arg(overdueIds[i]);
        std::printf(
            "%s: longest wait %.0f ms while the windows opened, %.0f ms while they %s; %d of %d "
            "requests never answered\n",
            names[i], whileOpening[i], whileWorking[i],
            options.work == "idle" ? "stood idle" : "worked",
            evaluate(engineOf(*stayers[i]), lost).toInt(),
            evaluate(engineOf(*stayers[i]), "next").toInt());
    }
    if (!withStaying) {
        std::printf("window that stays: none (the windows are the most the program keeps)\n");
    }
    const std::size_t most = sampler.most();
    std::printf("most waiting in the application: %zu units", most);
    if (options.work == "names") {
        std::printf(" (about %zu requests)", most / kNameUnits);
    } else if (options.work == "units") {
        std::printf(" (about %zu requests)", most);
    }
    std::printf("\n");
    if (options.work != "idle") {
        std::printf("slowest next page's first answer %.0f ms after its start\n", slowestNext);
        std::printf("nothing waits after %.0f ms\n", worked);
    }
    return done ? 0 : 1;
}
