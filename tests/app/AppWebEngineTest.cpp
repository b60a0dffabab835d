#include <map>
#include <memory>
#include <optional>

#include <gtest/gtest.h>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include "app/HomeViewModel.h"
#include "app/ScrollWindow.h"
#include "app/ShellFixture.h"
#include "app/UrlRouting.h"
#include "app/WebBrowserView.h"
#include "bridge/BridgeTestSupport.h"
#include "bridge/LogCapture.h"
#include "bridge/NativeBase.h"
#include "bridge/ScriptMessageTransport.h"
#include "client/ContentFetcher.h"
#include "host/ApplicationKind.h"
#include "platform/ScriptText.h"
#include "platform/StandardPaths.h"
#include "webbridge/BridgePage.h"
#include "webbridge/BrowserViewModel.h"
#include "webbridge/DragWebView.h"
#include "webbridge/EnginePages.h"

namespace orvane {
namespace {

QWebEnginePage* enginePage(BrowserViewModel& model) {
    return static_cast<BridgePage&>(model.page()).enginePage();
}

QVariant evaluate(QWebEnginePage* page, const QString& script) {
    QVariant result;
    bool done = false;
    page->runJavaScript(script, QWebEngineScript::MainWorld, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    EXPECT_TRUE(test::waitFor([&] { return done; })) << script.toStdString();
    return result;
}

// The shell over real web engine pages.
class ShellWithPages : public test::ShellFixture {
protected:
    bool waitForPage(BrowserViewModel& model, const QUrl& url) {
        return test::waitFor([&] { return model.url() == url && !model.isLoading(); });
    }

    QUrl libraryUrl() const { return at("/library"); }
    // The stand-in service's address of the path.
    QUrl at(const std::string& path) const {
        return QUrl(QString::fromStdString(standIn.origin() + path));
    }
};

TEST_F(ShellWithPages, StartUp_ShowsTheLibraryPageWhoseBridgeCallsAreAnswered) {
    auto& app = makeDelegateWithPages();
    app.applicationDidFinishLaunching();
    auto& library = *app.rootViewModel().browserManager();
    ASSERT_TRUE(waitForPage(library, libraryUrl()));
    EXPECT_FALSE(app.rootViewModel().isInitialing());

    QString answers;
    ASSERT_TRUE(test::waitFor([&] {
        answers = evaluate(enginePage(library), "document.getElementById('answer').textContent")
                      .toString();
        return answers.count('\n') >= 2;
    })) << answers.toStdString();
    EXPECT_TRUE(answers.contains("application.getName \u2192 {\"HostName\":"))
        << answers.toStdString();
    EXPECT_TRUE(answers.contains("application.getScreenRect \u2192 {")) << answers.toStdString();
    EXPECT_TRUE(answers.contains("client.getSession \u2192 ")) << answers.toStdString();
    EXPECT_EQ(answers.count("(code 200)"), 3) << answers.toStdString();
    EXPECT_TRUE(exits.empty());
}

// Counts, for every window of the application, how often it was shown and how often its native
// window changed (made, destroyed, made again).
class WindowEvents : public QObject {
public:
    WindowEvents() { qApp->installEventFilter(this); }
    ~WindowEvents() override { qApp->removeEventFilter(this); }
    std::map<QObject*, int> shows;
    std::map<QObject*, int> winIdChanges;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only these two are looked at: other events reach objects still being made or torn
        // down, which are no widgets yet or any more.
        if (event->type() != QEvent::Show && event->type() != QEvent::WinIdChange) {
            return false;
        }
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow()) {
            shows[watched] += event->type() == QEvent::Show;
            winIdChanges[watched] += event->type() == QEvent::WinIdChange;
        }
        return false;
    }
};

TEST_F(ShellWithPages, StartUp_TheMainWindowIsMadeOnceAndKeptThroughTheFirstLoad) {
    auto& app = makeDelegateWithPages();
    WindowEvents events;
    app.applicationDidFinishLaunching();
    ScrollWindow* main = app.mainWindow();
    ASSERT_NE(main, nullptr);
    const WId shownAs = main->winId();
    auto& library = *app.rootViewModel().browserManager();
    ASSERT_TRUE(waitForPage(library, libraryUrl()));
    ASSERT_FALSE(app.rootViewModel().isInitialing());
    // The page's drawing widget is in the window by now; the window is still the one first shown.
    EXPECT_EQ(main->winId(), shownAs);
    EXPECT_EQ(events.shows[main], 1);
    EXPECT_LE(events.winIdChanges[main], 1) << "made once, not destroyed and made again";
}

TEST_F(ShellWithPages, TheLibraryPageTakesTheKeyboardWhenClicked) {
    auto& app = makeDelegateWithPages();
    app.applicationDidFinishLaunching();
    auto& library = *app.rootViewModel().browserManager();
    ASSERT_TRUE(waitForPage(library, libraryUrl()));
    QWidget& window = *app.mainWindow();
    window.show();
    QApplication::setActiveWindow(&window);
    DragWebView* view = library.webView();
    ASSERT_TRUE(test::waitFor([&] { return view->focusProxy() != nullptr; }));
    // Below the title bar, on the page itself.
    QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, QPoint(100, 200));
    ASSERT_TRUE(test::waitFor([&] {
        QWidget* focused = QApplication::focusWidget();
        return focused && (focused == view || view->isAncestorOf(focused));
    }));
}

TEST_F(ShellWithPages, ClosingABrowserWindow_BlanksItsPageAndClearsItsSessionStorage) {
    auto& app = makeDelegateWithPages();
    const QUrl page = libraryUrl();
    navigate(page.toString().toStdString(), "user");
    auto* window = app.window("user");
    ASSERT_NE(window, nullptr);
    auto* model = native.webBrowser("user");
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(waitForPage(*model, page));
    evaluate(enginePage(*model), "sessionStorage.setItem('k', 'v')");
    ASSERT_EQ(evaluate(enginePage(*model), "sessionStorage.getItem('k')").toString(), "v");

    window->close();
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(waitForPage(*model, QUrl("about:blank")));

    // The same window and page come back; the closed page's storage is gone.
    navigate(page.toString().toStdString(), "user");
    EXPECT_EQ(app.window("user"), window);
    EXPECT_EQ(native.webBrowser("user"), model);
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(waitForPage(*model, page));
    EXPECT_TRUE(evaluate(enginePage(*model), "sessionStorage.getItem('k')").isNull());
}

// A page that asks to be reloaded, or to have its own window show another page of its origin, is
// answered once, in its own document, before that goes; the document that follows receives
// nothing. The answer is kept in the window's session storage, which the next document shares.
TEST_F(ShellWithPages, APageReloadingOrReplacingItselfIsAnsweredBeforeItGoes) {
    const std::string head = R"(<!doctype html><html><head><meta charset="utf-8"><script>
window.me = String(Math.random());
window.answers = [];
function cb(answer) {
  answers.push(JSON.stringify(answer));
  var kept = JSON.parse(sessionStorage.getItem('kept') || '[]');
  kept.push({me: window.me, answer: JSON.stringify(answer)});
  sessionStorage.setItem('kept', JSON.stringify(kept));
}
function ask(method, params) {
  window.webkit.messageHandlers.external.postMessage(
      {method: method, callback: 'cb', params: JSON.stringify(params)});
}
</script></head><body></body></html>)";
    for (const char* path : {"/pages/first.html", "/pages/second.html"}) {
        standIn.serveFile(
            path, test::FileReply{.content = head, .contentType = "text/html; charset=utf-8"});
    }
    auto& app = makeDelegateWithPages();
    app.applicationDidFinishLaunching();
    auto& library = *app.rootViewModel().browserManager();
    ASSERT_TRUE(waitForPage(library, libraryUrl()));
    navigate(at("/pages/first.html").toString().toStdString(), "user");
    auto* user = native.webBrowser("user");
    ASSERT_NE(user, nullptr);

    struct Case {
        const char* name;
        BrowserViewModel* page;
        std::string ask;
        const char* next;
    };
    const std::vector<Case> cases{
        {"the library opens another page of its origin in its own window", &library,
         "ask('browser.open', {id: 'libraries', url: '" +
             at("/pages/second.html").toString().toStdString() + "'})",
         "/pages/second.html"},
        {"the library reloads its window", &library, "ask('browser.reload', {id: 'libraries'})",
         "/pages/first.html"},
        {"a browser window reloads itself", user, "ask('browser.reload', {id: 'user'})",
         "/pages/first.html"},
    };
    const std::string ok = R"({"body":"","code":200,"message":"ok","traces":"","time":T})";
    const std::string probe =
        R"({"body":"The method x.probe does not exist","code":200,"message":"ok","traces":"","time":T})";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BrowserViewModel& model = *c.page;
        QWebEnginePage* page = enginePage(model);
        if (&model == &library) {
            app.loadInLibrary(at("/pages/first.html"));
        }
        ASSERT_TRUE(waitForPage(model, at("/pages/first.html")));
        evaluate(page, "sessionStorage.clear(); 1");
        const QString asking = evaluate(page, "window.me").toString();
        evaluate(page, QString::fromStdString(c.ask + "; 1"));
        ASSERT_TRUE(test::waitFor([&] {
            return evaluate(page, "window.me").toString() != asking && !model.isLoading();
        }));
        ASSERT_EQ(model.url(), at(c.next));
        // The following document asks too: its answer comes alone.
        evaluate(page, "ask('x.probe', {}); 1");
        ASSERT_TRUE(test::waitFor([&] { return evaluate(page, "answers.length").toInt() >= 1; }));
        test::drainAll();
        bool inRange = false;
        EXPECT_EQ(test::withoutTimes(evaluate(page, "answers").toStringList(), 0,
                                     test::nowSeconds(), &inRange),
                  std::vector<std::string>{probe});
        // The asking document kept exactly one answer, before the next one's.
        const QVariantList kept =
            evaluate(page, "JSON.parse(sessionStorage.getItem('kept') || '[]')").toList();
        EXPECT_EQ(kept.size(), 2);
        if (kept.size() != 2) {
            continue;
        }
        EXPECT_EQ(kept[0].toMap().value("me").toString(), asking);
        EXPECT_EQ(test::withoutTimes(QStringList{kept[0].toMap().value("answer").toString()}, 0,
                                     test::nowSeconds(), &inRange),
                  std::vector<std::string>{ok});
        EXPECT_NE(kept[1].toMap().value("me").toString(), asking);
    }
}

// The downloads the library asks for as it is left all reach the service, however it is left (by
// its own address, by the application's load, by a reload): three asked in its pagehide handler
// and one in its unload handler.
TEST_F(ShellWithPages, TheDownloadsALibraryPageAsksForAsItIsLeftAllReachTheService) {
    const std::string page = R"(<!doctype html><html><head><meta charset="utf-8"><script>
window.answers = [];
function cb(answer) { answers.push(JSON.stringify(answer)); }
function post(body) { window.webkit.messageHandlers.external.postMessage(body); }
function download(name) {
  post({method: 'client.download', params: JSON.stringify({url: ')" +
                             standIn.origin() + R"(/files/' + name + '.pptx'})});
}
addEventListener('pagehide', function () { download('a'); download('b'); download('c'); });
addEventListener('unload', function () { download('d'); });
post({method: 'x.probe', callback: 'cb'});
</script></head><body></body></html>)";
    standIn.serveFile("/pages/leaving.html",
                      test::FileReply{.content = page, .contentType = "text/html; charset=utf-8"});
    standIn.serveFile("/pages/second.html",
                      test::FileReply{.content = "<!doctype html><title>second</title>",
                                      .contentType = "text/html; charset=utf-8"});
    for (const char* name : {"a", "b", "c", "d"}) {
        standIn.serveFile(std::string("/files/") + name + ".pptx",
                          test::FileReply{.content = test::letters(1000)});
    }
    auto& app = makeDelegateWithPages();
    app.applicationDidFinishLaunching();
    auto& library = *app.rootViewModel().browserManager();
    ASSERT_TRUE(waitForPage(library, libraryUrl()));
    struct Way {
        const char* name;
        std::function<void()> leave;
        const char* next;
    };
    const std::vector<Way> ways{
        {"by its own address",
         [&] {
             evaluate(enginePage(library),
                      "location.href = '" + at("/pages/second.html").toString() + "'; 1");
         },
         "/pages/second.html"},
        {"by the application's load", [&] { app.loadInLibrary(at("/pages/second.html")); },
         "/pages/second.html"},
        {"by a reload", [&] { library.reload(); }, "/pages/leaving.html"},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        app.loadInLibrary(at("/pages/leaving.html"));
        ASSERT_TRUE(waitForPage(library, at("/pages/leaving.html")));
        ASSERT_TRUE(test::waitFor(
            [&] { return evaluate(enginePage(library), "answers.length").toInt() == 1; }));
        standIn.clearRequests();
        way.leave();
        EXPECT_TRUE(test::waitFor([&] {
            for (const char* name : {"a", "b", "c", "d"}) {
                if (standIn.requestsTo(std::string("/files/") + name + ".pptx").empty()) {
                    return false;
                }
            }
            return true;
        }));
        ASSERT_TRUE(waitForPage(library, at(way.next)));
        EXPECT_TRUE(ContentFetcher::shared().waitForIdle(std::chrono::seconds(15)));
    }
}

// A page of the service that asks for things in order: `ask(what, count, resets)` posts `count`
// requests of the test's own method `application.record`, then `resets` times
// `client.resetSession`, which reaches the service. What it asks as it is left is set by the
// test.
std::string askingPage(const std::string& leaving) {
    return R"(<!doctype html><html><head><meta charset="utf-8"><script>
function post(body) { window.webkit.messageHandlers.external.postMessage(body); }
function ask(what, count, resets) {
  for (var i = 0; i < count; ++i) { post({method: 'application.record', params: what + ' ' + i}); }
  for (var j = 0; j < resets; ++j) { post({method: 'client.resetSession'}); }
}
)" + leaving +
           R"(
</script></head><body></body></html>)";
}

// What `ask(what, count, …)` records, in order.
std::vector<std::string> asked(const std::string& what, int count) {
    std::vector<std::string> result;
    for (int i = 0; i < count; ++i) {
        result.push_back(what + " " + std::to_string(i));
    }
    return result;
}

// The shell over real pages, with a method of the test's own that keeps what each request gives
// it, in the order the requests are carried out.
class ShellWithAskingPages : public ShellWithPages {
protected:
    ShellWithAskingPages() {
        native.setMethod(BridgeNamespace::application, "record", [this](const BridgeCall& call) {
            recorded.push_back(call.params.value_or(std::string()));
        });
    }

    // Opens the page in the browser window "user" and waits until a first request of it has been
    // carried out; what it recorded and asked of the service until then is forgotten. Null when
    // it is not heard.
    BrowserViewModel* openHeard(const QUrl& page) {
        navigate(page.toString().toStdString(), "user");
        auto* model = native.webBrowser("user");
        if (!model || !waitForPage(*model, page)) {
            return nullptr;
        }
        recorded.clear();
        evaluate(enginePage(*model), "ask('shown', 1, 0); 1");
        if (!test::waitFor([&] { return recorded.size() == 1; })) {
            return nullptr;
        }
        recorded.clear();
        standIn.clearRequests();
        return model;
    }

    std::size_t sessionsAsked() const { return standIn.requestsTo("/v7/session").size(); }
    // The log lines that call a page untrusted.
    static std::vector<std::string> untrustedLines(test::LogCapture& log) {
        std::vector<std::string> lines;
        for (const auto& line : log.messages()) {
            if (line.find("untrusted") != std::string::npos) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    std::vector<std::string> recorded;
};

// A browser window closed by the user is left like any page: every request its page posted up to
// its end is carried out, in order, those still in flight and those of its beforeunload, pagehide
// and unload handlers; the sessions asked anew all reach the service.
TEST_F(ShellWithAskingPages, ABrowserWindowClosedHasAllItsPageAskedCarriedOutInOrder) {
    standIn.serveFile("/pages/closing.html",
                      test::FileReply{.content = askingPage(R"(
addEventListener('beforeunload', function () { ask('beforeunload', 3, 0); });
addEventListener('pagehide', function () { ask('pagehide', 4, 4); });
addEventListener('unload', function () { ask('unload', 1, 1); });
)"),
                                      .contentType = "text/html; charset=utf-8"});
    auto& app = makeDelegateWithPages();
    struct Way {
        const char* name;
        int inFlight;
        std::function<void(ScrollWindow&)> close;
    };
    const auto ctrlW = [](ScrollWindow& window) {
        window.show();
        QApplication::setActiveWindow(&window);
        QTest::keyClick(&window, Qt::Key_W, Qt::ControlModifier);
    };
    const auto closeButton = [](ScrollWindow& window) { window.close(); };
    const std::vector<Way> ways{
        {"Ctrl+W", 0, ctrlW},
        {"Ctrl+W with 300 requests in flight", 300, ctrlW},
        {"the close button", 0, closeButton},
        {"the close button with 300 requests in flight", 300, closeButton},
    };
    const QUrl page = at("/pages/closing.html");
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        auto* model = openHeard(page);
        ASSERT_NE(model, nullptr);
        auto* window = app.window("user");
        ASSERT_NE(window, nullptr);
        test::LogCapture log;
        evaluate(enginePage(*model), QString("ask('flight', %1, 0); 1").arg(way.inFlight));
        way.close(*window);
        EXPECT_FALSE(window->isVisible());
        ASSERT_TRUE(waitForPage(*model, QUrl("about:blank")));
        std::vector<std::string> expected = asked("flight", way.inFlight);
        for (const auto& [what, count] : std::vector<std::pair<std::string, int>>{
                 {"beforeunload", 3}, {"pagehide", 4}, {"unload", 1}}) {
            const auto more = asked(what, count);
            expected.insert(expected.end(), more.begin(), more.end());
        }
        EXPECT_TRUE(test::waitFor([&] { return recorded.size() >= expected.size(); }));
        EXPECT_TRUE(test::waitFor([&] { return sessionsAsked() >= 5; }));
        test::drainAll();
        EXPECT_EQ(recorded, expected);
        EXPECT_EQ(sessionsAsked(), 5u);
        EXPECT_EQ(untrustedLines(log), std::vector<std::string>{});
    }
}

// A trusted page that leaves for a page of another origin (another host for the same server,
// another port) has every request it posted as it was left carried out, in order, judged as its
// own: none is called untrusted for the page it went to.
TEST_F(ShellWithAskingPages, APageLeftForAnotherOriginHasAllItAskedCarriedOutInOrder) {
    test::StandIn elsewhere;
    const auto html = [](const std::string& content) {
        return test::FileReply{.content = content, .contentType = "text/html; charset=utf-8"};
    };
    standIn.serveFile("/pages/leaving.html", html(askingPage(R"(
addEventListener('pagehide', function () { ask('pagehide', COUNT, 2); });
addEventListener('unload', function () { ask('unload', COUNT, 1); });
)")));
    standIn.serveFile("/pages/next.html", html("<!doctype html><title>next</title>"));
    elsewhere.serveFile("/pages/next.html", html("<!doctype html><title>next</title>"));
    QUrl otherHost = at("/pages/next.html");
    otherHost.setHost("localhost");
    const QUrl otherPort(QString::fromStdString(elsewhere.origin() + "/pages/next.html"));
    makeDelegateWithPages();
    struct Case {
        const char* name;
        QUrl next;
        int count;
    };
    const std::vector<Case> cases{
        {"another host, 4 and 4", otherHost, 4},
        {"another host, 300 and 300", otherHost, 300},
        {"another port, 4 and 4", otherPort, 4},
        {"another port, 300 and 300", otherPort, 300},
    };
    const QUrl page = at("/pages/leaving.html");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* model = openHeard(page);
        ASSERT_NE(model, nullptr);
        test::LogCapture log;
        // The count the handlers ask for is set in the page before it is left.
        evaluate(
            enginePage(*model),
            QString("COUNT = %1; location.href = '%2'; 1").arg(c.count).arg(c.next.toString()));
        ASSERT_TRUE(waitForPage(*model, c.next));
        std::vector<std::string> expected = asked("pagehide", c.count);
        const auto unload = asked("unload", c.count);
        expected.insert(expected.end(), unload.begin(), unload.end());
        EXPECT_TRUE(test::waitFor([&] { return recorded.size() >= expected.size(); }));
        EXPECT_TRUE(test::waitFor([&] { return sessionsAsked() >= 3; }));
        test::drainAll();
        EXPECT_EQ(recorded, expected);
        EXPECT_EQ(sessionsAsked(), 3u);
        EXPECT_EQ(untrustedLines(log), std::vector<std::string>{});
        // Back to the service for the next case.
        model->blank();
        ASSERT_TRUE(waitForPage(*model, QUrl("about:blank")));
    }
}

// The downloads a page asks for as it is left end with it, as every download of the page does:
// those whose turn came while it was shown are cancelled as it goes, the others never start.
// None runs on after the page and none leaves a file; every other request of its is carried out,
// and the page that follows downloads as any page does.
TEST_F(ShellWithAskingPages, DownloadsAskedAsAPageIsLeftEndWithIt) {
    const auto html = [](const std::string& content) {
        return test::FileReply{.content = content, .contentType = "text/html; charset=utf-8"};
    };
    const std::string download = "'client.download', params: JSON.stringify({url: '" +
                                 standIn.origin() + "/files/' + name + '.pptx'})";
    standIn.serveFile("/pages/leaving.html", html(askingPage(R"(
function download(name) { post({method: )" + download + R"(}); }
addEventListener('pagehide', function () {
  for (var i = 0; i < 100; ++i) { download('left-' + i); }
  ask('pagehide', 1, 0);
});
)")));
    standIn.serveFile(
        "/pages/next.html",
        html(askingPage("function download(name) { post({method: " + download + "}); }")));
    for (int i = 0; i < 100; ++i) {
        standIn.serveFile(
            "/files/left-" + std::to_string(i) + ".pptx",
            test::FileReply{
                .content = test::letters(100000), .chunkSize = 1000, .stallAfter = 5000});
    }
    standIn.serveFile("/files/next.pptx", test::FileReply{.content = test::letters(1000)});
    makeDelegateWithPages();
    auto* model = openHeard(at("/pages/leaving.html"));
    ASSERT_NE(model, nullptr);
    evaluate(enginePage(*model), "location.href = '" + at("/pages/next.html").toString() + "'; 1");
    ASSERT_TRUE(waitForPage(*model, at("/pages/next.html")));
    EXPECT_TRUE(test::waitFor([&] { return !recorded.empty(); }));
    EXPECT_EQ(recorded, std::vector<std::string>{"pagehide 0"});
    // None runs on: those started are cancelled long before a transfer limit would end them.
    EXPECT_TRUE(ContentFetcher::shared().waitForIdle(std::chrono::seconds(15)));
    const auto files = platform::temporaryDirectory() / "files";
    for (int i = 0; i < 100; ++i) {
        EXPECT_FALSE(std::filesystem::exists(files / ("left-" + std::to_string(i) + ".pptx")));
    }
    evaluate(enginePage(*model), "download('next'); 1");
    EXPECT_TRUE(test::waitFor([&] { return std::filesystem::exists(files / "next.pptx"); }));
}

// The library and a browser window that stay are answered while eight windows of the service each
// post as many requests as may wait and go to the same page again, twice, in the shell with the
// stand-in service: they ask twenty requests at a time, each round once the last has been answered
// whole, so that a request never answered stops them, and they keep being answered once the
// windows have gone on.
TEST_F(ShellWithAskingPages, PagesThatStayAreAnsweredWhileWindowsLeaveWithFullQueues) {
    constexpr int kWindows = 8;
    constexpr int kRounds = 2;
    constexpr int kFull = int(scriptmessage::kMaxWaitingTexts);
    int left = 0;
    int arrived = 0;
    for (const char* method : {"stays", "ready"}) {
        native.setMethod(BridgeNamespace::application, method, [](const BridgeCall& call) {
            call.answer(createResponse<std::string>(std::string(), 200, "ok"));
        });
    }
    native.setMethod(BridgeNamespace::application, "left", [&](const BridgeCall&) { ++left; });
    native.setMethod(BridgeNamespace::application, "arrived",
                     [&](const BridgeCall&) { ++arrived; });
    const auto html = [](const std::string& content) {
        return test::FileReply{.content = content, .contentType = "text/html; charset=utf-8"};
    };
    standIn.serveFile("/pages/stays.html",
                      html(test::kPageHead + test::kAsksInRounds + "</body></html>"));
    // Once heard, it posts as many requests as may wait and goes to itself with a round less, at
    // the last to the page that arrives. The test starts the first round in all windows at once.
    standIn.serveFile("/pages/leaves.html",
                      html(askingPage("var FULL = " + std::to_string(kFull) + ";" + R"(
var rounds = Number(new URLSearchParams(location.search).get('rounds'));
var heard = false;
function leave(left) {
  for (var i = 0; i < FULL; ++i) { post({method: 'application.left'}); }
  location.href = left > 1 ? '/pages/leaves.html?rounds=' + (left - 1) : '/pages/arrived.html';
}
function go() { heard = true; if (rounds > 0) { leave(rounds); } }
post({method: 'application.ready', callback: 'go'});
)")));
    standIn.serveFile("/pages/arrived.html",
                      html(askingPage("post({method: 'application.arrived'});")));
    // The application hands on one request a turn of the event loop, and the test library's wait
    // sleeps 10 ms a round (some 80 requests a second): waits here run the loop as the
    // application's own does.
    const auto waitInLoop = [](const std::function<bool()>& condition) {
        return test::waitInLoop(condition, 20000);
    };
    const auto valueOf = [&](BrowserViewModel& model, const QString& script) {
        auto value = std::make_shared<std::optional<QVariant>>();
        enginePage(model)->runJavaScript(script, QWebEngineScript::MainWorld,
                                         [value](const QVariant& result) { *value = result; });
        EXPECT_TRUE(waitInLoop([&] { return value->has_value(); })) << script.toStdString();
        return value->value_or(QVariant());
    };
    const auto loaded = [&](BrowserViewModel& model, const QUrl& url) {
        return waitInLoop([&] { return model.url() == url && !model.isLoading(); });
    };
    auto& app = makeDelegateWithPages();
    app.applicationDidFinishLaunching();
    auto& library = *app.rootViewModel().browserManager();
    ASSERT_TRUE(loaded(library, libraryUrl()));
    app.loadInLibrary(at("/pages/stays.html"));
    ASSERT_TRUE(loaded(library, at("/pages/stays.html")));
    navigate(at("/pages/stays.html").toString().toStdString(), "user");
    auto* staying = native.webBrowser("user");
    ASSERT_NE(staying, nullptr);
    ASSERT_TRUE(loaded(*staying, at("/pages/stays.html")));
    const std::vector<BrowserViewModel*> stayers{&library, staying};
    const auto answeredBy = [&](BrowserViewModel& model) {
        return valueOf(model, "answered").toInt();
    };
    for (BrowserViewModel* stays : stayers) {
        ASSERT_TRUE(waitInLoop([&] { return answeredBy(*stays) > 0; }));
    }

    std::vector<BrowserViewModel*> windows;
    for (int i = 0; i < kWindows; ++i) {
        const std::string id = "leaving-" + std::to_string(i);
        navigate(at("/pages/leaves.html").toString().toStdString(), id);
        windows.push_back(native.webBrowser(id));
        ASSERT_NE(windows.back(), nullptr);
        ASSERT_TRUE(loaded(*windows.back(), at("/pages/leaves.html")));
    }
    for (BrowserViewModel* window : windows) {
        ASSERT_TRUE(waitInLoop([&] { return valueOf(*window, "heard").toBool(); }));
    }
    for (BrowserViewModel* window : windows) {
        enginePage(*window)->runJavaScript(QStringLiteral("leave(%1)").arg(kRounds));
    }
    // Long work on a loaded machine: waited for as long as it gets on, and only work that has
    // stood still for a minute is a failure.
    const auto done = [&] {
        return arrived == kWindows && scriptmessage::Receiver::allWaitingUnits() == 0;
    };
    auto progress = std::pair(left, arrived);
    QElapsedTimer still;
    still.start();
    while (!test::waitInLoop(done, 200) && still.elapsed() < 60000) {
        if (const auto now = std::pair(left, arrived); now != progress) {
            progress = now;
            still.restart();
        }
    }
    ASSERT_TRUE(done()) << "stood still at " << left << " carried out, " << arrived << " arrived";
    EXPECT_GT(left, 0);
    // Each asks on: none of their requests was lost.
    for (BrowserViewModel* stays : stayers) {
        SCOPED_TRACE(stays->id());
        const int before = answeredBy(*stays);
        EXPECT_TRUE(waitInLoop([&] { return answeredBy(*stays) >= before + 40; })) << before;
        valueOf(*stays, "stop = true; 1");
    }
}

TEST_F(ShellWithPages, ReleasedBrowserWindow_TakesItsWindowViewPageAndDeveloperToolsWithIt) {
    // One real page; the windows that fill the table around it have fakes.
    native.setBrowserPageFactory([this](const std::string& id) -> std::unique_ptr<JsPage> {
        if (id == "real") {
            return std::make_unique<BridgePage>(native,
                                                BridgePage::Options{.developerTools = true});
        }
        return std::make_unique<test::FakeJsPage>(
            QUrl("https://service.test/" + QString::fromStdString(id)));
    });
    auto& app = makeDelegateWithPages();
    const QUrl page = libraryUrl();
    navigate(page.toString().toStdString(), "real");
    QPointer<BrowserViewModel> model = native.webBrowser("real");
    ASSERT_TRUE(model);
    ASSERT_TRUE(waitForPage(*model, page));
    auto& bridgePage = static_cast<BridgePage&>(model->page());
    bridgePage.openDeveloperTools();
    QPointer<JsPage> jsPage = &bridgePage;
    QPointer<QWebEnginePage> engine = bridgePage.enginePage();
    QPointer<DragWebView> view = model->webView();
    QPointer<QWebEngineView> tools = bridgePage.developerToolsWindow();
    QPointer<QWidget> window = app.window("real");
    ASSERT_TRUE(engine && view && tools && window);
    window->close();
    tools->close();
    ASSERT_TRUE(waitForPage(*model, QUrl("about:blank")));

    for (std::size_t i = 1; i < Native::kMaxWebBrowsers; ++i) {
        navigate("https://service.test/w" + std::to_string(i), "w" + std::to_string(i));
    }
    ASSERT_TRUE(model);
    navigate("https://service.test/new", "new");
    EXPECT_EQ(native.webBrowser("real"), nullptr);
    EXPECT_EQ(app.window("real"), nullptr);
    test::drainAll();
    EXPECT_FALSE(model);
    EXPECT_FALSE(jsPage);
    EXPECT_FALSE(engine);
    EXPECT_FALSE(view);
    EXPECT_FALSE(tools);
    EXPECT_FALSE(window);
    EXPECT_EQ(native.webBrowsers().size(), Native::kMaxWebBrowsers);

    // Closed again, the new window gives way, and the id comes back with a page that works.
    app.window("new")->close();
    navigate(page.toString().toStdString(), "real");
    auto* again = native.webBrowser("real");
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(waitForPage(*again, page));
    EXPECT_TRUE(app.window("real")->isVisible());
    EXPECT_EQ(native.webBrowser("new"), nullptr);
}

TEST_F(ShellWithPages, SignOutMessage_ClosesTheAccountWindow) {
    auto& app = makeDelegateWithPages();
    navigate(libraryUrl().toString().toStdString(), "user");
    auto* model = native.webBrowser("user");
    ASSERT_TRUE(waitForPage(*model, libraryUrl()));
    app.openUrls({"orvane://message/send?message=%7B%22event%22%3A%22signedOut%22%7D"});
    ASSERT_TRUE(test::waitFor([&] { return !app.window("user")->isVisible(); }));
    ASSERT_TRUE(waitForPage(*model, QUrl("about:blank")));
    EXPECT_EQ(standIn.requestsTo("/v7/user/logout").size(), 1U);
}

std::string pngBytes(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// A library page in a browser window that inserts a picture of the service through the bridge
// and shows the answer it gets.
const char* const kInsertPicturePage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Insert</title></head>
<body><div id="answer"></div>
<script>
window.pictureInserted = function (answer) {
  document.getElementById('answer').textContent = JSON.stringify(answer);
};
window.webkit.messageHandlers.external.postMessage({
  method: 'libraries.addPicture',
  params: JSON.stringify({ id: 'p1', url: location.origin + '/files/Sunset%20Picture.png?v=2' }),
  callback: 'pictureInserted'
});
</script></body></html>)";

// What PowerPoint is asked to run for a 40 × 30 picture downloaded to {file}: fitted into the
// current slide, or put into a single selected auto shape or free form.
const char* const kInsertPictureScript =
    R"script(on get_rect_from_minimum(source_size, area_rect, aspect, width_scale, height_scale)
set {source_width, source_height} to source_size
set {area_left, area_top, area_width, area_height} to area_rect
set scale to 1
if aspect then
set scale to width_scale
else
set scale to height_scale
end if
set width_value to source_width * scale
set height_value to source_height * scale
set left_value to area_left + (area_width - width_value) / 2
set top_value to area_top + (area_height - height_value) / 2
return {left_value, top_value, width_value, height_value}
end get_rect_from_minimum
on get_rect_from_maximum(source_size, area_rect, scale)
set {source_width, source_height} to source_size
set {area_left, area_top, area_width, area_height} to area_rect
set width_value to source_width * scale
set height_value to source_height * scale
return {area_left, area_top, width_value, height_value}
end get_rect_from_maximum
on get_rect_from_rect(source_size, area_rect, scale)
set {source_width, source_height} to source_size
set {area_left, area_top, area_width, area_height} to area_rect
set width_value to source_width * scale
set height_value to source_height * scale
set left_value to area_left - (area_width - width_value) / 2
set top_value to area_top - (area_height - height_value) / 2
return {left_value, top_value, width_value, height_value}
end get_rect_from_rect
on get_stretch_rect(source_size, area_rect, stretch_mode)
set {source_width, source_height} to source_size
set {area_left, area_top, area_width, area_height} to area_rect
set source_ratio to source_width / source_height
set area_ratio to area_width / area_height
set width_scale to area_width / source_width
set height_scale to area_height / source_height
if stretch_mode = 0 then
set target to {0, 0} & source_size
else if stretch_mode = 1 then
set target to area_rect
else if stretch_mode = 2 then
set target to my get_rect_from_minimum(source_size, area_rect, source_ratio > area_ratio, width_scale, height_scale)
else if stretch_mode = 3 then
set target to my get_rect_from_minimum(source_size, area_rect, source_ratio < area_ratio, width_scale, height_scale)
else if stretch_mode = 4 then
set target to my get_rect_from_maximum(source_size, area_rect, width_scale)
else if stretch_mode = 5 then
set target to my get_rect_from_maximum(source_size, area_rect, height_scale)
else if stretch_mode = 6 then
set temp_rect to my get_stretch_rect({1, 1}, area_rect, 3)
set target to get_stretch_rect(source_size, temp_rect, 2)
end if
return target
end get_stretch_rect
tell application "Microsoft PowerPoint"
set o_file to POSIX file {file}
set image_width to 40.0
set image_height to 30.0
set o_presentation to active presentation
if not (o_presentation exists) then
set o_presentation to make new presentation
make new slide at the end of o_presentation with properties {layout:slide layout title slide}
set saved of o_presentation to true
activate
end if
set o_window to active window
set o_slide to missing value
try
set o_slide to last slide of slide range of selection of o_window
on error errMsg number errNum
try
set o_slide to slide of view of o_window
on error errMsg number errNum
try
set o_slide to make slide at end of presentation of o_window with properties {layout:slide layout title only}
on error errMsg number errNum
end try
end try
end try
set is_replace_mode to false
set original_shape_range to shape range of selection of o_window
set original_shape_range_count to count of shapes of original_shape_range
if original_shape_range_count = 1 then
set original_shape to first shape of original_shape_range
set original_shape_type to shape type of original_shape
if original_shape_type is shape type auto or original_shape_type is shape type free form then
set is_replace_mode to true
set original_shape_width to width of original_shape
set original_shape_height to height of original_shape
user picture original_shape picture file o_file
end if
end if
if not is_replace_mode then
set o_slide_master to slide master of o_slide
set slide_width to width of o_slide_master
set slide_height to height of o_slide_master
set {target_left, target_top, target_width, target_height} to my get_stretch_rect({image_width, image_height}, {0, 0, slide_width, slide_height}, 2)
make new picture at o_slide with properties {file name:o_file, left position:target_left, top:target_top, width:target_width, height:target_height, lock aspect ratio:true}
end if
return true
end tell)script";

TEST_F(ShellWithPages, BrowserWindowPage_InsertsAPictureIntoPowerPointAndHearsOk) {
    platform.chooseHost("powerPoint");
    platform.installPowerPoint();
    setCurrentApplicationKind(ApplicationKind::powerPoint);
    platform.scripts.answerText("true");
    standIn.serveFile(
        "/pages/insert.html",
        test::FileReply{.content = kInsertPicturePage, .contentType = "text/html; charset=utf-8"});
    standIn.serveFile("/files/Sunset%20Picture.png", test::FileReply{.content = pngBytes(40, 30)});
    const std::string pictureUrl = standIn.origin() + "/files/Sunset%20Picture.png?v=2";
    const auto destination =
        ContentFetcher::destination(pictureUrl, platform::temporaryDirectory()).value();
    std::filesystem::remove(destination);

    auto& app = makeDelegateWithPages();
    const QUrl page(QString::fromStdString(standIn.origin() + "/pages/insert.html"));
    const auto from = test::nowSeconds();
    navigate(page.toString().toStdString(), "insert");
    auto* view = qobject_cast<WebBrowserView*>(app.window("insert")->content());
    ASSERT_NE(view, nullptr);
    auto& model = view->viewModel();
    EXPECT_EQ(model.webView()->window(), app.window("insert"));
    ASSERT_TRUE(waitForPage(model, page));

    QString answer;
    ASSERT_TRUE(test::waitFor([&] {
        answer =
            evaluate(enginePage(model), "document.getElementById('answer').textContent").toString();
        return !answer.isEmpty();
    }));
    const auto received = json::Json::parse(answer.toStdString());
    const auto time = received.value("time", 0U);
    EXPECT_GE(time, from);
    EXPECT_LE(time, test::nowSeconds());
    EXPECT_EQ(received,
              (json::Json{
                  {"body", ""}, {"code", 200}, {"message", "ok"}, {"traces", ""}, {"time", time}}));

    EXPECT_EQ(standIn.requestsTo("/files/Sunset%20Picture.png").size(), 1U);
    EXPECT_TRUE(std::filesystem::exists(destination));
    const auto scripts = platform.scripts.executed();
    ASSERT_EQ(scripts.size(), 1U);
    std::string expected = kInsertPictureScript;
    expected.replace(expected.find("{file}"), 6, platform::appleScriptString(destination.string()));
    EXPECT_EQ(scripts[0], expected);
    EXPECT_TRUE(platform.dialogs.alerts().empty());
}

// The engine drops input until the page has drawn a frame: waits for one.
void waitForFrames(BrowserViewModel& model) {
    DragWebView* view = model.webView();
    EXPECT_TRUE(test::waitFor([&] { return view->focusProxy() != nullptr; }));
    evaluate(enginePage(model),
             "window.drawn = false;"
             "requestAnimationFrame(() => requestAnimationFrame(() => window.drawn = true))");
    EXPECT_TRUE(
        test::waitFor([&] { return evaluate(enginePage(model), "window.drawn").toBool(); }));
}

// A right click beside the page's body, where the page's own switch does not reach, so that the
// engine asks for its menu: the menu the view shows then, if any.
QMenu* rightClickBesideTheBody(BrowserViewModel& model) {
    DragWebView* view = model.webView();
    waitForFrames(model);
    EXPECT_TRUE(evaluate(enginePage(model),
                         "document.elementFromPoint(4, 300) === document.documentElement")
                    .toBool());
    QSignalSpy asked(view, &QWidget::customContextMenuRequested);
    QTest::mouseClick(view->focusProxy(), Qt::RightButton, {}, QPoint(4, 300));
    EXPECT_TRUE(asked.count() == 1 || asked.wait(20000));
    QCoreApplication::sendPostedEvents();
    return view->findChild<QMenu*>();
}

void closeMenu(BrowserViewModel& model, QMenu* menu) {
    menu->close();
    EXPECT_TRUE(test::waitFor([&] { return model.webView()->findChild<QMenu*>() == nullptr; }));
}

TEST_F(ShellWithPages, EveryPagesContextMenuOffersTheInspectorExactlyWhileDebuggerIsTrue) {
    auto& app = makeDelegateWithPages();
    app.applicationDidFinishLaunching();
    auto& library = *app.rootViewModel().browserManager();
    ASSERT_TRUE(waitForPage(library, libraryUrl()));
    navigate(libraryUrl().toString().toStdString(), "user");
    auto* browser = native.webBrowser("user");
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(waitForPage(*browser, libraryUrl()));

    for (const bool debugger : {false, true}) {
        platform.settings.setBoolean("Debugger", debugger);
        for (BrowserViewModel* model : {&library, browser}) {
            SCOPED_TRACE(model->id() + (debugger ? ", Debugger true" : ", Debugger false"));
            // Loaded again, so that what the end of loading does follows the setting.
            QSignalSpy finished(&model->page(), &JsPage::loadFinished);
            model->reload();
            ASSERT_TRUE(finished.wait(20000));
            auto& page = static_cast<BridgePage&>(model->page());
            EXPECT_TRUE(page.offersDeveloperTools());

            QMenu* menu = rightClickBesideTheBody(*model);
            if (!debugger) {
                EXPECT_EQ(menu, nullptr);
                continue;
            }
            ASSERT_NE(menu, nullptr);
            EXPECT_TRUE(menu->isVisible());
            QAction* inspect = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->text() == "Inspect") {
                    EXPECT_EQ(inspect, nullptr) << "one Inspect entry";
                    inspect = action;
                }
            }
            ASSERT_NE(inspect, nullptr);
            // The engine's own entry, which needs the tools attached already, is not there.
            EXPECT_FALSE(menu->actions().contains(
                enginePage(*model)->action(QWebEnginePage::InspectElement)));

            inspect->trigger();
            closeMenu(*model, menu);
            QWebEngineView* tools = page.developerToolsWindow();
            ASSERT_NE(tools, nullptr);
            EXPECT_TRUE(tools->isWindow());
            EXPECT_TRUE(tools->isVisible());
            EXPECT_NE(tools->window(), app.window(model->id()));
            EXPECT_EQ(enginePage(*model)->devToolsPage(), tools->page());
            ASSERT_TRUE(test::waitFor([&] { return tools->page()->url().scheme() == "devtools"; }))
                << tools->page()->url().toString().toStdString();
            // Asked again, the same window comes back.
            tools->close();
            page.openDeveloperTools();
            EXPECT_EQ(page.developerToolsWindow(), tools);
            EXPECT_TRUE(tools->isVisible());
            tools->close();
        }
    }
}

// A page with something of every kind the engine's menu offers entries for, each at a place of
// its own: text, a link, an image and a field.
constexpr const char* kMenuPage =
    "<!doctype html><title>Menu</title><body style=\"margin:0;font:20px sans-serif\">"
    "<p id=\"text\" style=\"position:absolute;left:10px;top:0\">Words to select</p>"
    "<a id=\"link\" href=\"/help\" style=\"position:absolute;left:10px;top:60px\">A link</a>"
    "<img id=\"image\" style=\"position:absolute;left:10px;top:100px\" width=\"40\" "
    "height=\"40\" src=\"data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' "
    "width='40' height='40'%3E%3Crect width='40' height='40' fill='red'/%3E%3C/svg%3E\">"
    "<input id=\"field\" value=\"typed words\" style=\"position:absolute;left:10px;"
    "top:160px\"></body>";

// Every entry of every context menu acts: each enabled entry, triggered, changes something the
// user can tell (the page, its address, the clipboard, a field, another program asked to open a
// link, the developer tools).
TEST_F(ShellWithPages, EveryEntryOfThePagesContextMenuActs) {
    platform.settings.setBoolean("Debugger", true);
    standIn.setReply("/menu", test::Reply::html(kMenuPage));
    auto& app = makeDelegateWithPages();
    const QUrl address(QString::fromStdString(standIn.origin() + "/menu"));
    navigate(address.toString().toStdString(), "user");
    ASSERT_NE(app.window("user"), nullptr);
    BrowserViewModel& model = *native.webBrowser("user");
    auto& page = static_cast<BridgePage&>(model.page());
    int loads = 0;
    QObject::connect(&model.page(), &JsPage::loadStarted, [&] { ++loads; });

    struct Context {
        const char* name;
        QPoint at;
        // Run before the click: what the click is on.
        const char* script;
    };
    const std::vector<Context> contexts{
        {"beside the body", {400, 400}, ""},
        {"a link", {20, 72}, ""},
        {"an image", {30, 120}, ""},
        {"selected text",
         {40, 24},
         "const range = document.createRange();"
         "range.selectNodeContents(document.getElementById('text'));"
         "getSelection().removeAllRanges(); getSelection().addRange(range);"},
        {"a field",
         {40, 170},
         "const field = document.getElementById('field'); field.focus();"
         "field.setSelectionRange(0, 5);"},
    };
    const QString stateScript = QStringLiteral(
        "(() => { const f = document.getElementById('field');"
        "return location.href + '|' + f.value + '|' + f.selectionStart + '-' + f.selectionEnd + "
        "'|' + getSelection().toString(); })()");
    const auto state = [&] {
        QClipboard* clipboard = QGuiApplication::clipboard();
        const QMimeData* data = clipboard->mimeData();
        QWebEngineView* tools = page.developerToolsWindow();
        return evaluate(enginePage(model), stateScript).toString() + "|" + clipboard->text() + "|" +
               (data ? data->formats().join(',') : QString()) + "|" + QString::number(loads) + "|" +
               QString::number(platform.workspace.urls().size()) + "|" +
               (tools && tools->isVisible() ? "tools" : "");
    };
    // The page as it first was, the menu open at the place: its entries.
    const auto openMenu = [&](const Context& context) -> QMenu* {
        if (model.url() != address) {
            model.load(address);
        }
        EXPECT_TRUE(test::waitFor([&] { return model.url() == address && !model.isLoading(); }));
        if (QWebEngineView* tools = page.developerToolsWindow()) {
            tools->close();
        }
        waitForFrames(model);
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        evaluate(enginePage(model), "{" + QString::fromLatin1(context.script) + "};''");
        DragWebView* view = model.webView();
        QSignalSpy asked(view, &QWidget::customContextMenuRequested);
        QTest::mouseClick(view->focusProxy(), Qt::RightButton, {}, context.at);
        EXPECT_TRUE(asked.count() == 1 || asked.wait(20000));
        QCoreApplication::sendPostedEvents();
        return view->findChild<QMenu*>();
    };

    for (const Context& context : contexts) {
        SCOPED_TRACE(context.name);
        QMenu* menu = openMenu(context);
        ASSERT_NE(menu, nullptr);
        QStringList entries;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator() && action->isVisible() && action->isEnabled()) {
                entries << action->text();
            }
        }
        closeMenu(model, menu);
        EXPECT_FALSE(entries.isEmpty());
        for (const QString& entry : entries) {
            SCOPED_TRACE(entry.toStdString());
            menu = openMenu(context);
            ASSERT_NE(menu, nullptr);
            QAction* action = nullptr;
            for (QAction* candidate : menu->actions()) {
                if (candidate->text() == entry) {
                    action = candidate;
                }
            }
            ASSERT_NE(action, nullptr);
            const QString before = state();
            action->trigger();
            closeMenu(model, menu);
            QString after;
            EXPECT_TRUE(test::waitFor([&] { return (after = state()) != before; }))
                << before.toStdString();
        }
    }
    if (QWebEngineView* tools = page.developerToolsWindow()) {
        tools->close();
    }
}

TEST_F(ShellWithPages, APagesOwnContextMenuHandlerKeepsTheClickToItself) {
    platform.settings.setBoolean("Debugger", true);
    auto& app = makeDelegateWithPages();
    navigate(libraryUrl().toString().toStdString(), "user");
    auto* browser = native.webBrowser("user");
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(waitForPage(*browser, libraryUrl()));
    DragWebView* view = browser->webView();
    waitForFrames(*browser);
    evaluate(enginePage(*browser),
             "window.own = 0;"
             "window.ownMenu = e => { e.preventDefault(); ++window.own; };"
             "document.addEventListener('contextmenu', window.ownMenu)");
    QSignalSpy asked(view, &QWidget::customContextMenuRequested);

    QTest::mouseClick(view->focusProxy(), Qt::RightButton, {}, QPoint(120, 200));
    ASSERT_TRUE(
        test::waitFor([&] { return evaluate(enginePage(*browser), "window.own").toInt() == 1; }));
    EXPECT_EQ(view->findChild<QMenu*>(), nullptr);

    // Without the handler the same click brings the menu; the engine asks once, for this one:
    // it had not asked for the first.
    evaluate(enginePage(*browser), "document.removeEventListener('contextmenu', window.ownMenu)");
    QTest::mouseClick(view->focusProxy(), Qt::RightButton, {}, QPoint(120, 200));
    ASSERT_TRUE(asked.count() >= 1 || asked.wait(20000));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(asked.count(), 1);
    EXPECT_NE(view->findChild<QMenu*>(), nullptr);
    EXPECT_EQ(evaluate(enginePage(*browser), "window.own").toInt(), 1);
    static_cast<void>(app);
}

TEST_F(ShellWithPages, LibraryPage_ClickBesideTheBodyOpensNoMenuUnlessPagesKeepTheirs) {
    auto& app = makeDelegateWithPages();
    app.applicationDidFinishLaunching();
    auto& library = *app.rootViewModel().browserManager();
    ASSERT_TRUE(waitForPage(library, libraryUrl()));
    DragWebView* view = library.webView();
    // Drawn, so that the engine takes the clicks.
    waitForFrames(library);
    evaluate(enginePage(library),
             "window.menus = 0;"
             "addEventListener('contextmenu', () => ++window.menus, true)");
    // In the body's margin: the page's own switch does not reach there.
    const QPoint besideTheBody(4, 300);
    const auto rightClick = [&](int heard) {
        QTest::mouseClick(view->focusProxy(), Qt::RightButton, {}, besideTheBody);
        EXPECT_TRUE(test::waitFor(
            [&] { return evaluate(enginePage(library), "window.menus").toInt() == heard; }));
    };
    ASSERT_TRUE(evaluate(enginePage(library),
                         "document.elementFromPoint(4, 300) === document.documentElement")
                    .toBool());

    // Pages keep their menu: the engine's opens (what the click asks the engine for is known
    // once it shows).
    platform.settings.setBoolean("Debugger", true);
    rightClick(1);
    ASSERT_TRUE(test::waitFor([&] { return view->findChild<QMenu*>() != nullptr; }));
    QMenu* menu = view->findChild<QMenu*>();
    EXPECT_FALSE(menu->actions().isEmpty());
    menu->close();
    ASSERT_TRUE(test::waitFor([&] { return view->findChild<QMenu*>() == nullptr; }));

    // They do not: the same click opens nothing, though the engine asked as before.
    platform.settings.setBoolean("Debugger", false);
    QSignalSpy asked(view, &QWidget::customContextMenuRequested);
    rightClick(2);
    ASSERT_TRUE(asked.count() == 1 || asked.wait(20000));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(view->findChild<QMenu*>(), nullptr);
}

}  // namespace
}  // namespace orvane
