#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QScreen>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include "app/HomeViewModel.h"
#include "app/ScrollWindow.h"
#include "app/SettingsView.h"
#include "app/ShellFixture.h"
#include "app/UrlRouting.h"
#include "bridge/BridgeTestSupport.h"
#include "bridge/LogCapture.h"
#include "webbridge/BridgePage.h"
#include "webbridge/BrowserViewModel.h"
#include "webbridge/PageServer.h"

// Pages that attack the application: served from a loopback origin that is not the service's,
// or from the service's own origin but misusing the bridge. Every page is a real web engine page
// in the real shell; the service is the stand-in on another loopback origin.
namespace orvane {
namespace {

// What every page here starts with: `ask` posts a request whose answer `cb` keeps, in order.
const std::string kHead = R"(<!doctype html><html><head><meta charset="utf-8"><script>
window.answers = [];
function cb(answer) { answers.push(JSON.stringify(answer)); }
function ask(method, params) {
  var request = {method: method, callback: 'cb'};
  if (params !== undefined) { request.params = params; }
  window.webkit.messageHandlers.external.postMessage(request);
}
</script>)";

std::string page(const std::string& title, const std::string& body = "") {
    return kHead + "<title>" + title + "</title></head><body>" + body + "</body></html>";
}

std::string failure(const std::string& message) {
    return R"({"code":-1,"message":")" + message + R"(","traces":"","time":T})";
}
const std::string kOk = R"({"body":"","code":200,"message":"ok","traces":"","time":T})";
// The answer to a method that does not exist: a round trip that every trusted page gets.
const std::string kProbe =
    R"({"body":"The method x.probe does not exist","code":200,"message":"ok","traces":"","time":T})";
const std::string kUrlRefused =
    failure("failed to open url: only http and https addresses are opened.");
const std::string kIdRefused =
    failure("failed to open url: the id names a window of the application.");
const std::string kCallbackRefused =
    failure("failed to add window command: the callback is not a function name.");
const std::string kNotFinite = failure("failed to set window: a value is not a finite number.");

class HostilePages : public test::ShellFixture {
protected:
    HostilePages() {
        serve("/pages/library.html", page("library"));
        serve("/pages/account.html", page("account"));
        elsewhere.page("/third.html", page("third"));
    }

    void serve(const std::string& path, const std::string& html) {
        standIn.serveFile(
            path, test::FileReply{.content = html, .contentType = "text/html; charset=utf-8"});
    }
    QUrl service(const std::string& path) const {
        return QUrl(QString::fromStdString(standIn.origin() + path));
    }

    // The application over real pages, launched; the library shows the service's page at `path`.
    AppDelegate& start(const std::string& path = "/pages/library.html") {
        makeDelegateWithPages();
        delegate->applicationDidFinishLaunching();
        // The start page the service names comes first; then the page of the test, as the
        // service's embed action would load it.
        EXPECT_TRUE(waitForPage(library(), service("/library")));
        delegate->loadInLibrary(service(path));
        EXPECT_TRUE(waitForPage(library(), service(path)));
        return *delegate;
    }

    BrowserViewModel& library() { return *delegate->rootViewModel().browserManager(); }

    static bool waitForPage(BrowserViewModel& model, const QUrl& url) {
        return test::waitFor([&] { return model.url() == url && !model.isLoading(); });
    }

    static QVariant evaluate(BrowserViewModel& model, const std::string& script,
                             quint32 world = QWebEngineScript::MainWorld) {
        QVariant result;
        bool done = false;
        static_cast<BridgePage&>(model.page())
            .enginePage()
            ->runJavaScript(QString::fromStdString(script), world, [&](const QVariant& value) {
                result = value;
                done = true;
            });
        EXPECT_TRUE(test::waitFor([&] { return done; })) << script;
        return result;
    }

    // Every answer the page has received, times replaced by T.
    static std::vector<std::string> answers(BrowserViewModel& model) {
        // A round trip to the page after the application has done all its queued work: an
        // answer that was coming is in by now.
        test::drainAll();
        bool inRange = false;
        return test::withoutTimes(evaluate(model, "answers").toStringList(), 0, test::nowSeconds(),
                                  &inRange);
    }

    // Posts a request with the params text from the page and waits for its answer.
    static std::string ask(BrowserViewModel& model, const std::string& method,
                           const std::string& params) {
        const int before = evaluate(model, "answers.length").toInt();
        evaluate(model, "ask(" + quoted(method) + ", " + quoted(params) + "); 1");
        EXPECT_TRUE(test::waitFor([&] {
            return evaluate(model, "answers.length").toInt() > before;
        })) << method
            << " " << params;
        const auto all = answers(model);
        return all.size() > std::size_t(before) ? all[before] : std::string("no answer");
    }
    static std::string ask(BrowserViewModel& model, const std::string& method,
                           const json::Json& params) {
        return ask(model, method, params.dump());
    }
    static std::string quoted(const std::string& text) { return json::Json(text).dump(); }

    // The library opens the third-party page in the browser window of the id.
    BrowserViewModel& openThirdParty(const std::string& id) {
        const QUrl third = elsewhere.url("/third.html");
        EXPECT_EQ(ask(library(), "browser.open",
                      json::Json{{"id", id}, {"url", third.toString().toStdString()}}),
                  kOk);
        auto* model = native.webBrowser(id);
        EXPECT_NE(model, nullptr);
        EXPECT_TRUE(waitForPage(*model, third));
        waitForTransport(*model);
        return *model;
    }

    // The page's web channel transport is there: in the application's own world of the main
    // frame of every page, which no page script reaches.
    static void waitForTransport(BrowserViewModel& model) {
        EXPECT_TRUE(test::waitFor([&] {
            return evaluate(model, "typeof qt === 'object' && !!qt.webChannelTransport",
                            QWebEngineScript::ApplicationWorld)
                .toBool();
        }));
    }

    // Sends text to the bridge's "external" object straight over the web channel transport,
    // under the document's own name, past the handler the application gives pages and past its
    // script's rules, as a page's own process could were it taken over. So the text has reached
    // the application when the script's value comes back.
    static void sendOverTransport(BrowserViewModel& model, const std::string& textExpression) {
        evaluate(model,
                 "qt.webChannelTransport.send(JSON.stringify({type: 6, object: 'external', "
                 "method: 'postDocumentMessages', args: [orvaneBridge.document().split(' ')[0], "
                 "[" +
                     textExpression + "]], id: 424242})); 1",
                 QWebEngineScript::ApplicationWorld);
    }

    test::PageServer elsewhere;
};

TEST_F(HostilePages, DeepMessage_LeavesTheApplicationRunningAndIsAnsweredNever) {
    const std::string kDeepText = "'['.repeat(30000) + ']'.repeat(30000)";
    test::LogCapture log;
    start();
    auto& third = openThirdParty("user");
    waitForTransport(library());

    // 30,000 nested lists, from a page that is not the service's and from the service's own.
    sendOverTransport(third, kDeepText);
    sendOverTransport(library(), kDeepText);
    // Just inside the nesting limit, the same road is open: a request with 255 lists in a key.
    sendOverTransport(library(),
                      "'{\"method\":\"smethod.ok\",\"callback\":\"scb\",\"x\":' + "
                      "'['.repeat(255) + ']'.repeat(255) + '}'");

    // Texts are handled from the event loop: the answer of the one within the limit comes first.
    EXPECT_TRUE(test::waitFor([&] { return answers(library()).size() >= 2; }));
    // The application still runs and answers the service's page; the deep messages got nothing.
    EXPECT_EQ(ask(library(), "x.probe", json::Json::object()), kProbe);
    EXPECT_EQ(
        answers(library()),
        (std::vector<std::string>{
            kOk,  // opening the third-party page
            R"({"body":"The method method.ok does not exist","code":200,"message":"ok","traces":"","time":T})",
            kProbe}));
    EXPECT_TRUE(answers(third).empty());
    EXPECT_TRUE(exits.empty());

    const auto lines = log.lines();
    const auto count = [&](const std::string& text) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    };
    EXPECT_EQ(count("drop a page message: the page message is nested deeper than 256 levels"), 1)
        << ::testing::PrintToString(lines);
    EXPECT_EQ(count("refuse messages of untrusted page"), 1) << ::testing::PrintToString(lines);
}

TEST_F(HostilePages, JavascriptUrl_RunsInNoWindow) {
    start();
    auto& third = openThirdParty("user");
    for (const std::string id : {"user", "libraries"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(
            ask(library(), "browser.open",
                json::Json{{"id", id},
                           {"url", "javascript:document.title=String.fromCharCode(112,119,110)"}}),
            kUrlRefused);
    }
    // Nor any other address that is not http or https.
    for (const std::string url : {"data:text/html;base64,PHRpdGxlPnB3bjwvdGl0bGU+",
                                  "file:///etc/hostname", "about:blank"}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(ask(library(), "browser.open", json::Json{{"id", "user"}, {"url", url}}),
                  kUrlRefused);
    }
    // The shell's own roads refuse it too: the routing of browser windows, and the library's
    // load that the service's start page and embed actions take.
    const std::string script = "javascript:document.title='pwn'";
    navigate(script, "user");
    navigate(script, "libraries");
    delegate->loadInLibrary(QUrl(QString::fromStdString(script)));
    test::drainAll();
    // The round trips after the refusals find both documents as they were.
    EXPECT_EQ(evaluate(third, "document.title").toString(), "third");
    EXPECT_EQ(evaluate(library(), "document.title").toString(), "library");
    EXPECT_EQ(third.url(), elsewhere.url("/third.html"));
}

TEST_F(HostilePages, ThirdPartyPageOpenedByTheLibrary_GetsNoBridgeAnswer) {
    start();
    auto& third = openThirdParty("user");
    // Requests in the transport's form (texts marked "s").
    sendOverTransport(third, R"('{"method":"sclient.getSession","callback":"scb"}')");
    sendOverTransport(third, R"('{"method":"slibraries.addPicture","callback":"scb",)"
                             R"("params":"s{\\"url\\":\\"https://example.test/a.png\\"}"}')");
    EXPECT_TRUE(answers(third).empty());
    // Nor does trust come from being opened a second time, or from the library's own window.
    // (The library's document that asks is answered before the answer's work replaces it: it
    // sends what it receives on to the service, which a document that goes away still does.)
    const json::Json intoLibrary{{"id", "libraries"},
                                 {"url", elsewhere.url("/third.html").toString().toStdString()}};
    evaluate(library(),
             "window.cb = function (answer) {"
             " navigator.sendBeacon('/pages/answered', JSON.stringify(answer)); }; 1");
    evaluate(library(),
             "ask(" + quoted("browser.open") + ", " + quoted(intoLibrary.dump()) + "); 1");
    ASSERT_TRUE(waitForPage(library(), elsewhere.url("/third.html")));
    ASSERT_TRUE(test::waitFor([&] { return !standIn.requestsTo("/pages/answered").empty(); }));
    bool inRange = false;
    EXPECT_EQ(
        test::withoutTimes(
            QStringList{QString::fromStdString(standIn.requestsTo("/pages/answered").front().body)},
            0, test::nowSeconds(), &inRange),
        std::vector<std::string>{kOk});
    waitForTransport(library());
    sendOverTransport(library(), R"('{"method":"sclient.getSession","callback":"scb"}')");
    EXPECT_TRUE(answers(library()).empty());
    EXPECT_TRUE(platform.workspace.urls().empty());

    // The service's own pages keep the bridge, in a browser window too.
    delegate->loadInLibrary(service("/pages/library.html"));
    ASSERT_TRUE(waitForPage(library(), service("/pages/library.html")));
    EXPECT_EQ(ask(library(), "browser.open",
                  json::Json{{"id", "user"},
                             {"url", service("/pages/account.html").toString().toStdString()}}),
              kOk);
    ASSERT_TRUE(waitForPage(third, service("/pages/account.html")));
    EXPECT_EQ(ask(third, "x.probe", json::Json::object()), kProbe);
}

TEST_F(HostilePages, MessageUrls_AreHandledOnlyFromTheMainFrameOfATrustedPage) {
    // A message URL whose message opens the address in the default browser: what reaches the
    // workspace tells which message was handled.
    const auto messageUrl = [](const std::string& address) {
        const std::string message = R"({"event":"gotoUrl","body":{"url":")" + address + R"("}})";
        return "orvane://message/send?message=" +
               QUrl::toPercentEncoding(QString::fromStdString(message)).toStdString();
    };
    test::LogCapture log;
    // Frames of the service's own origin and of another, each trying a message URL and then
    // telling the page.
    const std::string frame = "<script>location.href = '" +
                              messageUrl("https://example.test/frame") +
                              "'; parent.postMessage('tried', '*');</script>";
    serve("/pages/frame.html", frame);
    elsewhere.page("/frame.html", frame);
    serve("/pages/framed.html",
          page("framed",
               "<script>window.tried = 0; window.addEventListener('message', "
               "function () { tried++; });</script><iframe src='" +
                   service("/pages/frame.html").toString().toStdString() +
                   "'></iframe><iframe src='" +
                   elsewhere.url("/frame.html").toString().toStdString() + "'></iframe>"));
    start("/pages/framed.html");
    ASSERT_TRUE(test::waitFor([&] { return evaluate(library(), "tried").toInt() == 2; }));

    // The main frame of a page of another origin.
    auto& third = openThirdParty("user");
    evaluate(third, "location.href = '" + messageUrl("https://example.test/third") + "'; 1");
    EXPECT_EQ(evaluate(third, "document.title").toString(), "third");

    // The main frame of the service's page is heard, and only it.
    evaluate(library(), "location.href = '" + messageUrl("https://example.test/main") + "'; 1");
    ASSERT_TRUE(test::waitFor([&] { return !platform.workspace.urls().empty(); }));
    EXPECT_EQ(evaluate(library(), "document.title").toString(), "framed");
    EXPECT_EQ(platform.workspace.urls(), std::vector<std::string>{"https://example.test/main"});

    // One line for each page load that tried.
    const auto lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("refuse message URLs") != std::string::npos;
                            }),
              2)
        << ::testing::PrintToString(lines);
}

TEST_F(HostilePages, PlantedCommandCallbacks_AreRefusedWhenAdded) {
    auto& app = start();
    openThirdParty("user");
    struct Case {
        const char* callback;  // nullptr: no callback
        bool accepted;
    };
    const std::vector<Case> cases{
        {nullptr, true},
        {"cb", true},
        {"app.commands.run", true},
        {"$_.a1.B_$", true},
        {"alert(document.cookie)", false},
        {"document.title='x'//", false},
        {"a;b", false},
        {"a b", false},
        {"a[0]", false},
        {"a..b", false},
        {".a", false},
        {"a.", false},
        {"1a", false},
        {"a.1b", false},
        {"", false},
        {"caf\u00e9", false},
        {"a\u2028b", false},
    };
    for (const auto& c : cases) {
        const std::string name = c.callback ? c.callback : "(none)";
        SCOPED_TRACE(name);
        for (const std::string browserId : {"libraries", "user"}) {
            json::Json command{{"name", name}, {"position", "right"}, {"browserId", browserId}};
            if (c.callback) {
                command["callback"] = c.callback;
            }
            EXPECT_EQ(ask(library(), "browser.addWindowCommand", command),
                      c.accepted ? kOk : kCallbackRefused);
        }
        const auto named = [&](const std::vector<BrowserWindowCommandConfig>& commands) {
            return std::count_if(commands.begin(), commands.end(),
                                 [&](const auto& command) { return command.name == name; });
        };
        EXPECT_EQ(named(app.rootViewModel().commands()), c.accepted ? 1 : 0);
        EXPECT_EQ(named(native.webBrowser("user")->commands()), c.accepted ? 1 : 0);
    }
}

TEST_F(HostilePages, WindowGeometryFromPages_IsClampedToAFewScreens) {
    auto& app = start();
    auto* main = app.mainWindow();
    ASSERT_NE(main, nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint origin = QGuiApplication::primaryScreen()->geometry().topLeft();
    // Sizes lie in [1, four times the available screen]; places within four screens of the
    // main screen's top-left corner.
    const int w = 4 * screen.width();
    const int h = 4 * screen.height();
    const QRect at(20, 30, 420, 680);

    struct Row {
        const char* name;
        std::string params;
        // Relative to the main screen's top-left corner. Left of or above the screen the test
        // platform moves a window back by its frame, so a row there names the row whose place it
        // must share instead.
        QRect content;
        QSize minimum;
        const char* samePlaceAs = nullptr;
        std::string answer = kOk;
    };
    const auto n = [](long long value) { return std::to_string(value); };
    const auto place = [&](long long left, long long top) {
        return R"({"left":)" + n(left) + R"(,"top":)" + n(top) + "}";
    };
    const std::vector<Row> rows{
        {"the largest size",
         R"({"width":)" + n(w) + R"(,"height":)" + n(h) + "}",
         {20, 30, w, h},
         {1, 1}},
        {"one past the largest size",
         R"({"width":)" + n(w + 1) + R"(,"height":)" + n(h + 1) + "}",
         {20, 30, w, h},
         {1, 1}},
        {"a size of 1e308", R"({"width":1e308,"height":1e308})", {20, 30, w, h}, {1, 1}},
        {"the smallest size", R"({"width":1,"height":1})", {20, 30, 1, 1}, {1, 1}},
        {"sizes below it", R"({"width":0,"height":-5})", {20, 30, 1, 1}, {1, 1}},
        {"a minimum size of 2147483647",
         R"({"minWidth":2147483647,"minHeight":2147483647})",
         {20, 30, w, h},
         {w, h}},
        {"a minimum size one past the largest",
         R"({"minWidth":)" + n(w + 1) + R"(,"minHeight":)" + n(h + 1) + "}",
         {20, 30, w, h},
         {w, h}},
        {"a minimum size of the largest",
         R"({"minWidth":)" + n(w) + R"(,"minHeight":)" + n(h) + "}",
         {20, 30, w, h},
         {w, h}},
        {"a minimum size of 0", R"({"minWidth":0,"minHeight":-1e308})", at, {1, 1}},
        {"the farthest places", place(w, h), {w, h, 420, 680}, {1, 1}},
        {"one past them", place(w + 1, h + 1), {w, h, 420, 680}, {1, 1}},
        {"places of 1e308", R"({"left":1e308,"top":1e308})", {w, h, 420, 680}, {1, 1}},
        {"the farthest places the other way", place(-w, -h), {}, {1, 1}},
        {"one past them the other way",
         place(-w - 1, -h - 1),
         {},
         {1, 1},
         "the farthest places the other way"},
        {"places of -1e308",
         R"({"left":-1e308,"top":-1e308})",
         {},
         {1, 1},
         "the farthest places the other way"},
        // JSON has no infinite number: a page writes one beyond the range of doubles. It is
        // refused, and nothing changes.
        {"a width beyond every number",
         R"({"width":1e999,"height":10})",
         at,
         {1, 1},
         nullptr,
         kNotFinite},
        {"a top beyond every number",
         R"({"left":0,"top":-1e999})",
         at,
         {1, 1},
         nullptr,
         kNotFinite},
        {"a minimum beyond every number",
         R"({"minWidth":1e999,"minHeight":1e999,"showTitleBar":false})",
         at,
         {1, 1},
         nullptr,
         kNotFinite},
        // Other params that do not decode are answered as always, and change nothing.
        {"a width that is no number", R"({"width":"1e999","height":10})", at, {1, 1}},
    };
    std::map<std::string, QRect> placed;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        main->setMinimumSize(1, 1);
        main->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        main->setGeometry(at.translated(origin));
        EXPECT_EQ(ask(library(), "browser.setWindow", row.params), row.answer);
        placed[row.name] = main->geometry();
        if (row.samePlaceAs) {
            EXPECT_EQ(main->geometry(), placed[row.samePlaceAs]);
        } else if (!row.content.isNull()) {
            EXPECT_EQ(main->geometry(), row.content.translated(origin));
        }
        EXPECT_EQ(main->minimumSize(), row.minimum);
    }
    // Only a refused row asked to hide the title bar, and it is still shown.
    EXPECT_FALSE(app.rootViewModel().hiddenTitle());
    // The other way is the other way, as far as the test platform lets the window go.
    EXPECT_LT(placed["the farthest places the other way"].left(), origin.x() - w + 10);
    EXPECT_LT(placed["the farthest places the other way"].top(), origin.y() - h + 10);
}

TEST_F(HostilePages, ReservedIds_AreRefusedForPageContent) {
    auto& app = start();
    const std::string third = elsewhere.url("/third.html").toString().toStdString();
    for (const std::string id : {"preferences", "DesignToolsViewModel", "ExportImagesViewModel",
                                 "ExportImagePresentationViewModel", "JoinImagesViewModel"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(ask(library(), "browser.open", json::Json{{"id", id}, {"url", third}}),
                  kIdRefused);
        // The shell's own routing refuses them too.
        navigate(third, id);
        test::drainAll();
        EXPECT_EQ(app.window(id), nullptr);
        EXPECT_EQ(native.webBrowser(id), nullptr);
    }
    // The settings window is still the application's.
    app.orderFrontSettingsPanel();
    auto* settings = app.window("preferences");
    ASSERT_NE(settings, nullptr);
    EXPECT_NE(qobject_cast<SettingsView*>(settings->content()), nullptr);
}

}  // namespace
}  // namespace orvane
