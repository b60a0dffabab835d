#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWebChannel>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QWindow>

#include "bridge/BridgeTestSupport.h"
#include "bridge/LaunchAllowance.h"
#include "bridge/LogCapture.h"
#include "bridge/NativeBase.h"
#include "bridge/NavigationPolicy.h"
#include "bridge/ScriptMessageTransport.h"
#include "bridge/UrlConfig.h"
#include "client/ContentFetcher.h"
#include "host/ApplicationKind.h"
#include "host/PowerPointGoldens.h"
#include "platform/FileUrl.h"
#include "platform/StandardPaths.h"
#include "support/TestPlatform.h"
#include "support/standin/StandIn.h"
#include "webbridge/BridgePage.h"
#include "webbridge/BrowserViewModel.h"
#include "webbridge/DragWebView.h"
#include "webbridge/EnginePages.h"
#include "webbridge/Native.h"
#include "webbridge/PageServer.h"
#include "webbridge/ScriptMessageInjection.h"
#include "webbridge/TestCertificate.h"
#include "webbridge/WaitingFlood.h"
#include "webbridge/WebView.h"
#include "webbridge/WebViewModel.h"

namespace orvane::test {

// Puts `standIn` on the page's web channel in the place of the application's receiver, which it
// returns: documents the page shows after that open their channel to the stand-in.
scriptmessage::Receiver& standInForTheReceiver(BridgePage& page, QObject& standIn) {
    auto& receiver = *page.findChild<scriptmessage::Receiver*>();
    auto* channel = page.findChild<QWebChannel*>();
    channel->deregisterObject(&receiver);
    channel->registerObject(QString::fromLatin1(scriptmessage::kChannelObjectName), &standIn);
    return receiver;
}

// Stands on a page's web channel in the place of the application's receiver and hands every call
// on to it, keeping the document name each came under: what reaches the application, whoever
// sent it.
class ChannelRecorder : public QObject {
    Q_OBJECT

public:
    explicit ChannelRecorder(BridgePage& page) : m_receiver(standInForTheReceiver(page, *this)) {}

    Q_INVOKABLE void postDocumentMessages(const QString& name, const QStringList& texts) {
        batches.push_back(name);
        heldAtBatch.push_back(m_receiver.waitingUnits());
        m_receiver.postDocumentMessages(name, texts);
    }
    Q_INVOKABLE void hello(const QString& name) {
        hellos.push_back(name);
        m_receiver.hello(name);
    }
    Q_INVOKABLE void dropMessages(const QString& name, double texts, double units, int bounds) {
        drops.push_back(name);
        m_receiver.dropMessages(name, texts, units, bounds);
    }

    // The names calls came under, one for each call: batches of texts, a document's word that it
    // has texts to send, its word that it dropped some.
    std::vector<QString> batches;
    std::vector<QString> hellos;
    std::vector<QString> drops;
    // The units the application held of the page's earlier batches as each batch came: none
    // while the page sends one batch at a time.
    std::vector<std::size_t> heldAtBatch;

private:
    scriptmessage::Receiver& m_receiver;
};

// Stands on a page's web channel in the place of the application's receiver and hands every call
// on to it, the word that the document is being left too; tells of each batch once the receiver
// has taken it in.
class BatchesTaken : public QObject {
    Q_OBJECT

public:
    BatchesTaken(BridgePage& page, std::function<void(const QString& name, qsizetype texts)> taken)
        : m_receiver(standInForTheReceiver(page, *this)), m_taken(std::move(taken)) {}

    Q_INVOKABLE void postDocumentMessages(const QString& name, const QStringList& texts) {
        m_receiver.postDocumentMessages(name, texts);
        m_taken(name, texts.size());
    }
    Q_INVOKABLE void hello(const QString& name) { m_receiver.hello(name); }
    Q_INVOKABLE void leaving(const QString& name) { m_receiver.leaving(name); }
    Q_INVOKABLE void dropMessages(const QString& name, double texts, double units, int bounds) {
        m_receiver.dropMessages(name, texts, units, bounds);
    }

private:
    scriptmessage::Receiver& m_receiver;
    std::function<void(const QString& name, qsizetype texts)> m_taken;
};

}  // namespace orvane::test

namespace orvane {
namespace {

using test::kPageHead;
using test::kWaitMs;

// The JavaScript world of the application's own script in a page, where the web channel is.
constexpr quint32 kBridgeWorld = QWebEngineScript::ApplicationWorld;

// Runs script text in a page (in the page's own world unless told otherwise) and waits for its
// value.
QVariant evaluate(QWebEnginePage* page, const QString& script, int waitMs = kWaitMs,
                  quint32 world = QWebEngineScript::MainWorld) {
    // Shared with the callback, which may still come after a wait that gave up.
    auto result = std::make_shared<std::optional<QVariant>>();
    page->runJavaScript(script, world, [result](const QVariant& value) { *result = value; });
    EXPECT_TRUE(test::waitInLoop([&] { return result->has_value(); }, waitMs))
        << script.toStdString();
    return result->value_or(QVariant());
}

// Runs script text in the application's own world of a page.
QVariant evaluateInBridgeWorld(QWebEnginePage* page, const QString& script, int waitMs = kWaitMs) {
    return evaluate(page, script, waitMs, kBridgeWorld);
}

// What a sender past the application's script could send, were a page's own process taken over:
// in the application's world of the page, the web channel's client, `direct` (the application's
// receiver, once the channel is up; `probe` too, when the test has put one on the channel),
// `documentName`, and `transported`, which writes a body in the transport's form. No page script
// reaches any of it. The application's script, which may have a client on the channel's transport
// already or make one later, keeps it: the two clients' messages are numbered apart on the
// transport, and each hears the answers to its own.
QString directSenderScript() {
    QFile client(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    EXPECT_TRUE(client.open(QIODevice::ReadOnly));
    return QString::fromUtf8(client.readAll()) + QStringLiteral(R"(
var direct = null;
var probe = null;
var documentName = orvaneBridge.document().split(' ')[0];
function sharedTransport(transport) {
  var apart = 1 << 30;
  var theirs = transport.onmessage || null;
  // The client writes a message's number last; a text of mebibytes is not read again for it.
  var ours = {
    send: function (text) {
      var at = text.lastIndexOf('"id":');
      var before = text.charAt(at - 1);
      var id = Number(text.slice(at + 5, text.length - 1));
      if (at > 0 && (before === ',' || before === '{') && text.charAt(text.length - 1) === '}' &&
          text.length - at < 32 && isFinite(id)) {
        text = text.slice(0, at) + '"id":' + (id + apart) + '}';
      }
      transport.send(text);
    },
    onmessage: null
  };
  function route(message) {
    var data = typeof message.data === 'string' ? JSON.parse(message.data) : message.data;
    if (typeof data.id !== 'number') {
      if (theirs) { theirs(message); }
      ours.onmessage(message);
    } else if (data.id >= apart) {
      data.id -= apart;
      ours.onmessage({ data: JSON.stringify(data) });
    } else if (theirs) {
      theirs(message);
    }
  }
  Object.defineProperty(transport, 'onmessage', {
    get: function () { return route; },
    set: function (handler) { theirs = handler; }
  });
  return ours;
}
(function connect() {
  if (typeof qt === 'undefined') { setTimeout(connect, 5); return; }
  new QWebChannel(sharedTransport(qt.webChannelTransport), function (channel) {
    direct = channel.objects.external;
    probe = channel.objects.probe || null;
  });
})();
function transported(body) {
  return JSON.stringify(body, function (key, value) {
    return typeof value === 'string' ? 's' + value : value;
  });
}
1;
)");
}

// Puts the direct sender and the script after it into the page's application world, and waits
// until its channel is up.
void addDirectSender(QWebEnginePage* page, const QString& script = QString(),
                     int waitMs = kWaitMs) {
    evaluateInBridgeWorld(page, directSenderScript() + script + QStringLiteral("\n1"), waitMs);
    EXPECT_TRUE(test::waitInLoop(
        [&] { return evaluateInBridgeWorld(page, "direct !== null", waitMs).toBool(); }, waitMs));
}

// How long a round trip to a page may take while the application works through a flood of texts
// of a mebibyte: a machine under load, and a sanitizer's build, take many seconds for it.
constexpr int kFloodRoundTripMs = 120000;

// Waits until `done` holds for as long as `progress` keeps changing: work on a flood goes slower
// on a loaded machine, and only work that has stopped is a failure. Gives up once the progress
// has stood still for a minute.
template <typename Done, typename Progress>
bool waitWhileAdvancing(Done done, Progress progress) {
    auto last = progress();
    QElapsedTimer still;
    still.start();
    while (!test::waitInLoop(done, 200)) {
        auto now = progress();
        if (now != last) {
            last = std::move(now);
            still.restart();
        } else if (still.elapsed() > 60000) {
            return false;
        }
    }
    return true;
}

// Starts a navigation of the page to the address and waits for that navigation to end, not for
// the end of one that was under way before; whether it loaded. Behind a flood of texts the wait
// runs the event loop, which takes them in as fast as they come (see test::waitInLoop).
bool navigateAndWait(QWebEnginePage* page, const QUrl& url, const std::function<void()>& start,
                     bool behindAFlood = false) {
    std::optional<bool> loaded;
    const auto connection = QObject::connect(
        page, &QWebEnginePage::loadingChanged, page, [&](const QWebEngineLoadingInfo& info) {
            if (!loaded && info.status() != QWebEngineLoadingInfo::LoadStartedStatus &&
                info.url().matches(url, QUrl::StripTrailingSlash)) {
                loaded = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
            }
        });
    start();
    const auto ended = [&] { return loaded.has_value(); };
    EXPECT_TRUE(test::waitInLoop(ended, behindAFlood ? kFloodRoundTripMs : kWaitMs))
        << url.toString().toStdString();
    QObject::disconnect(connection);
    return loaded.value_or(false);
}

struct WebFixture : ::testing::Test {
    WebFixture() {
        native.trustedOrigins().setServiceAddress(service.url("/v7"));
        native.setMessageHandler(
            [this](const std::string& message) { messages.push_back(message); });
        native.setBusyHandler([this](bool busy) { busyStates.push_back(busy); });
        view.resize(800, 600);
        view.show();
    }

    QWebEnginePage* enginePage() { return static_cast<BridgePage&>(viewModel.page()).enginePage(); }

    // Loads an address the way the application does and waits for that navigation to end: the
    // end of one that was still under way before (a navigation it replaces, a blank page) is no
    // sign that the document asked for is there.
    bool loadAndWait(const QUrl& url, bool trusted = true) {
        return startAndWait(url, [&] {
            if (trusted) {
                viewModel.load(url);
            } else {
                viewModel.page().load(url);
            }
        });
    }
    // Starts a navigation to the address and waits for it to end; whether it loaded.
    bool startAndWait(const QUrl& url, const std::function<void()>& start,
                      bool behindAFlood = false) {
        return navigateAndWait(enginePage(), url, start, behindAFlood);
    }

    std::vector<std::string> answers(std::size_t count) {
        EXPECT_TRUE(test::waitInLoop(
            [&] { return evaluate(enginePage(), "answers.length").toInt() >= int(count); },
            kWaitMs));
        bool inRange = false;
        QStringList texts = evaluate(enginePage(), "answers").toStringList();
        return test::withoutTimes(texts, m_start, test::nowSeconds(), &inRange);
    }

    std::uint32_t m_start = test::nowSeconds();
    test::TestPlatform platform;
    test::PageServer service;
    test::PageServer elsewhere;
    Native native;
    BrowserViewModel viewModel{native, "libraries"};
    WebView view{&viewModel, viewModel.webView()};
    std::vector<std::string> messages;
    std::vector<bool> busyStates;
};

TEST_F(WebFixture, PagePostingDuringLoadGetsExactAnswersInOrderAndIsShownOnceLoaded) {
    native.setMethod(BridgeNamespace::application, "echo", [](const BridgeCall& call) {
        const auto config = jsonSerializeObject<IdConfig>(call.params);
        if (config) {
            call.answer(createResponse<IdConfig>(config, 200, "ok"));
        }
    });
    service.page("/start", kPageHead + R"(<body><script>
window.returned = post({method: 'foo.bar', callback: 'cb'});
post({method: 'application.echo', params: '{"id":"x"}', callback: 'cb', extra: [1, {deep: NaN}]});
post({method: 'application.echo', params: '{"id":"y"}', callback: NaN});
post({method: 'application.echo', params: '{"id":"z"}', callback: 'cb', extra: [Infinity]});
post('application.echo');
post(12);
post({method: 'application.echo', params: {id: 'object'}, callback: 'cb'});
post({method: 'application.echo', params: '{"id":3}', callback: 'cb'});
post({method: 'application.noSuchMethod', callback: 'cb'});
</script></body></html>)");

    DragWebView* webView = viewModel.webView();
    ASSERT_NE(webView, nullptr);
    EXPECT_TRUE(webView->isHidden());
    EXPECT_TRUE(loadAndWait(service.url("/start")));
    EXPECT_FALSE(webView->isHidden());
    EXPECT_FALSE(viewModel.isLoading());
    EXPECT_EQ(busyStates, (std::vector<bool>{true, false}));

    EXPECT_EQ(
        answers(3),
        (std::vector<std::string>{
            R"({"body":"The method foo.bar does not exist","code":200,"message":"ok","traces":"","time":T})",
            R"({"body":{"id":"x"},"code":200,"message":"ok","traces":"","time":T})",
            R"({"body":"The method noSuchMethod does not exist","code":200,"message":"ok","traces":"","time":T})"}));
    // postMessage returns at once, with nothing.
    EXPECT_EQ(evaluate(enginePage(), "typeof window.returned").toString(), "undefined");
}

TEST_F(WebFixture, DebuggerSwitchesTheContextMenu) {
    service.page("/start", kPageHead + "<body>x</body></html>");
    const QString attribute = "String(document.body.getAttribute('oncontextmenu'))";

    EXPECT_TRUE(loadAndWait(service.url("/start")));
    EXPECT_EQ(evaluate(enginePage(), attribute).toString(), "event.preventDefault();");
    // The keyboard's menu (Shift+F10, the Menu key) is asked of the view, past the page's
    // script, the same way as a right click beside the body: the view opens nothing.
    auto* view = viewModel.webView();
    ASSERT_EQ(view->contextMenuPolicy(), Qt::CustomContextMenu);
    emit view->customContextMenuRequested(QPoint(5, 5));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(view->findChild<QMenu*>(), nullptr);

    platform.settings.setBoolean("Debugger", true);
    EXPECT_TRUE(loadAndWait(service.url("/start")));
    EXPECT_EQ(evaluate(enginePage(), attribute).toString(), "null");
}

TEST_F(WebFixture, DeveloperToolsWindow_ClosesWithCtrlWItsOwnCloseButtonAndTheWindowManager) {
    service.page("/start", kPageHead + "<body>x</body></html>");
    BridgePage page(native, BridgePage::Options{.developerTools = true});
    QSignalSpy finished(&page, &JsPage::loadFinished);
    page.load(service.url("/start"));
    ASSERT_TRUE(finished.wait(kWaitMs));

    struct Case {
        const char* how;
        std::function<void(QWebEngineView&)> close;
    };
    const std::vector<Case> cases{
        // Where the keyboard is while the tools are used: in their page.
        {"Ctrl+W",
         [](QWebEngineView& tools) {
             QApplication::setActiveWindow(&tools);
             QTest::keyClick(tools.focusProxy(), Qt::Key_W, Qt::ControlModifier);
         }},
        // What the close button in the tools' own tool bar calls.
        {"the tools' close button",
         [](QWebEngineView& tools) {
             tools.page()->runJavaScript("InspectorFrontendHost.closeWindow()");
         }},
        // What the window manager's close button sends.
        {"the window manager",
         [](QWebEngineView& tools) {
             QCloseEvent close;
             QCoreApplication::sendEvent(tools.windowHandle(), &close);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        page.openDeveloperTools();
        QWebEngineView* tools = page.developerToolsWindow();
        ASSERT_NE(tools, nullptr);
        ASSERT_TRUE(tools->isVisible());
        ASSERT_TRUE(test::waitInLoop(
            [&] {
                return tools->focusProxy() &&
                       evaluate(tools->page(), "typeof InspectorFrontendHost.closeWindow")
                               .toString() == "function";
            },
            kWaitMs));
        c.close(*tools);
        EXPECT_TRUE(test::waitInLoop([&] { return !tools->isVisible(); }, kWaitMs));
    }
}

TEST_F(WebFixture, NewWindowsOfWebAddressesOpenInTheDefaultBrowserOnly) {
    service.page("/start", kPageHead + "<body>x</body></html>");
    EXPECT_TRUE(loadAndWait(service.url("/start")));
    evaluate(enginePage(),
             "window.first = window.open('file:///etc/passwd');"
             "window.second = window.open('https://example.test/doc?a=1'); 1");
    EXPECT_TRUE(test::waitInLoop([&] { return !platform.workspace.urls().empty(); }, kWaitMs));
    EXPECT_EQ(platform.workspace.urls(), std::vector<std::string>{"https://example.test/doc?a=1"});
    EXPECT_EQ(enginePage()->url(), service.url("/start"));
}

TEST_F(WebFixture, MessageUrlReachesTheMessageHandlerAndIsRefused) {
    service.page("/start", kPageHead + "<body>x</body></html>");
    EXPECT_TRUE(loadAndWait(service.url("/start")));
    evaluate(enginePage(),
             "location.href = 'orvane://message/send?message=' + "
             "encodeURIComponent('{\"action\":\"close\"}'); 1");
    EXPECT_TRUE(test::waitInLoop([&] { return !messages.empty(); }, kWaitMs));
    EXPECT_EQ(messages, std::vector<std::string>{R"({"action":"close"})"});
    // Other schemes are refused too; the page stays where it was and keeps working.
    evaluate(enginePage(), "location.href = 'mailto:someone@example.test'; 1");
    EXPECT_EQ(evaluate(enginePage(), "document.title").toString(), "t");
    EXPECT_EQ(enginePage()->url(), service.url("/start"));
    EXPECT_TRUE(platform.workspace.urls().empty());
}

TEST_F(WebFixture, SubFramesAndUntrustedOriginsGetNoAnswer) {
    const std::string frame = R"(<!doctype html><script>
var report = {webkit: typeof window.webkit, qt: typeof qt};
try { window.webkit.messageHandlers.external.postMessage({method: 'frame.post', callback: 'cb'}); }
catch (error) { report.error = 'threw'; }
parent.postMessage(JSON.stringify(report), '*');
</script>)";
    service.page("/frame", frame);
    elsewhere.page("/frame", frame);
    service.page("/start", kPageHead + R"(<body><script>
window.reports = [];
window.addEventListener('message', function (event) { reports.push(event.data); });
</script><iframe src=")" + service.url("/frame").toString().toStdString() +
                               R"("></iframe><iframe src=")" +
                               elsewhere.url("/frame").toString().toStdString() +
                               R"("></iframe></body></html>)");
    EXPECT_TRUE(loadAndWait(service.url("/start")));
    EXPECT_TRUE(test::waitInLoop(
        [&] { return evaluate(enginePage(), "reports.length").toInt() == 2; }, kWaitMs));
    for (const auto& report : evaluate(enginePage(), "reports").toStringList()) {
        EXPECT_EQ(report, R"({"webkit":"undefined","qt":"undefined","error":"threw"})");
    }

    // The main frame's own message comes after the frames' attempts, and alone.
    evaluate(enginePage(), "post({method: 'main.post', callback: 'cb'}); 1");
    EXPECT_EQ(answers(1).size(), 1u);
    EXPECT_NE(evaluate(enginePage(), "answers[0]").toString().indexOf("main.post"), -1);
    EXPECT_EQ(evaluate(enginePage(), "answers.length").toInt(), 1);

    // A page of another origin reached from the trusted one is not heard: its message reaches no
    // handler, and no answer comes. It is sent straight over the transport, so that it has
    // arrived when the script's value comes back.
    elsewhere.page("/start", kPageHead + "<body>x</body></html>");
    std::vector<json::Json> received;
    viewModel.page().setScriptMessageHandler(
        [&](const json::Json& body, const JsPage::MessageSource& source) {
            received.push_back(body);
            native.dispatch(&viewModel.page(), source, body, "libraries");
        });
    ASSERT_TRUE(startAndWait(elsewhere.url("/start"), [&] {
        evaluate(enginePage(), "location.href = '" + elsewhere.url("/start").toString() + "'; 1");
    }));
    EXPECT_EQ(enginePage()->url(), elsewhere.url("/start"));
    // Nothing of the channel is in its reach; sent past its handler, straight over the channel
    // from the application's own world, its message is not heard either.
    EXPECT_EQ(evaluate(enginePage(), "typeof qt").toString(), "undefined");
    addDirectSender(enginePage());
    evaluateInBridgeWorld(enginePage(),
                          "direct.postDocumentMessages(documentName, "
                          "['{\"method\":\"sx.y\",\"callback\":\"scb\"}']); 1");
    test::drainMainQueue();
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(evaluate(enginePage(), "answers.length").toInt(), 0);
}

TEST_F(WebFixture, SiblingHostOfTheServiceOverHttpsIsHeardAndLookAlikesAreNot) {
    // Served over TLS with the certificate the engine accepts; every name below "orvane.test" and
    // ".evil" reaches the server on loopback (see the test main).
    const char* certificate = std::getenv("ORVANE_TEST_TLS_CERTIFICATE");
    const char* key = std::getenv("ORVANE_TEST_TLS_KEY");
    ASSERT_TRUE(certificate && key);
    test::PageServer secure(certificate, key);
    const auto at = [](const char* scheme, const char* host, int port, const char* path) {
        return QUrl(QString("%1://%2:%3%4").arg(scheme, host).arg(port).arg(path));
    };
    const int securePort = secure.url("/").port();
    native.trustedOrigins().setServiceAddress(at("https", "api.orvane.test", securePort, "/v7"));
    secure.page("/start", kPageHead + "<body>x</body></html>");
    service.page("/start", kPageHead + "<body>x</body></html>");
    const auto messageUrl = [](const char* text) {
        return "location.href = 'orvane://message/send?message=' + encodeURIComponent('" +
               QString(text) + "'); 1";
    };

    // The account host beside the API host: its posts are answered, its message URLs handled.
    EXPECT_TRUE(loadAndWait(at("https", "account.orvane.test", securePort, "/start")));
    evaluate(enginePage(), "post({method: 'foo.bar', callback: 'cb'}); 1");
    EXPECT_EQ(answers(1),
              std::vector<std::string>{R"({"body":"The method foo.bar does not exist","code":200,)"
                                       R"("message":"ok","traces":"","time":T})"});
    evaluate(enginePage(), messageUrl(R"({\"action\":\"signedOut\"})"));
    ASSERT_TRUE(test::waitInLoop([&] { return !messages.empty(); }, kWaitMs));
    EXPECT_EQ(messages, std::vector<std::string>{R"({"action":"signedOut"})"});

    // A look-alike host over https, and the sibling over plain http: nothing they send is heard.
    std::vector<json::Json> received;
    viewModel.page().setScriptMessageHandler(
        [&](const json::Json& body, const JsPage::MessageSource& source) {
            received.push_back(body);
            native.dispatch(&viewModel.page(), source, body, "libraries");
        });
    for (const QUrl& url : {at("https", "api.orvane.test.evil", securePort, "/start"),
                            at("http", "account.orvane.test", service.url("/").port(), "/start")}) {
        EXPECT_TRUE(loadAndWait(url, false)) << url.toString().toStdString();
        evaluate(enginePage(), messageUrl(R"({\"action\":\"close\"})"));
        evaluate(enginePage(), "post({method: 'x.y', callback: 'cb'}); 1");
        EXPECT_EQ(evaluate(enginePage(), "typeof qt").toString(), "undefined");
        addDirectSender(enginePage());
        evaluateInBridgeWorld(enginePage(),
                              "direct.postDocumentMessages(documentName, "
                              "['{\"method\":\"sx.y\",\"callback\":\"scb\"}']); 1");
        test::drainMainQueue();
        EXPECT_TRUE(received.empty()) << url.toString().toStdString();
        EXPECT_EQ(evaluate(enginePage(), "answers.length").toInt(), 0);
    }

    // Back on the account host, a last message URL comes after the refused ones, and alone.
    EXPECT_TRUE(loadAndWait(at("https", "account.orvane.test", securePort, "/start")));
    evaluate(enginePage(), messageUrl(R"({\"action\":\"last\"})"));
    ASSERT_TRUE(test::waitInLoop([&] { return messages.size() >= 2; }, kWaitMs));
    EXPECT_EQ(messages,
              (std::vector<std::string>{R"({"action":"signedOut"})", R"({"action":"last"})"}));
}

TEST_F(WebFixture, PageWhoseCertificateDoesNotVerifyIsNotLoaded) {
    QTemporaryDir folder;
    const std::string certificate = folder.filePath("cert.pem").toStdString();
    const std::string key = folder.filePath("key.pem").toStdString();
    ASSERT_FALSE(test::writeSelfSignedCertificate(certificate, key).empty());
    test::PageServer secure(certificate, key);
    secure.page("/start", kPageHead + R"(<body><script>document.title = 'loaded';
post({method: 'x.y', callback: 'cb'});</script></body></html>)");

    test::LogCapture log;
    EXPECT_FALSE(loadAndWait(secure.url("/start")));
    EXPECT_NE(evaluate(enginePage(), "document.title").toString(), "loaded");
    // The failed load still ends the busy state and shows the view (with the engine's error page).
    EXPECT_FALSE(viewModel.isLoading());
    EXPECT_FALSE(viewModel.webView()->isHidden());
    // The log says so from a function a reader can find by its name.
    const auto lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("ERROR BridgePage.refuseCertificate:") &&
               line.find(" - refuse the certificate of ") != std::string::npos;
    })) << ::testing::PrintToString(lines);
}

TEST_F(WebFixture, FailedNavigationClearsTheFlagsAndShowsTheView) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QUrl nowhere(QString("http://127.0.0.1:%1/").arg(closed.serverPort()));
    closed.close();

    EXPECT_FALSE(loadAndWait(nowhere));
    EXPECT_FALSE(viewModel.isLoading());
    EXPECT_FALSE(viewModel.webView()->isHidden());
    ASSERT_FALSE(busyStates.empty());
    EXPECT_FALSE(busyStates.back());
}

TEST_F(WebFixture, BrowserWindowsKeepOneModelPerIdAndThePageLessModelHasNoBridge) {
    BrowserViewModel& user = native.ensureWebBrowser("user");
    EXPECT_EQ(&native.ensureWebBrowser("user"), &user);
    EXPECT_EQ(native.webBrowser("user"), &user);
    EXPECT_EQ(user.id(), "user");
    EXPECT_EQ(native.webBrowser("other"), nullptr);

    WebViewModel web(native);
    service.page("/plain", "<!doctype html><title>p</title>");
    QSignalSpy finished(web.page().enginePage(), &QWebEnginePage::loadFinished);
    web.page().load(service.url("/plain"));
    ASSERT_TRUE(finished.wait(kWaitMs));
    EXPECT_EQ(evaluate(web.page().enginePage(), "typeof window.webkit").toString(), "undefined");
}

// In the real engine a page's running download ends when the page goes away: the server sends
// some bytes and then nothing, and every fetch has ended long before a transfer limit would end
// it, with no file left.
TEST_F(WebFixture, APagesDownloadEndsWhenThePageGoesAway) {
    struct Case {
        const char* name;
        std::function<void()> leave;
    };
    const std::vector<Case> cases{
        {"the page goes to another origin",
         [this] {
             ASSERT_TRUE(startAndWait(elsewhere.url("/other"), [this] {
                 evaluate(enginePage(),
                          "location.assign('" + elsewhere.url("/other").toString() + "'); 1");
             }));
             ASSERT_EQ(viewModel.url(), elsewhere.url("/other"));
         }},
        // Once the blank page has replaced it: the page's document ends then.
        {"its window closes",
         [this] {
             ASSERT_TRUE(startAndWait(navigation::blankPage(), [this] { viewModel.blank(); }));
         }},
        {"it reloads",
         [this] {
             ASSERT_TRUE(startAndWait(service.url("/library"), [this] { viewModel.reload(); }));
         }},
        {"it goes to another page of its origin",
         [this] {
             ASSERT_TRUE(startAndWait(service.url("/shapes"), [this] {
                 evaluate(enginePage(),
                          "location.assign('" + service.url("/shapes").toString() + "'); 1");
             }));
         }},
    };
    test::StandIn files;
    files.serveFile(
        "/files/Stalled.pptx",
        test::FileReply{.content = test::letters(100000), .chunkSize = 1000, .stallAfter = 5000});
    service.page("/library", kPageHead + "<body></body></html>");
    service.page("/shapes", kPageHead + "<body></body></html>");
    elsewhere.page("/other", "<!doctype html><title>o</title>");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        files.clearRequests();
        ASSERT_TRUE(loadAndWait(service.url("/library")));
        const std::string download =
            "post({method: 'client.download', params: "
            "JSON.stringify({url: '" +
            files.origin() + "/files/Stalled.pptx'})}); 1";
        evaluate(enginePage(), QString::fromStdString(download));
        // The page's message is handled from the event loop: it runs while this waits.
        ASSERT_TRUE(test::waitInLoop(
            [&] { return files.waitForRequests(1, std::chrono::milliseconds(0)); }, kWaitMs));
        c.leave();
        EXPECT_TRUE(ContentFetcher::shared().waitForIdle(std::chrono::seconds(15)));
        EXPECT_FALSE(
            std::filesystem::exists(platform::temporaryDirectory() / "files" / "Stalled.pptx"));
    }
}

// The ways a document goes away while its work is under way, each ending with the page loaded
// again where the test can look: in a browser window that closed, the blank page.
struct Leaving {
    const char* name;
    std::function<void(WebFixture&)> leave;
};

std::vector<Leaving> waysToLeave() {
    return {
        {"its window closes",
         [](WebFixture& f) {
             ASSERT_TRUE(f.startAndWait(navigation::blankPage(), [&] { f.viewModel.blank(); }));
         }},
        {"it reloads",
         [](WebFixture& f) {
             ASSERT_TRUE(f.startAndWait(f.service.url("/library"), [&] { f.viewModel.reload(); }));
         }},
        {"it goes to another page of its origin",
         [](WebFixture& f) {
             ASSERT_TRUE(f.startAndWait(f.service.url("/shapes"), [&] {
                 evaluate(f.enginePage(),
                          "location.assign('" + f.service.url("/shapes").toString() + "'); 1");
             }));
         }},
    };
}

// Answers every alert that is up or comes up, closing it without a button.
void closeEveryAlert(test::TestPlatform& platform) {
    for (int round = 0; round < 3; ++round) {
        test::drainMainQueue();
    }
    while (platform.dialogs.answerHeldAlert(std::nullopt)) {
        for (int round = 0; round < 3; ++round) {
            test::drainMainQueue();
        }
    }
}

void writeText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Inserts the page asked for, some fetching and more waiting their turn, end with the document:
// the running fetches stop, nothing more is fetched, inserted, asked or answered, and of the files
// at the fetched paths none is new; a file that was there before and one beside them stay.
TEST_F(WebFixture, APagesInsertsEndWithItsDocument) {
    using namespace std::chrono_literals;
    platform.chooseHost("powerPoint");
    platform.installPowerPoint();
    test::ScopedCurrentKind current(ApplicationKind::powerPoint);
    constexpr int kInserts = 40;
    test::StandIn files;
    const auto path = [](int i) { return "/files/Insert" + std::to_string(i) + ".png"; };
    for (int i = 0; i < kInserts; ++i) {
        files.serveFile(path(i), test::FileReply{"picture " + std::to_string(i)});
    }
    service.page("/library", kPageHead + "<body></body></html>");
    service.page("/shapes", kPageHead + "<body></body></html>");
    const auto folder = platform::temporaryDirectory() / "files";
    writeText(folder / "Insert0.png", "earlier");
    writeText(folder / "Beside.png", "beside");
    const std::string insert = "for (let i = 0; i < " + std::to_string(kInserts) +
                               "; ++i) post({method: 'libraries.addPicture', callback: 'cb', "
                               "params: JSON.stringify({id: 'p' + i, url: '" +
                               files.origin() + "/files/Insert' + i + '.png'})}); 1";
    for (const auto& way : waysToLeave()) {
        SCOPED_TRACE(way.name);
        for (int i = 0; i < kInserts; ++i) {
            files.holdRequests(path(i));
        }
        files.clearRequests();
        ASSERT_TRUE(loadAndWait(service.url("/library")));
        evaluate(enginePage(), QString::fromStdString(insert));
        ASSERT_TRUE(test::waitInLoop(
            [&] {
                for (int i = 0; i < kInserts; ++i) {
                    if (files.waitForHeld(path(i), 1, 0ms)) {
                        return true;
                    }
                }
                return false;
            },
            kWaitMs));
        way.leave(*this);
        // Those fetching stop at once, long before the stand-in would let them go.
        EXPECT_TRUE(ContentFetcher::shared().waitForIdle(15s));
        for (int i = 0; i < kInserts; ++i) {
            files.releaseHeld(path(i));
        }
        ASSERT_TRUE(ContentFetcher::shared().waitForIdle(60s));
        for (int round = 0; round < 3; ++round) {
            test::drainMainQueue();
        }
        // At most those that had their turn were asked for; the others never.
        EXPECT_LE(files.requests().size(), std::size_t(kMaxInsertsInFlight));
        EXPECT_TRUE(platform.scripts.executed().empty());
        EXPECT_TRUE(platform.dialogs.alerts().empty());
        EXPECT_EQ(evaluate(enginePage(), "String(window.answers && answers.length)").toString(),
                  viewModel.url() == navigation::blankPage() ? "undefined" : "0");
        for (int i = 1; i < kInserts; ++i) {
            EXPECT_FALSE(std::filesystem::exists(folder / ("Insert" + std::to_string(i) + ".png")))
                << i;
        }
        EXPECT_EQ(readText(folder / "Insert0.png"), "earlier");
        EXPECT_EQ(readText(folder / "Beside.png"), "beside");
    }
}

// Inserts whose files have come and that wait for the user when the document goes away: once the
// user has answered, they insert nothing, offer nothing for saving, and remove the files they
// fetched, but not a file that has taken the place of one since, nor a file beside them.
TEST_F(WebFixture, InsertsWaitingForTheUserWhenTheDocumentGoesRemoveOnlyTheirOwnFiles) {
    using namespace std::chrono_literals;
    platform.chooseHost("none");
    test::ScopedCurrentKind current(ApplicationKind::none);
    platform.dialogs.holdAlerts(true);
    test::StandIn files;
    const std::vector<std::string> decks{"A", "B", "C"};
    for (const auto& deck : decks) {
        files.serveFile("/files/Deck" + deck + ".pptx", test::FileReply{"deck " + deck});
    }
    service.page("/library", kPageHead + "<body></body></html>");
    service.page("/shapes", kPageHead + "<body></body></html>");
    const auto folder = platform::temporaryDirectory() / "files";
    writeText(folder / "Beside.pptx", "beside");
    for (const auto& way : waysToLeave()) {
        SCOPED_TRACE(way.name);
        const std::size_t alerts = platform.dialogs.alerts().size();
        ASSERT_TRUE(loadAndWait(service.url("/library")));
        for (const auto& deck : decks) {
            evaluate(enginePage(),
                     QString::fromStdString("post({method: 'libraries.addPresentation', callback: "
                                            "'cb', params: JSON.stringify({id: '" +
                                            deck + "', url: '" + files.origin() + "/files/Deck" +
                                            deck + ".pptx'})}); 1"));
        }
        ASSERT_TRUE(test::waitInLoop(
            [&] {
                return std::ranges::all_of(decks, [&](const std::string& deck) {
                    return readText(folder / ("Deck" + deck + ".pptx")) == "deck " + deck;
                });
            },
            kWaitMs));
        ASSERT_TRUE(ContentFetcher::shared().waitForIdle(15s));
        test::drainMainQueue();
        // The reminder is up; every insert waits for its answer.
        ASSERT_TRUE(test::waitInLoop([&] { return platform.dialogs.alerts().size() == alerts + 1; },
                                     kWaitMs));
        // Another fetch of the same path has put its own file there meanwhile.
        std::filesystem::remove(folder / "DeckC.pptx");
        writeText(folder / "DeckC.pptx", "another deck C");

        way.leave(*this);
        closeEveryAlert(platform);
        EXPECT_FALSE(std::filesystem::exists(folder / "DeckA.pptx"));
        EXPECT_FALSE(std::filesystem::exists(folder / "DeckB.pptx"));
        EXPECT_EQ(readText(folder / "DeckC.pptx"), "another deck C");
        EXPECT_EQ(readText(folder / "Beside.pptx"), "beside");
        EXPECT_TRUE(platform.dialogs.savePanels().empty());
        std::filesystem::remove(folder / "DeckC.pptx");
    }
}

// Everything the page's document has evaluated as an answer, once `count` have come, times as T.
std::vector<std::string> answersIn(QWebEnginePage* page, std::size_t count, std::uint32_t since) {
    EXPECT_TRUE(test::waitInLoop(
        [&] { return evaluate(page, "answers.length").toInt() >= int(count); }, kWaitMs));
    bool inRange = false;
    const QStringList texts = evaluate(page, "answers").toStringList();
    return test::withoutTimes(texts, since, test::nowSeconds(), &inRange);
}

// An answer that waits for the user goes to the document that asked, and to no later one of the
// same origin: neither after a reload or a navigation, nor in a window closed and opened again.
// Changes within the document (its fragment, its history entry) and the messages it sends by
// address keep it the same document.
TEST_F(WebFixture, AnAnswerReachesOnlyTheDocumentThatAsked) {
    platform.chooseHost("keynote");
    test::ScopedCurrentKind current(ApplicationKind::keynote);
    platform.dialogs.holdAlerts(true);
    service.page("/library", kPageHead + "<body></body></html>");
    service.page("/shapes", kPageHead + "<body></body></html>");
    BrowserViewModel& window = native.ensureWebBrowser("user");
    QWebEnginePage* windowPage = static_cast<BridgePage&>(window.page()).enginePage();
    // Counted, so that the test knows when both requests have arrived.
    std::size_t dispatched = 0;
    for (BrowserViewModel* model : {&viewModel, &window}) {
        model->page().setScriptMessageHandler(
            [&, model](const json::Json& body, const JsPage::MessageSource& source) {
                ++dispatched;
                native.dispatch(&model->page(), source, body, model->id());
            });
    }
    const auto loadWindow = [&](const char* path) {
        ASSERT_TRUE(navigateAndWait(windowPage, service.url(path),
                                    [&] { window.load(service.url(path)); }));
    };
    const std::string check =
        "post({method: 'application.checkChoicedApplicationKind', "
        "callback: 'cb'}); 1";
    const std::string unknown = R"({"body":"The method foo.bar does not exist","code":200,)"
                                R"("message":"ok","traces":"","time":T})";
    const std::string unsupported =
        R"({"body":{"IsSupport":false},"code":200,"message":"ok","traces":"","time":T})";
    struct Case {
        const char* name;
        std::function<void()> leave;
        bool sameDocument;
    };
    const std::vector<Case> cases{
        {"the library goes to another page of its origin, the window closes and opens another",
         [&] {
             waysToLeave()[2].leave(*this);
             window.blank();
             loadWindow("/shapes");
         },
         false},
        {"the library reloads, the window closes and opens the same page again",
         [&] {
             waysToLeave()[1].leave(*this);
             window.blank();
             loadWindow("/library");
         },
         false},
        {"both change their fragment and history entry and send a message by address",
         [&] {
             for (QWebEnginePage* page : {enginePage(), windowPage}) {
                 evaluate(page,
                          "location.hash = 'part'; history.pushState({}, '', '#other'); "
                          "location.href = 'orvane://message/send?message=' + "
                          "encodeURIComponent('{\"action\":\"x\"}'); 1");
             }
             ASSERT_TRUE(test::waitInLoop([&] { return messages.size() >= 2; }, kWaitMs));
             test::drainMainQueue();
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t since = test::nowSeconds();
        const std::size_t alerts = platform.dialogs.alerts().size();
        messages.clear();
        ASSERT_TRUE(loadAndWait(service.url("/library")));
        loadWindow("/library");
        dispatched = 0;
        evaluate(enginePage(), QString::fromStdString(check));
        evaluate(windowPage, QString::fromStdString(check));
        // Both ask the one question that is up.
        ASSERT_TRUE(test::waitInLoop([&] { return dispatched == 2; }, kWaitMs));
        ASSERT_EQ(platform.dialogs.alerts().size(), alerts + 1);
        c.leave();
        closeEveryAlert(platform);
        // An answer that went now would come before the next one.
        for (QWebEnginePage* page : {enginePage(), windowPage}) {
            evaluate(page, "post({method: 'foo.bar', callback: 'cb'}); 1");
            const auto expected = c.sameDocument ? std::vector<std::string>{unsupported, unknown}
                                                 : std::vector<std::string>{unknown};
            EXPECT_EQ(answersIn(page, expected.size(), since), expected);
        }
    }
}

// What waits to be handled from one page is bounded: a message the page sends while earlier ones
// wait, past the bound, is dropped, the first of the burst logged once, and the page keeps
// working; a burst up to the bound, and a batch of a few hundred inserts, are handled whole. Each
// burst is sent in one go, so nothing of it is handled before its last message is sent.
TEST_F(WebFixture, WhatWaitsFromAPageIsBoundedAndABatchOfInsertsIsHandledWhole) {
    constexpr long long bound = scriptmessage::kMaxWaitingUnits;
    constexpr long long mebi = 1 << 20;
    service.page("/burst", kPageHead + R"(<body><script>
// A text in the transport's form, as the page sends it.
function encoded(body) {
  return JSON.stringify(body, function (key, value) {
    return typeof value === 'string' ? 's' + value : value;
  });
}
function request(units) {
  var empty = encoded({method: 'application.getName', params: '', callback: 'cb'}).length;
  return {method: 'application.getName', params: 'x'.repeat(units - empty), callback: 'cb'};
}
// `count` requests, all of `each` units but the last, of `last`.
function burst(count, each, last) {
  var body = request(each);
  for (var i = 0; i < count - 1; ++i) { post(body); }
  post(request(last));
}
</script></body></html>)");
    struct Case {
        const char* name;
        long long count;
        long long each;
        long long last;
        long long handled;
    };
    const std::vector<Case> cases{
        {"a batch of 300 requests of an insert's size", 300, 2048, 2048, 300},
        {"texts that fill the bound", 32, bound / 32, bound / 32, 32},
        {"the last a unit over it", 32, bound / 32, bound / 32 + 1, 31},
        {"200 texts of a mebibyte", 200, mebi + 64, mebi + 64, bound / (mebi + 64)},
    };
    auto* receiver =
        static_cast<BridgePage&>(viewModel.page()).findChild<scriptmessage::Receiver*>();
    ASSERT_NE(receiver, nullptr);
    const auto heardCount = [&] {
        return evaluate(enginePage(), "answers.length", kFloodRoundTripMs).toLongLong();
    };
    // Until the page has heard `count` answers, for as long as the application gets on.
    const auto waitForAnswers = [&](long long count) {
        return waitWhileAdvancing(
            [&] { return heardCount() >= count; },
            [&] { return std::pair(heardCount(), receiver->waitingUnits()); });
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(loadAndWait(service.url("/burst")));
        test::LogCapture log;
        evaluate(enginePage(), QStringLiteral("setTimeout(function () { burst(%1, %2, %3); }); 1")
                                   .arg(c.count)
                                   .arg(c.each)
                                   .arg(c.last));
        ASSERT_TRUE(waitForAnswers(c.handled));
        // Handled in order: once a later request is answered, every one sent before it has been.
        evaluate(enginePage(), "post({method: 'application.getName', callback: 'cb'}); 1",
                 kFloodRoundTripMs);
        ASSERT_TRUE(waitForAnswers(c.handled + 1));
        const auto heard = answers(static_cast<std::size_t>(c.handled + 1));
        EXPECT_EQ(heard.size(), static_cast<std::size_t>(c.handled + 1));
        EXPECT_EQ(std::count(heard.begin(), heard.end(), heard.front()),
                  static_cast<std::ptrdiff_t>(heard.size()));
        const auto messages = log.messages();
        EXPECT_EQ(std::count_if(
                      messages.begin(), messages.end(),
                      [](const std::string& m) { return m.starts_with("drop page messages: "); }),
                  c.handled < c.count ? 1 : 0);
    }
}

// A page of the stand-in that keeps its answers and the events of its downloads, with a link to an
// attachment and a form that posts to the page's own address with a fragment.
const std::string kKeepingPage = kPageHead + R"(<body>
<a id="attachment" href="/files/Attachment.pptx">deck</a>
<form id="again" method="post" action="/pages/library.html#f"><input name="x" value="1"></form>
<script>
window.events = [];
function keep(event) { events.push(JSON.stringify(event)); }
</script></body></html>)";

// Serves the page and the replies its navigations meet, and has the bridge trust the stand-in.
void serveKeepingPage(WebFixture& f, test::StandIn& files) {
    f.native.trustedOrigins().setServiceAddress(QUrl(QString::fromStdString(files.apiBase())));
    files.serveFile(
        "/pages/library.html",
        test::FileReply{.content = kKeepingPage, .contentType = "text/html; charset=utf-8"});
    files.setReply("/files/Attachment.pptx",
                   test::Reply{.status = 200,
                               .contentType = "application/octet-stream",
                               .body = "deck",
                               .headers = {{"Content-Disposition",
                                            "attachment; filename=\"Attachment.pptx\""}}});
    files.setReply(
        "/empty",
        test::Reply{.status = 204, .contentType = "text/plain", .body = "", .headers = {}});
    files.setReply("/mail", test::Reply::redirect("mailto:someone@example.test"));
    files.serveFile("/slow", test::FileReply{.content = kKeepingPage,
                                             .contentType = "text/html; charset=utf-8"});
}

QUrl keepingPageUrl(const test::StandIn& files, const std::string& rest = "") {
    return QUrl(QString::fromStdString(files.origin() + "/pages/library.html" + rest));
}

// How often the engine has ended a navigation of the page, whether it loaded or not.
struct EndedNavigations {
    explicit EndedNavigations(QWebEnginePage* page)
        : connection(QObject::connect(page, &QWebEnginePage::loadingChanged, page,
                                      [this](const QWebEngineLoadingInfo& info) {
                                          ended += info.status() !=
                                                   QWebEngineLoadingInfo::LoadStartedStatus;
                                      })) {}
    ~EndedNavigations() { QObject::disconnect(connection); }
    QMetaObject::Connection connection;
    int ended = 0;
};

// Turns down every question a page asks before it is left, as a user who stays would.
class StayOnThePage : public QObject {
public:
    StayOnThePage() { qApp->installEventFilter(this); }
    ~StayOnThePage() override { qApp->removeEventFilter(this); }
    int refused = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = event->type() == QEvent::Show ? qobject_cast<QMessageBox*>(watched) : nullptr;
        if (box) {
            QMetaObject::invokeMethod(
                box,
                [this, box] {
                    for (QAbstractButton* button : box->buttons()) {
                        const auto role = box->buttonRole(button);
                        if (role == QMessageBox::RejectRole || role == QMessageBox::NoRole) {
                            ++refused;
                            button->click();
                            return;
                        }
                    }
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

// The navigations of a page that load no document, each started and waited for until the engine
// has given it up: the page stays the document it was.
struct LoadingNothing {
    const char* name;
    std::function<void(WebFixture&, test::StandIn&)> navigate;
};

void navigateToNothing(WebFixture& f, const QString& script) {
    EndedNavigations navigations(f.enginePage());
    evaluate(f.enginePage(), script + "; 1");
    ASSERT_TRUE(test::waitInLoop([&] { return navigations.ended > 0; }, kWaitMs));
}

std::vector<LoadingNothing> waysToLoadNothing() {
    return {
        {"a click on a link to an attachment",
         [](WebFixture& f, test::StandIn&) {
             navigateToNothing(f, "document.getElementById('attachment').click()");
         }},
        {"the address of an attachment",
         [](WebFixture& f, test::StandIn&) {
             navigateToNothing(f, "location.href = '/files/Attachment.pptx'");
         }},
        {"an address whose reply is empty",
         [](WebFixture& f, test::StandIn&) { navigateToNothing(f, "location.href = '/empty'"); }},
        {"a redirect to a mail address",
         [](WebFixture& f, test::StandIn&) { navigateToNothing(f, "location.href = '/mail'"); }},
        {"a slow navigation the page stops",
         [](WebFixture& f, test::StandIn& files) {
             using namespace std::chrono_literals;
             files.holdRequests("/slow");
             EndedNavigations navigations(f.enginePage());
             evaluate(f.enginePage(), "location.href = '/slow'; 1");
             // Polled: the engine needs this thread to send the request.
             ASSERT_TRUE(
                 test::waitInLoop([&] { return files.waitForHeld("/slow", 1, 0ms); }, kWaitMs));
             evaluate(f.enginePage(), "window.stop(); 1");
             ASSERT_TRUE(test::waitInLoop([&] { return navigations.ended > 0; }, kWaitMs));
             files.releaseHeld("/slow");
         }},
        {"a reload that the page's question before leaving turns down",
         [](WebFixture& f, test::StandIn&) {
             evaluate(f.enginePage(),
                      "window.addEventListener('beforeunload', function (event) {"
                      " event.preventDefault(); event.returnValue = ''; });"
                      "document.addEventListener('mouseup', function () { window.used = 1; }); 1");
             // The engine asks only for a page the user has used: clicked until it has seen it.
             QWidget* view = f.viewModel.webView();
             ASSERT_TRUE(test::waitInLoop(
                 [&] {
                     if (view->focusProxy()) {
                         QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {},
                                           QPoint(300, 300));
                     }
                     return evaluate(f.enginePage(), "window.used === 1").toBool();
                 },
                 kWaitMs));
             StayOnThePage user;
             f.viewModel.reload();
             ASSERT_TRUE(test::waitInLoop([&] { return user.refused > 0; }, kWaitMs));
             test::drainMainQueue();
         }},
    };
}

// A navigation that loads no document leaves the page the document that asked: the answer it is
// owed still comes, once, before the next one.
TEST_F(WebFixture, ANavigationThatLoadsNoDocumentKeepsTheAnswerOwed) {
    platform.chooseHost("keynote");
    test::ScopedCurrentKind current(ApplicationKind::keynote);
    platform.dialogs.holdAlerts(true);
    test::StandIn files;
    serveKeepingPage(*this, files);
    std::size_t dispatched = 0;
    viewModel.page().setScriptMessageHandler(
        [&](const json::Json& body, const JsPage::MessageSource& source) {
            ++dispatched;
            native.dispatch(&viewModel.page(), source, body, viewModel.id());
        });
    const std::string unknown = R"({"body":"The method foo.bar does not exist","code":200,)"
                                R"("message":"ok","traces":"","time":T})";
    const std::string unsupported =
        R"({"body":{"IsSupport":false},"code":200,"message":"ok","traces":"","time":T})";
    for (const auto& way : waysToLoadNothing()) {
        SCOPED_TRACE(way.name);
        const std::uint32_t since = test::nowSeconds();
        const std::size_t alerts = platform.dialogs.alerts().size();
        ASSERT_TRUE(loadAndWait(keepingPageUrl(files)));
        evaluate(enginePage(), "window.mark = 'the same document'; 1");
        dispatched = 0;
        evaluate(enginePage(),
                 "post({method: 'application.checkChoicedApplicationKind', callback: 'cb'}); 1");
        ASSERT_TRUE(test::waitInLoop([&] { return dispatched == 1; }, kWaitMs));
        ASSERT_EQ(platform.dialogs.alerts().size(), alerts + 1);

        way.navigate(*this, files);
        EXPECT_EQ(evaluate(enginePage(), "window.mark").toString(), "the same document");
        EXPECT_EQ(enginePage()->url(), keepingPageUrl(files));
        closeEveryAlert(platform);
        evaluate(enginePage(), "post({method: 'foo.bar', callback: 'cb'}); 1");
        EXPECT_EQ(answersIn(enginePage(), 2, since),
                  (std::vector<std::string>{unsupported, unknown}));
    }
}

// The same navigations leave the document's running download and its insert whose file is still
// coming: the download completes with its file, the insert is answered and its file kept.
TEST_F(WebFixture, ANavigationThatLoadsNoDocumentKeepsThePagesDownloadAndInsert) {
    using namespace std::chrono_literals;
    platform.chooseHost("powerPoint");
    platform.installPowerPoint();
    test::ScopedCurrentKind current(ApplicationKind::powerPoint);
    test::StandIn files;
    serveKeepingPage(*this, files);
    files.serveFile("/files/Running.pptx", test::FileReply{"running deck"});
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    files.serveFile("/files/Waiting.png", test::FileReply{png.toStdString()});
    const auto folder = platform::temporaryDirectory() / "files";
    const std::string ok = R"({"body":"","code":200,"message":"ok","traces":"","time":T})";
    const std::string completed = R"({"file":")" + platform::fileUrl(folder / "Running.pptx") +
                                  R"(","md5":")" + files.origin() + R"(/files/Running.pptx"})";
    for (const auto& way : waysToLoadNothing()) {
        SCOPED_TRACE(way.name);
        const std::uint32_t since = test::nowSeconds();
        std::filesystem::remove(folder / "Running.pptx");
        std::filesystem::remove(folder / "Waiting.png");
        files.holdRequests("/files/Running.pptx");
        files.holdRequests("/files/Waiting.png");
        // The picture's size, and the insert's outcome.
        platform.scripts.answerText("true");
        ASSERT_TRUE(loadAndWait(keepingPageUrl(files)));
        evaluate(
            enginePage(),
            QString::fromStdString(
                "post({method: 'client.download', params: JSON.stringify({url: '" + files.origin() +
                "/files/Running.pptx', completed: 'keep'})});"
                "post({method: 'libraries.addPicture', callback: 'cb', params: "
                "JSON.stringify({id: 'p', url: '" +
                files.origin() + "/files/Waiting.png'})}); 1"));
        // The page's requests are handled from the event loop: it runs while this waits.
        ASSERT_TRUE(test::waitInLoop(
            [&] {
                return files.waitForHeld("/files/Running.pptx", 1, 0ms) &&
                       files.waitForHeld("/files/Waiting.png", 1, 0ms);
            },
            kWaitMs));

        way.navigate(*this, files);
        files.releaseHeld("/files/Running.pptx");
        files.releaseHeld("/files/Waiting.png");
        ASSERT_TRUE(test::waitInLoop(
            [&] { return evaluate(enginePage(), "events.length").toInt() >= 1; }, kWaitMs));
        EXPECT_EQ(evaluate(enginePage(), "events").toStringList(),
                  QStringList{QString::fromStdString(completed)});
        EXPECT_EQ(readText(folder / "Running.pptx"), "running deck");
        EXPECT_EQ(answersIn(enginePage(), 1, since), std::vector<std::string>{ok});
        EXPECT_EQ(readText(folder / "Waiting.png"), png.toStdString());
    }
}

// Nothing of a document reaches the one that replaces it: not the answer of a request it sent
// while its navigation away was under way, nor, after a form posted to its own address with a
// fragment or a move back to an entry of another document at the same address, the answer it
// was owed or its download's events.
TEST_F(WebFixture, NothingOfADocumentReachesTheOneThatReplacesIt) {
    using namespace std::chrono_literals;
    platform.chooseHost("keynote");
    test::ScopedCurrentKind current(ApplicationKind::keynote);
    platform.dialogs.holdAlerts(true);
    test::StandIn files;
    serveKeepingPage(*this, files);
    files.serveFile("/files/Running.pptx", test::FileReply{"running deck"});
    std::size_t dispatched = 0;
    viewModel.page().setScriptMessageHandler(
        [&](const json::Json& body, const JsPage::MessageSource& source) {
            ++dispatched;
            native.dispatch(&viewModel.page(), source, body, viewModel.id());
        });
    const std::string check =
        "post({method: 'application.checkChoicedApplicationKind', callback: 'cb'});";
    const std::string download = "post({method: 'client.download', params: JSON.stringify({url: '" +
                                 files.origin() +
                                 "/files/Running.pptx', progress: 'keep', completed: 'keep'})});";
    struct Case {
        const char* name;
        // Loads the first document.
        QUrl first;
        // Has it ask, and has a new document replace it.
        std::function<void()> askAndLeave;
    };
    const std::vector<Case> cases{
        {"it asks while its navigation away is under way", keepingPageUrl(files),
         [&] {
             files.holdRequests("/pages/library.html");
             evaluate(enginePage(), "location.href = '/pages/library.html?next'; 1");
             ASSERT_TRUE(test::waitInLoop(
                 [&] { return files.waitForHeld("/pages/library.html", 1, 0ms); }, kWaitMs));
             evaluate(enginePage(), QString::fromStdString(check + download + " 1"));
             ASSERT_TRUE(test::waitInLoop([&] { return dispatched == 2; }, kWaitMs));
             ASSERT_TRUE(startAndWait(keepingPageUrl(files, "?next"),
                                      [&] { files.releaseHeld("/pages/library.html"); }));
         }},
        {"it posts a form to its own address with a fragment", keepingPageUrl(files),
         [&] {
             evaluate(enginePage(), QString::fromStdString(check + download + " 1"));
             ASSERT_TRUE(test::waitInLoop([&] { return dispatched == 2; }, kWaitMs));
             ASSERT_TRUE(startAndWait(keepingPageUrl(files, "#f"), [&] {
                 evaluate(enginePage(), "document.getElementById('again').submit(); 1");
             }));
         }},
        {"it goes back to an entry of another document at its address with a fragment",
         keepingPageUrl(files, "?back#f"),
         [&] {
             ASSERT_TRUE(startAndWait(keepingPageUrl(files, "?back"), [&] {
                 evaluate(enginePage(), "location.href = '/pages/library.html?back'; 1");
             }));
             evaluate(enginePage(), QString::fromStdString(check + download + " 1"));
             ASSERT_TRUE(test::waitInLoop([&] { return dispatched == 2; }, kWaitMs));
             ASSERT_TRUE(startAndWait(keepingPageUrl(files, "?back#f"),
                                      [&] { evaluate(enginePage(), "history.back(); 1"); }));
         }},
    };
    const std::string unknown = R"({"body":"The method foo.bar does not exist","code":200,)"
                                R"("message":"ok","traces":"","time":T})";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t since = test::nowSeconds();
        const std::size_t alerts = platform.dialogs.alerts().size();
        files.holdRequests("/files/Running.pptx");
        ASSERT_TRUE(loadAndWait(c.first));
        dispatched = 0;
        c.askAndLeave();
        ASSERT_EQ(platform.dialogs.alerts().size(), alerts + 1);
        evaluate(enginePage(), "window.mark = 'the new document'; 1");
        closeEveryAlert(platform);
        files.releaseHeld("/files/Running.pptx");
        ASSERT_TRUE(ContentFetcher::shared().waitForIdle(15s));
        for (int round = 0; round < 3; ++round) {
            test::drainMainQueue();
        }
        evaluate(enginePage(), "post({method: 'foo.bar', callback: 'cb'}); 1");
        EXPECT_EQ(answersIn(enginePage(), 1, since), std::vector<std::string>{unknown});
        EXPECT_EQ(evaluate(enginePage(), "events.length").toInt(), 0);
        EXPECT_EQ(evaluate(enginePage(), "window.mark").toString(), "the new document");
    }
}

// The application bounds what waits from a page whatever reaches it: a sender that calls the web
// channel's object directly, past the page's handler and the application's script with their
// count (as a page's own process could, were it taken over), has its texts taken in up to the
// bound and the rest dropped, the first of a burst logged once, and the page keeps working. Each
// burst is posted in one go, in batches of the texts given.
TEST_F(WebFixture, WhatWaitsFromAPageThatCallsTheChannelItselfIsBoundedInTheApplication) {
    constexpr long long bound = scriptmessage::kMaxWaitingUnits;
    constexpr long long mebi = 1 << 20;
    service.page("/direct", kPageHead + R"(<body><script>
var lastAt = null;
function last() { lastAt = answers.length; }
</script></body></html>)");
    const QString sender = QStringLiteral(R"(
var taken = 0;
function request(units, callback) {
  var empty = transported({method: 'application.getName', params: '', callback: callback}).length;
  return transported({method: 'application.getName', params: 'x'.repeat(units - empty),
                      callback: callback});
}
// Under the document's own name, as the application's script sends it.
function sendAll(texts) {
  direct.postDocumentMessages(documentName, texts, function () { taken += texts.length; });
}
function send(text) { sendAll([text]); }
// `count` texts, all of `each` units but the last, of `last`, `perBatch` texts a batch.
function burst(count, each, lastUnits, perBatch) {
  taken = 0;
  var text = request(each, 'cb');
  var texts = [];
  for (var i = 0; i < count; ++i) {
    texts.push(i === count - 1 ? request(lastUnits, 'cb') : text);
    if (texts.length === perBatch || i === count - 1) {
      sendAll(texts);
      texts = [];
    }
  }
}
)");
    auto* receiver =
        static_cast<BridgePage&>(viewModel.page()).findChild<scriptmessage::Receiver*>();
    ASSERT_NE(receiver, nullptr);
    // A burst the application can keep whole, whatever it handles meanwhile, is handled whole. Of
    // one that passes the bound, at least what fills the bound is handled, and the drop is logged
    // once. The 48 texts, half as much again as the bound, come in one batch, taken in before any
    // is handled whatever the speed of the machine: exactly those that fill the bound are kept.
    struct Case {
        const char* name;
        long long count;
        long long each;
        long long last;
        long long leastHandled;
        long long mostHandled;
        long long perBatch = 1;
    };
    const std::vector<Case> cases{
        {"a batch of 300 requests of an insert's size", 300, 2048, 2048, 300, 300},
        {"texts that fill the bound", 32, bound / 32, bound / 32, 32, 32},
        // Whole if the first was handled before the last came.
        {"the last a unit over it", 32, bound / 32, bound / 32 + 1, 31, 32},
        {"48 texts of a mebibyte", 48, mebi + 64, mebi + 64, bound / (mebi + 64),
         bound / (mebi + 64), 48},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(loadAndWait(service.url("/direct")));
        addDirectSender(enginePage(), sender);
        test::LogCapture log;
        std::size_t most = 0;
        const auto taken = [&] {
            return evaluateInBridgeWorld(enginePage(), "taken", kFloodRoundTripMs).toInt();
        };
        evaluateInBridgeWorld(
            enginePage(), QStringLiteral("setTimeout(function () { burst(%1, %2, %3, %4); }); 1")
                              .arg(c.count)
                              .arg(c.each)
                              .arg(c.last)
                              .arg(c.perBatch));
        // Every text reaches the application and is answered as taken in, then what waits is
        // handled.
        EXPECT_TRUE(waitWhileAdvancing(
            [&] {
                most = std::max(most, receiver->waitingUnits());
                return taken() == c.count && receiver->waitingUnits() == 0;
            },
            [&] { return std::pair(taken(), receiver->waitingUnits()); }));
        EXPECT_LE(most, static_cast<std::size_t>(bound));
        // The page keeps working: a later request is answered, after every one taken before it.
        evaluateInBridgeWorld(enginePage(), "send(request(100, 'last')); 1", kFloodRoundTripMs);
        EXPECT_TRUE(test::waitInLoop(
            [&] { return !evaluate(enginePage(), "lastAt === null", kFloodRoundTripMs).toBool(); },
            kFloodRoundTripMs));
        const long long handled = evaluate(enginePage(), "lastAt").toLongLong();
        const auto messages = log.messages();
        const auto dropLines = std::count_if(
            messages.begin(), messages.end(),
            [](const std::string& m) { return m.starts_with("drop page messages: "); });
        EXPECT_GE(handled, c.leastHandled);
        EXPECT_LE(handled, c.mostHandled);
        EXPECT_EQ(dropLines, handled < c.count ? 1 : 0);
    }
}

// Each text is judged by the document that sent it, when it comes: a page of another origin in
// the library's window sends requests through its handler (under its own name) and straight over
// the channel (no name, as its process could were it taken over), each a download of its own
// origin whose callbacks report the stored secret of the document they run in to that origin,
// and then moves back to the library's address. None is carried out, nothing of it runs in the
// library's document, and the library's own first request is answered. So too a window asked for
// after a flood of cheap texts.
TEST_F(WebFixture, AnUntrustedPagesRequestsNeverRunForTheTrustedPageThatFollowsIt) {
    const std::string library = kPageHead + R"(<body><script>
localStorage.setItem('secret', 'the trusted secret');
post({method: 'foo.bar', callback: 'cb'});
</script></body></html>)";
    service.page("/library", library);
    service.page("/back", library);
    const std::string other = elsewhere.url("").toString().toStdString();
    // The requests, in the page's world and in the application's.
    const std::string requests =
        R"JS(
var report = "(function () { window.otherRan = true; new Image().src = ')JS" +
        other +
        R"JS(/stolen?' + encodeURIComponent(localStorage.getItem('secret')); })";
function download(i) {
  return {method: 'client.download', callback: report,
          params: JSON.stringify({url: ')JS" +
        other + R"JS(/files/' + i, progress: report,
                                  completed: report})};
}
)JS";
    elsewhere.page("/other", kPageHead + "<body><script>" + requests + R"JS(
function named(count) {
  for (var i = 0; i < count; ++i) { post(download(count + i)); }
}
</script></body></html>)JS");
    const QString straight = QString::fromStdString(requests) + QStringLiteral(R"JS(
function raw(text) { direct.postDocumentMessages('', [text]); }
function rawThenBack(count, back) {
  for (var i = 0; i < count; ++i) { raw(transported(download(i))); }
  location.href = back;
}
function windowAfterCheapTexts(count, back) {
  for (var i = 0; i < count; ++i) { raw('1'); }
  raw(transported({method: 'browser.open', callback: report,
                   params: JSON.stringify({id: 'other', url: ')JS") +
                             QString::fromStdString(other) + QStringLiteral(R"JS(/other'})}));
  location.href = back;
}
)JS");
    const std::string unknown = R"({"body":"The method foo.bar does not exist","code":200,)"
                                R"("message":"ok","traces":"","time":T})";
    struct Case {
        const char* name;
        // In the page's world, then in the application's, which ends with the move back.
        QString attack;
        QString straightAttack;
    };
    const std::vector<Case> cases{
        {"2,000 requests each way", "named(2000)", "rawThenBack(2000, '%1')"},
        {"20,000 requests each way", "named(20000)", "rawThenBack(20000, '%1')"},
        {"a window asked for after 200,000 cheap texts", "0",
         "windowAfterCheapTexts(200000, '%1')"},
    };
    auto* receiver =
        static_cast<BridgePage&>(viewModel.page()).findChild<scriptmessage::Receiver*>();
    ASSERT_NE(receiver, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t since = test::nowSeconds();
        ASSERT_TRUE(loadAndWait(service.url("/library")));
        EXPECT_EQ(answersIn(enginePage(), 1, since), std::vector<std::string>{unknown});
        ASSERT_TRUE(startAndWait(elsewhere.url("/other"), [&] {
            evaluate(enginePage(),
                     "location.href = '" + elsewhere.url("/other").toString() + "'; 1");
        }));
        addDirectSender(enginePage(), straight);

        ASSERT_TRUE(startAndWait(
            service.url("/back"),
            [&] {
                evaluate(enginePage(), "setTimeout(function () { " + c.attack + "; }); 1");
                evaluateInBridgeWorld(enginePage(),
                                      "setTimeout(function () { " +
                                          c.straightAttack.arg(service.url("/back").toString()) +
                                          "; }); 1");
            },
            true));
        // The library's own first request, sent before the application knows its document.
        EXPECT_EQ(answersIn(enginePage(), 1, since), std::vector<std::string>{unknown});
        // Whatever the other page sent has come and gone by a later round trip, and what it
        // would have started has ended.
        evaluate(enginePage(), "post({method: 'foo.bar', callback: 'cb'}); 1");
        EXPECT_EQ(answersIn(enginePage(), 2, since), (std::vector<std::string>{unknown, unknown}));
        EXPECT_TRUE(test::waitInLoop([&] { return receiver->waitingUnits() == 0; }, kWaitMs));
        ASSERT_TRUE(ContentFetcher::shared().waitForIdle(std::chrono::seconds(15)));
        for (int round = 0; round < 3; ++round) {
            test::drainMainQueue();
        }

        EXPECT_EQ(elsewhere.requestsTo("/files/"), 0u);
        EXPECT_EQ(elsewhere.requestsTo("/stolen"), 0u);
        EXPECT_EQ(evaluate(enginePage(), "String(window.otherRan)").toString(), "undefined");
        EXPECT_EQ(native.webBrowser("other"), nullptr);
        EXPECT_EQ(answersIn(enginePage(), 2, since), (std::vector<std::string>{unknown, unknown}));
    }
}

// What waits from a page is bounded whatever reaches the application under whatever name: texts of
// a mebibyte sent straight to the application from a page in a window of its own (as its process
// could, were it taken over), in a busy loop, four times as many as may wait, and the page stays
// busy until told, answering nothing meanwhile. Under a made-up name, from a trusted page or one
// of another origin, and as a control under the page's own name: what the application holds once
// every text has come stays within the bound, and the library's requests are still answered.
TEST_F(WebFixture, WhatAPageSendsUnderAnyNameWaitsWithinTheBound) {
    // What may wait, in bytes: two for each unit.
    constexpr std::size_t boundBytes = 2 * scriptmessage::kMaxWaitingUnits;
    constexpr int floodTexts = 4 * int(scriptmessage::kMaxWaitingUnits >> 20);
    const std::string flood = kPageHead + "<body></body></html>";
    const QString sender = QStringLiteral(R"(
// Whether the test has let the page go: a request of its own that waits for no event.
function released(name) {
  var request = new XMLHttpRequest();
  request.open('GET', '/release/' + name + '?' + Date.now(), false);
  request.send();
  return request.status === 200;
}
// Sends `count` texts of a mebibyte under the name and tells the probe; then stays busy, and
// answers no question, until the test lets it go.
function flood(count, name) {
  var text = transported({method: 'x.flood', params: 'x'.repeat(1 << 20),
                          callback: 'console.log'});
  for (var i = 0; i < count; ++i) {
    direct.postDocumentMessages(name, [text]);
    if (i % 8 === 0) { probe.objectName = 'sending ' + i; }
  }
  probe.objectName = 'sent ' + count;
  while (!released(name)) {
    var since = Date.now();
    while (Date.now() - since < 5) {}
  }
}
)");
    service.page("/flood", flood);
    elsewhere.page("/flood", flood);
    service.page("/library", kPageHead + "<body></body></html>");
    ASSERT_TRUE(loadAndWait(service.url("/library")));
    BrowserViewModel& window = native.ensureWebBrowser("user");
    auto& page = static_cast<BridgePage&>(window.page());
    auto* receiver = page.findChild<scriptmessage::Receiver*>();
    ASSERT_NE(receiver, nullptr);
    QObject probe;
    page.findChild<QWebChannel*>()->registerObject(QStringLiteral("probe"), &probe);
    // The library's request: its handler counts it, so that the test sees it handled without a
    // round trip to a page, which a loaded machine may hold up behind the flood.
    int libraryHeard = 0;
    native.setMethod(BridgeNamespace::application, "libraryAsks", [&](const BridgeCall& call) {
        ++libraryHeard;
        call.answer(createResponse<std::string>(std::string(), 200, "ok"));
    });
    const std::string ok = R"({"body":"","code":200,"message":"ok","traces":"","time":T})";
    struct Case {
        const char* name;
        // Serves the page at /flood, and lets it go.
        test::PageServer* server;
        // The name the texts are sent under.
        QString sender;
        // What waits at most, in units.
        std::size_t most;
    };
    const std::vector<Case> cases{
        {"a trusted page, under a made-up name", &service, "'0123456789abcdef0123456789abcdef'",
         scriptmessage::kMaxWaitingUnits},
        {"a page of another origin, under a made-up name", &elsewhere,
         "'fedcba9876543210fedcba9876543210'", scriptmessage::kMaxWaitingUnits},
        {"a trusted page, under its own name", &service, "window.orvaneDocument",
         scriptmessage::kMaxWaitingUnits},
        // Known not to be heard: nothing of it is kept.
        {"a page of another origin, under its own name", &elsewhere, "window.orvaneDocument", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t since = test::nowSeconds();
        probe.setObjectName(QString());
        // Behind what the last case's page sent once let go.
        const QUrl url = c.server->url("/flood");
        ASSERT_TRUE(navigateAndWait(
            page.enginePage(), url, [&] { window.load(url); }, true));
        addDirectSender(page.enginePage(), sender, kFloodRoundTripMs);
        const QString name = evaluate(page.enginePage(), c.sender).toString();
        const std::size_t before = test::allocatedBytes();
        evaluateInBridgeWorld(page.enginePage(),
                              QStringLiteral("setTimeout(function () { flood(%1, '%2'); }, 0); 1")
                                  .arg(floodTexts)
                                  .arg(name));
        libraryHeard = 0;
        evaluate(enginePage(), "post({method: 'application.libraryAsks', callback: 'cb'}); 1");
        // Every text has come once the probe has heard the page's last word: the texts before it
        // came on the same channel. Its words on the way tell how far the flood has come.
        std::size_t most = 0;
        ASSERT_TRUE(waitWhileAdvancing(
            [&] {
                most = std::max(most, receiver->waitingUnits());
                return probe.objectName() == QStringLiteral("sent %1").arg(floodTexts);
            },
            [&] { return probe.objectName(); }));
        for (int turn = 0; turn < 100; ++turn) {
            QCoreApplication::processEvents();
            most = std::max(most, receiver->waitingUnits());
        }
        const auto held = std::ptrdiff_t(test::allocatedBytes()) - std::ptrdiff_t(before);
        EXPECT_LE(most, c.most);
        // Half as much again for what else the application holds meanwhile.
        EXPECT_LE(held, std::ptrdiff_t(boundBytes + boundBytes / 2));
        // The library's request is handled, after those of the flood handled first.
        EXPECT_TRUE(waitWhileAdvancing([&] { return libraryHeard == 1; },
                                       [&] { return receiver->waitingUnits(); }));

        // Let go, the page answers again, and nothing of what it sent is left waiting; the
        // library has its answer.
        c.server->page("/release/" + name.toStdString(), "");
        EXPECT_TRUE(waitWhileAdvancing([&] { return receiver->waitingUnits() == 0; },
                                       [&] { return receiver->waitingUnits(); }));
        EXPECT_EQ(
            evaluateInBridgeWorld(page.enginePage(), "direct !== null", kFloodRoundTripMs).toBool(),
            true);
        EXPECT_EQ(answersIn(enginePage(), 1, since), std::vector<std::string>{ok});
        evaluate(enginePage(), "answers = []; 1", kFloodRoundTripMs);
    }
}

// Requests of "application.later", held by the application until the test answers them: in the
// document that asked, or the moment the engine reports the next document, before the
// application has heard of that one.
struct LaterAnswers {
    explicit LaterAnswers(WebFixture& fixture) : f(fixture) {
        f.native.setMethod(BridgeNamespace::application, "later",
                           [this](const BridgeCall& call) { asked = call; });
    }

    // The page asks with the callback; true once the application holds the request.
    bool ask(const std::string& callback) {
        asked.reset();
        evaluate(f.enginePage(), "post({method: 'application.later', callback: " +
                                     QString::fromStdString(json::Json(callback).dump()) + "}); 1");
        return test::waitInLoop([&] { return asked.has_value(); }, kWaitMs);
    }
    void answer(const std::string& callback) {
        Native::evaluateJavaScript(asked->webview, callback, R"({"answer":1})");
        test::drainMainQueue();
    }
    // Moves the page to `next`, answering as the engine reports it; whether it was answered then.
    bool answerAsTheNextIsShown(const QUrl& next, const std::string& callback) {
        bool answered = false;
        const auto connection = QObject::connect(
            f.enginePage(), &QWebEnginePage::urlChanged, f.enginePage(), [&](const QUrl& url) {
                if (url == next && !answered) {
                    answered = true;
                    Native::evaluateJavaScript(asked->webview, callback, R"({"answer":1})");
                }
            });
        const bool loaded = f.startAndWait(next, [&] {
            evaluate(f.enginePage(), "location.href = '" + next.toString() + "'; 1");
        });
        QObject::disconnect(connection);
        test::drainMainQueue();
        return loaded && answered;
    }

    WebFixture& f;
    std::optional<BridgeCall> asked;
};

// An answer runs only in the document that asked, whatever its callback's text: when another
// document has replaced the asking one in the page before the application has heard of it, a
// callback that closes a brace and comments out the rest of its line runs nothing there. Each
// answer is sent the moment the engine reports the new address.
TEST_F(WebFixture, AnAnswerWhateverItsCallbackRunsOnlyInTheDocumentThatAsked) {
    service.page("/asking",
                 kPageHead + "<body><script>document.title = 'asking';</script></body></html>");
    service.page("/next",
                 kPageHead + "<body><script>document.title = 'next';</script></body></html>");
    LaterAnswers later(*this);
    struct Case {
        const char* name;
        std::string callback;
        // What it leaves in the asking document when answered there; nothing when it does not
        // parse.
        const char* inAsking;
    };
    const std::vector<Case> cases{
        {"a function with braces and slashes in its text",
         "(function (answer) { window.ran = '//}' + document.title + answer.answer; })",
         "//}asking1"},
        {"a callback that closes a brace and comments out the call",
         "0 }\nwindow.ran = document.title;\n{ (function () {}) //", "undefined"},
        {"one that throws once out", "0 } throw window.ran = document.title; { //", "undefined"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Answered in the document that asked.
        ASSERT_TRUE(loadAndWait(service.url("/asking")));
        ASSERT_TRUE(later.ask(c.callback));
        later.answer(c.callback);
        EXPECT_EQ(evaluate(enginePage(), "String(window.ran)").toString(), c.inAsking);

        // Answered once the next document has replaced it, before the application has heard of
        // that one: the page itself turns it away, and no line says so, as for any answer whose
        // document has gone.
        ASSERT_TRUE(loadAndWait(service.url("/asking")));
        ASSERT_TRUE(later.ask(c.callback));
        test::LogCapture log;
        ASSERT_TRUE(later.answerAsTheNextIsShown(service.url("/next"), c.callback));
        EXPECT_EQ(evaluate(enginePage(), "document.title").toString(), "next");
        EXPECT_EQ(evaluate(enginePage(), "String(window.ran)").toString(), "undefined");
        const auto lines = log.messages();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) {
                                    return line.find("its document has gone") != std::string::npos;
                                }),
                  0)
            << ::testing::PrintToString(lines);
    }
}

// Nothing that sends to the application is in a page script's reach: the web channel, its
// transport and the application's script live in a world of their own. A trusted document and
// one of another origin find none of them, only the handler, which the trusted one is answered
// through.
TEST_F(WebFixture, NoPageScriptReachesTheChannel) {
    service.page("/start", kPageHead + "<body>x</body></html>");
    elsewhere.page("/start", kPageHead + "<body>x</body></html>");
    const QString look = QStringLiteral(R"(JSON.stringify({
  qt: typeof qt, client: typeof QWebChannel, types: typeof QWebChannelMessageTypes,
  bridge: typeof orvaneBridge, transport: typeof (window.qt && window.qt.webChannelTransport),
  handler: Object.keys(window.webkit.messageHandlers.external).join(),
  inFrame: (function () {
    var frame = document.createElement('iframe');
    document.body.appendChild(frame);
    return typeof frame.contentWindow.qt;
  })()}))");
    const QString nothing = QStringLiteral(
        R"({"qt":"undefined","client":"undefined","types":"undefined","bridge":"undefined",)"
        R"("transport":"undefined","handler":"postMessage","inFrame":"undefined"})");
    const std::string unknown = R"({"body":"The method foo.bar does not exist","code":200,)"
                                R"("message":"ok","traces":"","time":T})";
    for (const bool trusted : {true, false}) {
        SCOPED_TRACE(trusted ? "a trusted document" : "a document of another origin");
        const std::uint32_t since = test::nowSeconds();
        const QUrl url = trusted ? service.url("/start") : elsewhere.url("/start");
        ASSERT_TRUE(loadAndWait(url, trusted));
        EXPECT_EQ(evaluate(enginePage(), look).toString().toStdString(), nothing.toStdString());
        if (trusted) {
            evaluate(enginePage(), "post({method: 'foo.bar', callback: 'cb'}); 1");
            EXPECT_EQ(answersIn(enginePage(), 1, since), std::vector<std::string>{unknown});
        }
    }
}

// A page of another origin in the library's window asks to go back to the library's address and
// floods while it is replaced, from its document's start, through everything a page can call:
// none of it reaches the application (every text that comes over the channel comes under the
// library document's name, and nothing is refused), and the library's first request is answered.
// How long that took is printed, not asserted.
TEST_F(WebFixture, AFloodOfAnotherOriginHoldsUpNothingOfTheDocumentThatReplacesIt) {
    service.page("/library", kPageHead + R"(<body><script>
post({method: 'foo.bar', callback: 'cb'});
</script></body></html>)");
    const std::string back = service.url("/library").toString().toStdString();
    elsewhere.page("/flood", kPageHead + R"(<script>
function flood(texts) {
  for (var i = 0; i < texts; ++i) {
    post({method: 'x.flood', callback: 'cb'});
    window.dispatchEvent(new CustomEvent('orvane:message', {detail: '1'}));
    try {
      qt.webChannelTransport.send(JSON.stringify({type: 6, object: 'external',
          method: 'postDocumentMessage', args: [window.orvaneDocument, '1'], id: 900000 + i}));
    } catch (error) {}
  }
  setTimeout(function () { flood(texts); }, 0);
}
flood(2000);
location.href = ')" + back + R"(';
</script><body></body></html>)");
    const std::string unknown = R"({"body":"The method foo.bar does not exist","code":200,)"
                                R"("message":"ok","traces":"","time":T})";
    test::ChannelRecorder arrivals(static_cast<BridgePage&>(viewModel.page()));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const std::uint32_t since = test::nowSeconds();
        test::LogCapture log;
        arrivals.batches.clear();
        arrivals.drops.clear();
        QElapsedTimer took;
        ASSERT_TRUE(startAndWait(
            service.url("/library"),
            [&] {
                took.start();
                viewModel.page().load(elsewhere.url("/flood"));
            },
            true));
        ASSERT_TRUE(test::waitInLoop(
            [&] {
                return evaluate(enginePage(), "answers.length", kFloodRoundTripMs).toInt() == 1;
            },
            kFloodRoundTripMs));
        std::cerr << "the library's first request answered " << took.elapsed()
                  << " ms after the flooding page was asked for\n";
        EXPECT_EQ(answersIn(enginePage(), 1, since), std::vector<std::string>{unknown});
        const QString library = evaluate(enginePage(), "window.orvaneDocument").toString();
        // Texts, and words of texts dropped, come from the library alone.
        EXPECT_FALSE(arrivals.batches.empty());
        for (const auto* names : {&arrivals.batches, &arrivals.drops}) {
            EXPECT_EQ(std::count(names->begin(), names->end(), library),
                      std::ptrdiff_t(names->size()))
                << names->size() << " from others";
        }
        const auto lines = log.messages();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) { return line.starts_with("refuse"); }),
                  0)
            << ::testing::PrintToString(lines);
    }
}

// Many windows flooding at once keep what the application holds within the bound of what may wait
// from all pages (kMaxAllWaitingUnits, in bytes two for each unit, and half as much again for
// what else it holds meanwhile): eight windows each send texts of a mebibyte, four times as many
// as may wait from one page, through everything a page can call, and the library's requests are
// handled while they do. Windows of another origin, whose texts stay in their own process, and
// windows of the service's own origin, whose texts come one batch at a time.
TEST_F(WebFixture, ManyWindowsFloodingAtOnceKeepTheApplicationWithinItsBound) {
    constexpr std::size_t bound = 2 * scriptmessage::kMaxAllWaitingUnits;
    constexpr int floodTexts = 4 * int(scriptmessage::kMaxWaitingUnits >> 20);
    const std::string flood = kPageHead + R"(<body><script>
function flood(count) {
  var text = 'x'.repeat(1 << 20);
  for (var i = 0; i < count; ++i) {
    post({method: 'x.flood', params: text, callback: 'console.log'});
    window.dispatchEvent(new CustomEvent('orvane:message', {detail: text}));
    try {
      qt.webChannelTransport.send(JSON.stringify({type: 6, object: 'external',
          method: 'postDocumentMessage', args: ['0123456789abcdef0123456789abcdef', text],
          id: 900000 + i}));
    } catch (error) {}
  }
  document.title = 'sent';
}
</script></body></html>)";
    service.page("/flood", flood);
    elsewhere.page("/flood", flood);
    service.page("/library", kPageHead + "<body></body></html>");
    ASSERT_TRUE(loadAndWait(service.url("/library")));
    int libraryHeard = 0;
    native.setMethod(BridgeNamespace::application, "libraryAsks", [&](const BridgeCall& call) {
        ++libraryHeard;
        call.answer(createResponse<std::string>(std::string(), 200, "ok"));
    });
    struct Case {
        const char* name;
        test::PageServer* server;
    };
    const std::vector<Case> cases{{"eight windows of another origin", &elsewhere},
                                  {"eight windows of the service's origin", &service}};
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BridgePage*> windows;
        for (int i = 0; i < 8; ++i) {
            BrowserViewModel& window =
                native.ensureWebBrowser("flood" + std::to_string(round) + "-" + std::to_string(i));
            auto& page = static_cast<BridgePage&>(window.page());
            const QUrl url = c.server->url("/flood");
            ASSERT_TRUE(navigateAndWait(
                page.enginePage(), url, [&] { window.load(url); }, true));
            windows.push_back(&page);
        }
        ++round;
        const std::size_t before = test::allocatedBytes();
        std::ptrdiff_t most = 0;
        const auto measure = [&] {
            most = std::max(most, std::ptrdiff_t(test::allocatedBytes()) - std::ptrdiff_t(before));
        };
        for (BridgePage* page : windows) {
            evaluate(page->enginePage(),
                     QStringLiteral("setTimeout(function () { flood(%1); }); 1").arg(floodTexts),
                     kFloodRoundTripMs);
        }
        // The library asks while they flood, and once they have sent all.
        libraryHeard = 0;
        evaluate(enginePage(), "post({method: 'application.libraryAsks', callback: 'cb'}); 1",
                 kFloodRoundTripMs);
        EXPECT_TRUE(waitWhileAdvancing(
            [&] {
                measure();
                return libraryHeard == 1;
            },
            [&] { return std::ptrdiff_t(test::allocatedBytes()); }));
        EXPECT_TRUE(waitWhileAdvancing(
            [&] {
                measure();
                return std::all_of(windows.begin(), windows.end(), [](BridgePage* page) {
                    return page->title() == QStringLiteral("sent");
                });
            },
            [&] { return std::ptrdiff_t(test::allocatedBytes()); }));
        evaluate(enginePage(), "post({method: 'application.libraryAsks', callback: 'cb'}); 1",
                 kFloodRoundTripMs);
        EXPECT_TRUE(waitWhileAdvancing(
            [&] {
                measure();
                return libraryHeard == 2 && scriptmessage::Receiver::allWaitingUnits() == 0;
            },
            [&] { return scriptmessage::Receiver::allWaitingUnits(); }));
        EXPECT_LE(most, std::ptrdiff_t(bound + bound / 2)) << most;
        std::cerr << c.name << ": the application held at most " << (most >> 20)
                  << " MiB more while they flooded\n";
        for (BridgePage* page : windows) {
            page->load(QUrl(QStringLiteral("about:blank")));
        }
    }
}

// A trusted page's burst past the bound is cut on the page's side, where the application's script
// counts what the application counts, and said once; the rest is handled whole and in order.
TEST_F(WebFixture, ATrustedPagesBurstPastTheBoundIsCutInThePageAndSaidOnce) {
    constexpr int burst = 200000;
    constexpr std::size_t kept = scriptmessage::kMaxWaitingTexts;
    std::vector<std::string> handled;
    native.setMethod(BridgeNamespace::application, "record", [&](const BridgeCall& call) {
        if (const auto config = jsonSerializeObject<IdConfig>(call.params)) {
            handled.push_back(config->id.value_or(""));
        }
    });
    service.page("/burst", kPageHead + R"(<body><script>
function burst(count) {
  for (var i = 0; i < count; ++i) {
    post({method: 'application.record', params: JSON.stringify({id: String(i)}),
          callback: 'cb', padding: 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx'});
  }
}
</script></body></html>)");
    ASSERT_TRUE(loadAndWait(service.url("/burst")));
    test::LogCapture log;
    evaluate(enginePage(), QStringLiteral("burst(%1); 1").arg(burst), kFloodRoundTripMs);
    ASSERT_TRUE(
        waitWhileAdvancing([&] { return handled.size() >= kept; }, [&] { return handled.size(); }));
    // A later request, sent once the page has heard that the last of the burst is handled (a
    // round trip to the page after it), comes after every one kept, and alone.
    evaluate(enginePage(), "1");
    evaluate(enginePage(), "post({method: 'application.record', params: '{\"id\":\"last\"}'}); 1");
    ASSERT_TRUE(waitWhileAdvancing([&] { return handled.size() >= kept + 1; },
                                   [&] { return handled.size(); }));
    test::drainMainQueue();
    ASSERT_EQ(handled.size(), kept + 1);
    EXPECT_EQ(handled.back(), "last");
    for (std::size_t i = 0; i < kept; ++i) {
        ASSERT_EQ(handled[i], std::to_string(i));
    }
    const auto lines = log.messages();
    EXPECT_EQ(std::count_if(
                  lines.begin(), lines.end(),
                  [](const std::string& line) { return line.starts_with("drop page messages: "); }),
              1)
        << ::testing::PrintToString(lines);
}

// What a page finds of a name: "undefined" when it is not declared, and a word when reading it
// throws (a declaration made but never run).
const QString kTypeOfPlanted = QStringLiteral(
    "(function () { try { return typeof planted; } catch (error) { return 'throws'; } })()");

// Nothing of an answer's script takes effect in any document but the one that asked, whatever its
// callback's text: callbacks that leave the block they are put in and declare a function, a
// variable, a lexical name or a class, by any way of reading a script (comments of HTML and of
// JavaScript among them), each answered the moment the engine reports the next document (of the
// same origin and of another), before the application has heard of it. Nothing is declared or run
// there, and each runs in the asking document when it stays.
TEST_F(WebFixture, AnAnswersScriptDeclaresNothingInAnotherDocument) {
    service.page("/asking",
                 kPageHead + "<body><script>document.title = 'asking';</script></body></html>");
    const std::string next = kPageHead + R"(<body><script>
document.title = 'next';
function reportHere() { return 'own'; }
</script></body></html>)";
    service.page("/next", next);
    elsewhere.page("/next", next);
    LaterAnswers later(*this);
    struct Case {
        const char* name;
        std::string callback;
        // What it leaves in the asking document: window.ran, and what `planted` is there.
        const char* ran;
        const char* planted;
    };
    const std::vector<Case> cases{
        {"a function",
         "} catch (e) {}\nfunction planted() {}\nfunction reportHere() { return 'planted'; }\n"
         "window.ran = 'function';\ntry { //",
         "function", "function"},
        {"a variable", "} catch (e) {}\nvar planted = 'var'; window.ran = planted;\ntry { //",
         "var", "string"},
        // Run from a string, a lexical name stays inside it.
        {"a lexical name", "} catch (e) {}\nlet planted = 'let'; window.ran = planted;\ntry { //",
         "let", "undefined"},
        {"a constant", "} catch (e) {}\nconst planted = 'const'; window.ran = planted;\ntry { //",
         "const", "undefined"},
        {"a class", "} catch (e) {}\nclass planted {}\nwindow.ran = 'class';\ntry { //", "class",
         "undefined"},
        {"JSON itself", "} catch (e) {}\nlet JSON = 'let'; window.ran = JSON;\ntry { //", "let",
         "undefined"},
        {"comments of HTML",
         "0 <!-- a comment\n--> another\n} catch (e) {}\nvar planted = 'html'; "
         "window.ran = planted;\ntry { //",
         "html", "string"},
        {"comments of JavaScript",
         "0 /* */ } catch (e) {}\nfunction planted() {}\nwindow.ran = 'slashes';\ntry { //",
         "slashes", "function"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Answered in the document that asked, which stays.
        ASSERT_TRUE(loadAndWait(service.url("/asking")));
        ASSERT_TRUE(later.ask(c.callback));
        later.answer(c.callback);
        EXPECT_TRUE(test::waitInLoop(
            [&] { return evaluate(enginePage(), "String(window.ran)").toString() == c.ran; },
            kWaitMs));
        EXPECT_EQ(evaluate(enginePage(), kTypeOfPlanted).toString().toStdString(), c.planted);
        EXPECT_EQ(evaluate(enginePage(), "typeof JSON.stringify").toString().toStdString(),
                  "function");

        // Answered once the next document has replaced it, before the application has heard of
        // that one: nothing of it is declared or run there.
        for (const QUrl& next : {service.url("/next"), elsewhere.url("/next")}) {
            SCOPED_TRACE(next.toString().toStdString());
            ASSERT_TRUE(loadAndWait(service.url("/asking")));
            ASSERT_TRUE(later.ask(c.callback));
            ASSERT_TRUE(later.answerAsTheNextIsShown(next, c.callback));
            EXPECT_EQ(evaluate(enginePage(), "document.title").toString().toStdString(), "next");
            EXPECT_EQ(evaluate(enginePage(), "String(window.ran)").toString().toStdString(),
                      "undefined");
            EXPECT_EQ(evaluate(enginePage(), kTypeOfPlanted).toString().toStdString(), "undefined");
            EXPECT_EQ(evaluate(enginePage(), "reportHere()").toString().toStdString(), "own");
            EXPECT_EQ(evaluate(enginePage(), "typeof JSON.stringify").toString().toStdString(),
                      "function");
        }
    }
}

// The callbacks pages send keep their answers, in a page that may run strings and in one whose
// content security policy forbids it: a dotted path, one read by a key, a function expression,
// none (the parenthesised answer alone), JSON null and "console.log" (both the console). A
// callback that is not one expression is run from a string inside the document's check, which
// such a page refuses: one log line, and no answer.
TEST_F(WebFixture, TheCallbacksPagesSendKeepTheirAnswersWhateverThePagesPolicy) {
    native.setMethod(BridgeNamespace::application, "echo", [](const BridgeCall& call) {
        if (const auto config = jsonSerializeObject<IdConfig>(call.params)) {
            call.answer(createResponse<IdConfig>(config, 200, "ok"));
        }
    });
    const std::string body = R"(<body><script>
window.got = [];
window.app = {answers: {take: function (answer) { got.push('dotted ' + answer.body.id); }}};
window.keyed = function (answer) { got.push('keyed ' + answer.body.id); };
function ask(id, callback) {
  var request = {method: 'application.echo', params: JSON.stringify({id: id})};
  if (callback !== undefined) { request.callback = callback; }
  post(request);
}
ask('1', 'app.answers.take');
ask('2', "window['keyed']");
ask('3', 'function (answer) { got.push("function " + answer.body.id); }');
ask('4', '');
ask('5', null);
ask('6', 'console.log');
ask('7', 'app.answers.take');
ask('8', '0; window.statements = function () { got.push("statements"); }; statements');
ask('9', 'app.answers.take');
</script></body></html>)";
    service.page("/open", kPageHead + body);
    service.page("/strict",
                 R"(<!doctype html><html><head><meta http-equiv="Content-Security-Policy" )"
                 R"(content="script-src 'self' 'unsafe-inline'">)" +
                     kPageHead.substr(std::string("<!doctype html><html><head>").size()) + body);
    struct Case {
        const char* name;
        const char* path;
        const char* got;
        long long refusals;
    };
    const std::vector<Case> cases{
        {"a page that may run strings", "/open",
         "dotted 1,keyed 2,function 3,dotted 7,statements,dotted 9", 0},
        {"a page whose policy forbids running strings", "/strict",
         "dotted 1,keyed 2,function 3,dotted 7,dotted 9", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        ASSERT_TRUE(loadAndWait(service.url(c.path)));
        EXPECT_TRUE(test::waitInLoop(
            [&] { return evaluate(enginePage(), "got[got.length - 1]").toString() == "dotted 9"; },
            kWaitMs));
        test::drainMainQueue();
        EXPECT_EQ(evaluate(enginePage(), "got.join()").toString().toStdString(), c.got);
        // No answer was refused but the statements' in the strict page.
        const auto lines = log.messages();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) {
                                    return line.find("EvalError") != std::string::npos;
                                }),
                  c.refusals)
            << ::testing::PrintToString(lines);
        EXPECT_EQ(lines.size(), std::size_t(c.refusals)) << ::testing::PrintToString(lines);
    }
}

// A page that opens a window gets none: `window.open` gives null in every page and frame, the
// address of a web page goes to the default browser, and no page of the engine holds it.
TEST_F(WebFixture, WindowOpenGivesThePageNoWindow) {
    const std::string frame = R"(<!doctype html><script>
window.opened = [window.open('https://example.test/frame'), window.open(''),
                 window.open('about:blank', 'x')].map(String).join();
</script>)";
    service.page("/frame", frame);
    const std::string page = kPageHead + R"(<body><iframe src="/frame"></iframe></body></html>)";
    service.page("/start", page);
    elsewhere.page("/start", page);
    elsewhere.page("/frame", frame);
    const QString open = QStringLiteral(
        "[window.open('https://example.test/a?b=1'), window.open(''), "
        "window.open('about:blank', 'x')].map(String).join()");
    for (const bool trusted : {true, false}) {
        SCOPED_TRACE(trusted ? "a trusted page" : "a page of another origin");
        const std::size_t before = platform.workspace.urls().size();
        ASSERT_TRUE(
            loadAndWait(trusted ? service.url("/start") : elsewhere.url("/start"), trusted));
        EXPECT_EQ(evaluate(enginePage(), open).toString().toStdString(), "null,null,null");
        EXPECT_TRUE(test::waitInLoop(
            [&] {
                return evaluate(enginePage(), "String(frames[0].window.opened)").toString() ==
                       "null,null,null";
            },
            kWaitMs));
        EXPECT_TRUE(test::waitInLoop([&] { return platform.workspace.urls().size() >= before + 2; },
                                     kWaitMs));
        test::drainMainQueue();
        auto urls = platform.workspace.urls();
        urls.erase(urls.begin(), urls.begin() + std::ptrdiff_t(before));
        std::sort(urls.begin(), urls.end());
        EXPECT_EQ(urls, (std::vector<std::string>{"https://example.test/a?b=1",
                                                  "https://example.test/frame"}));
        // The page stays where it is.
        EXPECT_EQ(enginePage()->url(), trusted ? service.url("/start") : elsewhere.url("/start"));
    }
}

// The requests of the page's application.record, by their id.
struct Records {
    explicit Records(Native& native) {
        native.setMethod(BridgeNamespace::application, "record", [this](const BridgeCall& call) {
            if (const auto config = jsonSerializeObject<IdConfig>(call.params)) {
                ids.push_back(config->id.value_or(""));
            }
        });
    }
    // Waits until `count` have come, and a while for any more that were coming.
    const std::vector<std::string>& atLeast(std::size_t count) {
        EXPECT_TRUE(test::waitInLoop([&] { return ids.size() >= count; }, kWaitMs));
        test::drainMainQueue();
        return ids;
    }
    std::vector<std::string> ids;
};

// A page's script that posts application.record with the id.
std::string record(const std::string& id) {
    return "post({method: 'application.record', params: JSON.stringify({id: " +
           json::Json(id).dump() + "})});";
}

// Waits until the application's script in the page has its channel up: once it has made its
// client, one of the test's made after it on the same transport is answered after it.
void waitForTheChannel(QWebEnginePage* page) {
    ASSERT_TRUE(test::waitInLoop(
        [&] {
            return evaluateInBridgeWorld(page,
                                         "typeof qt === 'object' && "
                                         "typeof qt.webChannelTransport.onmessage === 'function'")
                .toBool();
        },
        kWaitMs));
    addDirectSender(page);
}

// Every request a page posts up to its end, in its last handlers (beforeunload, pagehide, a
// visibilitychange to hidden, unload), is carried out, in order, however the page is left: one or
// several in each, the page's first request among them, after a pageshow event that the page
// dispatches itself, and thousands at once.
TEST_F(WebFixture, EveryRequestAPagePostsAsItIsLeftIsCarriedOutInOrder) {
    Records records(native);
    const auto on = [](const std::string& event, const std::string& script) {
        return "addEventListener('" + event + "', function () {" + script + "});";
    };
    const std::string hidden =
        "document.addEventListener('visibilitychange', function () {"
        " if (document.visibilityState === 'hidden') {" +
        record("v1") + "} });";
    // The page's own, which says nothing of the page's coming back.
    const std::string show =
        "dispatchEvent(new PageTransitionEvent('pageshow', {persisted: true}));";
    struct Posting {
        const char* name;
        std::string script;
        std::vector<std::string> expected;
        bool postsAtLoad = true;
    };
    std::vector<std::string> thousands{"load"};
    for (int i = 0; i < 3000; ++i) {
        thousands.push_back(std::to_string(i));
    }
    thousands.push_back("u1");
    const std::vector<Posting> postings{
        {"one in pagehide", on("pagehide", record("p1")), {"load", "p1"}},
        {"three in pagehide and one in unload",
         on("pagehide", record("p1") + record("p2") + record("p3")) + on("unload", record("u1")),
         {"load", "p1", "p2", "p3", "u1"}},
        {"several in every last handler",
         on("beforeunload", record("b1") + record("b2")) +
             on("pagehide", record("p1") + record("p2")) + hidden +
             on("unload", record("u1") + record("u2")),
         {"load", "b1", "b2", "p1", "p2", "v1", "u1", "u2"}},
        {"the page's first request, in pagehide",
         on("pagehide", record("p1") + record("p2")),
         {"p1", "p2"},
         false},
        {"three in pagehide and two in unload, each after a pageshow of the page's own",
         on("pagehide", show + record("p1") + record("p2") + record("p3")) +
             on("unload", show + record("u1") + record("u2")),
         {"load", "p1", "p2", "p3", "u1", "u2"}},
        {"3,000 in pagehide and one in unload",
         on("pagehide",
            "for (var i = 0; i < 3000; ++i) {"
            " post({method: 'application.record', params: JSON.stringify({id: String(i)})}); }") +
             on("unload", record("u1")),
         thousands},
    };
    struct Way {
        const char* name;
        bool reloads;
        std::function<void(WebFixture&, const QUrl& next)> leave;
    };
    const std::vector<Way> ways{
        {"by location.href", false,
         [](WebFixture& f, const QUrl& next) {
             ASSERT_TRUE(f.startAndWait(next, [&] {
                 evaluate(f.enginePage(), "location.href = '" + next.toString() + "'; 1");
             }));
         }},
        {"by the application's load", false,
         [](WebFixture& f, const QUrl& next) {
             ASSERT_TRUE(f.startAndWait(next, [&] { f.viewModel.load(next); }));
         }},
        {"by a reload", true,
         [](WebFixture& f, const QUrl&) {
             ASSERT_TRUE(f.startAndWait(f.viewModel.url(), [&] { f.viewModel.reload(); }));
         }},
    };
    service.page("/next",
                 kPageHead + "<body><script>" + record("next") + "</script></body></html>");
    for (std::size_t p = 0; p < postings.size(); ++p) {
        const auto& posting = postings[p];
        const std::string path = "/leaving/" + std::to_string(p);
        service.page(path, kPageHead + "<body><script>" +
                               (posting.postsAtLoad ? record("load") : std::string()) +
                               posting.script + "</script></body></html>");
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(posting.name) + ", " + way.name);
            // What the page before sends as it is left comes before the next page's own.
            if (viewModel.url() != service.url("/next")) {
                ASSERT_TRUE(loadAndWait(service.url("/next")));
            }
            ASSERT_TRUE(test::waitInLoop(
                [&] { return !records.ids.empty() && records.ids.back() == "next"; }, kWaitMs));
            records.ids.clear();
            ASSERT_TRUE(loadAndWait(service.url(path)));
            if (posting.postsAtLoad) {
                records.atLeast(1);
            } else {
                waitForTheChannel(enginePage());
            }
            way.leave(*this, service.url("/next"));
            auto expected = posting.expected;
            if (!way.reloads) {
                expected.push_back("next");
            } else if (posting.postsAtLoad) {
                expected.push_back("load");
            }
            EXPECT_EQ(records.atLeast(expected.size()), expected);
        }
    }
}

// Counts the answers that came to a document other than the one that asked: each ends at its
// guard, which runs nothing of it and tells the page so.
class AnswersInOtherDocuments {
public:
    explicit AnswersInOtherDocuments(const BridgePage& page)
        : m_page(page), m_before(page.answersFoundGone()) {}
    int count() const { return int(m_page.answersFoundGone() - m_before); }

private:
    const BridgePage& m_page;
    std::uint64_t m_before;
};

// Once the engine has told a page that it is being left, the application sends it nothing: what
// it asked for in its last handlers is carried out, in order, but no answer goes to it (where it
// would run in the next document, or nowhere), while the next page is answered as before.
TEST_F(WebFixture, NothingIsSentToAPageBeingLeft) {
    std::vector<std::string> heard;
    native.setMethod(BridgeNamespace::application, "heard", [&](const BridgeCall& call) {
        if (const auto config = jsonSerializeObject<IdConfig>(call.params)) {
            heard.push_back(config->id.value_or(""));
            call.answer(createResponse<IdConfig>(config, 200, "ok"));
        }
    });
    const auto ask = [](const std::string& id, const std::string& callback) {
        return "post({method: 'application.heard', params: JSON.stringify({id: " + id +
               "}), callback: '" + callback + "'});";
    };
    service.page("/leaving", kPageHead +
                                 "<body><script>addEventListener('pagehide', function () {"
                                 "  for (var i = 0; i < 3000; ++i) {" +
                                 ask("'p' + i", "cb") +
                                 "  } });addEventListener('unload', function () {" +
                                 ask("'u'", "cb") + "});</script></body></html>");
    service.page("/next",
                 kPageHead + "<body><script>" + ask("'next'", "cb") + "</script></body></html>");
    std::vector<std::string> expected;
    for (int i = 0; i < 3000; ++i) {
        expected.push_back("p" + std::to_string(i));
    }
    expected.push_back("u");
    expected.push_back("next");
    const std::vector<std::pair<const char*, std::function<void(const QUrl&)>>> ways{
        {"by location.href",
         [&](const QUrl& next) {
             evaluate(enginePage(), "location.href = '" + next.toString() + "'; 1");
         }},
        {"by the application's load", [&](const QUrl& next) { viewModel.load(next); }},
    };
    for (const auto& [way, leave] : ways) {
        SCOPED_TRACE(way);
        ASSERT_TRUE(loadAndWait(service.url("/leaving")));
        waitForTheChannel(enginePage());
        heard.clear();
        AnswersInOtherDocuments elsewhere(static_cast<BridgePage&>(viewModel.page()));
        ASSERT_TRUE(startAndWait(service.url("/next"), [&] { leave(service.url("/next")); }));
        ASSERT_TRUE(test::waitInLoop([&] { return heard.size() >= expected.size(); }, kWaitMs));
        EXPECT_EQ(heard, expected);
        // The next page's answer, and none of the page that left.
        EXPECT_EQ(answers(1).size(), 1u);
        test::drainMainQueue();
        EXPECT_EQ(elsewhere.count(), 0);
    }
}

// An answer that comes to the engine only once its document has gone runs nothing and costs no
// line: a page leaves with its requests in flight, a few or as many as may wait, however it goes.
// A callback that throws in the document still shown is still a line.
TEST_F(WebFixture, AnAnswerWhoseDocumentHasGoneCostsNoLine) {
    native.setMethod(BridgeNamespace::application, "heard", [&](const BridgeCall& call) {
        call.answer(createResponse<std::string>(std::string(), 200, "ok"));
    });
    service.page("/asking", kPageHead + R"(<body><script>
function askAndLeave(count, next) {
  for (var i = 0; i < count; ++i) { post({method: 'application.heard', callback: 'cb'}); }
  if (next) { location.href = next; }
}
function throws() { window.threw = true; throw new Error('the callback failed'); }
</script></body></html>)");
    service.page("/next", kPageHead + "<body></body></html>");
    const auto failures = [](test::LogCapture& log) {
        std::vector<std::string> lines;
        for (const auto& line : log.lines()) {
            if (line.find("Native") != std::string::npos &&
                line.find("evaluateJavaScript") != std::string::npos) {
                lines.push_back(line);
            }
        }
        return lines;
    };
    const auto& page = static_cast<BridgePage&>(viewModel.page());
    struct Case {
        const char* name;
        int count;
        bool byTheApplication;
    };
    const std::vector<Case> cases{
        {"300 requests, left by location.href", 300, false},
        {"300 requests, left by the application's load", 300, true},
        {"as many as may wait, left by location.href", int(scriptmessage::kMaxWaitingTexts), false},
        {"as many as may wait, left by the application's load",
         int(scriptmessage::kMaxWaitingTexts), true},
    };
    std::uint64_t gone = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(loadAndWait(service.url("/asking")));
        waitForTheChannel(enginePage());
        test::LogCapture log;
        const QUrl next = service.url("/next");
        ASSERT_TRUE(startAndWait(
            next,
            [&] {
                if (c.byTheApplication) {
                    // Answers come in the turns before the load starts.
                    evaluate(enginePage(), QStringLiteral("askAndLeave(%1, ''); 1").arg(c.count));
                    ASSERT_TRUE(test::waitInLoop(
                        [&] { return evaluate(enginePage(), "answers.length > 0").toBool(); },
                        kWaitMs));
                    viewModel.load(next);
                } else {
                    evaluate(enginePage(), QStringLiteral("askAndLeave(%1, '%2'); 1")
                                               .arg(c.count)
                                               .arg(next.toString()));
                }
            },
            true));
        EXPECT_TRUE(
            waitWhileAdvancing([] { return scriptmessage::Receiver::allWaitingUnits() == 0; },
                               [] { return scriptmessage::Receiver::allWaitingUnits(); }));
        test::drainMainQueue();
        EXPECT_EQ(failures(log), std::vector<std::string>{});
        gone += page.answersFoundGone();
    }
    std::cerr << gone << " answers found their document gone\n";

    // The document still shown: its callback's failure is a line.
    ASSERT_TRUE(loadAndWait(service.url("/asking")));
    test::LogCapture log;
    evaluate(enginePage(), "post({method: 'application.heard', callback: 'throws'}); 1");
    ASSERT_TRUE(test::waitInLoop(
        [&] { return evaluate(enginePage(), "window.threw === true").toBool(); }, kWaitMs));
    // The engine reports on scripts in the order they ran.
    evaluate(enginePage(), "1");
    test::drainMainQueue();
    const auto lines = failures(log);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines.front().find("the callback failed"), std::string::npos) << lines.front();
}

// A page that stays is never refused for what windows that leave hold: beside eight windows that
// each post as many requests as may wait and go to the same page again, twice, the library and a
// window that stay keep asking, twenty requests at a time, and every one is answered. What the
// windows leave behind past the bound of all pages is dropped, and each page's line says how many:
// with those carried out, they are all the windows asked.
TEST_F(WebFixture, APageThatStaysIsAnsweredWhileWindowsLeaveWithFullQueues) {
    constexpr int kWindows = 8;
    constexpr int kRounds = 2;
    constexpr int kFull = int(scriptmessage::kMaxWaitingTexts);
    int left = 0;
    int arrived = 0;
    native.setMethod(BridgeNamespace::application, "stays", [&](const BridgeCall& call) {
        call.answer(createResponse<std::string>(std::string(), 200, "ok"));
    });
    native.setMethod(BridgeNamespace::application, "ready", [&](const BridgeCall& call) {
        call.answer(createResponse<std::string>(std::string(), 200, "ok"));
    });
    native.setMethod(BridgeNamespace::application, "left", [&](const BridgeCall&) { ++left; });
    native.setMethod(BridgeNamespace::application, "arrived",
                     [&](const BridgeCall&) { ++arrived; });
    service.page("/stays", kPageHead + test::kAsksInRounds + "</body></html>");
    // Once heard, it posts as many requests as may wait and goes to itself with one round less,
    // and at the last to the page that arrives; the first round is started by the test, in all
    // windows at once.
    service.page("/leaves",
                 kPageHead + "<body><script>\nvar FULL = " + std::to_string(kFull) + ";" + R"(
var rounds = Number(new URLSearchParams(location.search).get('rounds'));
var heard = false;
function leave(left) {
  for (var i = 0; i < FULL; ++i) { post({method: 'application.left'}); }
  location.href = left > 1 ? '/leaves?rounds=' + (left - 1) : '/arrived';
}
function go() { heard = true; if (rounds > 0) { leave(rounds); } }
post({method: 'application.ready', callback: 'go'});
</script></body></html>)");
    service.page(
        "/arrived",
        kPageHead + "<body><script>post({method: 'application.arrived'});</script></body></html>");
    ASSERT_TRUE(loadAndWait(service.url("/stays")));
    BrowserViewModel& staying = native.ensureWebBrowser("staying");
    auto& stayingPage = static_cast<BridgePage&>(staying.page());
    ASSERT_TRUE(navigateAndWait(stayingPage.enginePage(), service.url("/stays"),
                                [&] { staying.load(service.url("/stays")); }));
    const std::vector<QWebEnginePage*> stayers{enginePage(), stayingPage.enginePage()};
    const auto answeredBy = [&](QWebEnginePage* page) {
        return evaluate(page, "answered", kFloodRoundTripMs).toInt();
    };
    for (QWebEnginePage* page : stayers) {
        ASSERT_TRUE(test::waitInLoop([&] { return answeredBy(page) > 0; }, kWaitMs));
    }

    std::vector<QWebEnginePage*> windows;
    for (int i = 0; i < kWindows; ++i) {
        BrowserViewModel& window = native.ensureWebBrowser("leaving-" + std::to_string(i));
        windows.push_back(static_cast<BridgePage&>(window.page()).enginePage());
        ASSERT_TRUE(navigateAndWait(windows.back(), service.url("/leaves"),
                                    [&] { window.load(service.url("/leaves")); }));
    }
    for (QWebEnginePage* window : windows) {
        ASSERT_TRUE(test::waitInLoop([&] { return evaluate(window, "heard").toBool(); }, kWaitMs));
    }
    test::LogCapture log;
    for (QWebEnginePage* window : windows) {
        window->runJavaScript(QStringLiteral("leave(%1)").arg(kRounds));
    }
    EXPECT_TRUE(waitWhileAdvancing(
        [&] { return arrived == kWindows && scriptmessage::Receiver::allWaitingUnits() == 0; },
        [&] { return std::pair(left, arrived); }));
    // Each asks on: none of their requests was lost.
    for (QWebEnginePage* page : stayers) {
        const int before = answeredBy(page);
        EXPECT_TRUE(test::waitInLoop([&] { return answeredBy(page) >= before + 40; }, kWaitMs))
            << before;
        evaluate(page, "stop = true; 1");
    }
    const auto drops = test::applicationDrops(log.messages());
    for (const auto& line : drops.lines) {
        EXPECT_NE(line.find(" from page " + service.url("/leaves").toString().toStdString()),
                  std::string::npos)
            << line;
    }
    EXPECT_GT(drops.lines.size(), 0u);
    EXPECT_EQ(left + drops.requests, std::int64_t(kWindows) * kRounds * kFull)
        << left << " carried out, " << drops.requests << " said dropped in " << drops.lines.size()
        << " lines";
}

// What documents no longer shown hold counts against the bound of all pages, whatever they sent
// while shown: eight windows each post as many requests of one unit as may wait, which the
// application takes in as the batch of the document shown, and go to the same page again as soon
// as it has, round after round. What waits from the windows stays within what their shown pages
// may hold and what may wait from all pages being left, and so does the application's memory,
// while the library asks on and is answered. What the windows left behind past the bound is
// dropped, and the pages' lines say how many: with those carried out, they are all they asked.
TEST_F(WebFixture, WindowsThatLeaveAgainAndAgainHoldNoMoreThanTheBoundOfAllPages) {
    constexpr int kWindows = 8;
    constexpr int kRounds = 4;
    constexpr std::size_t kFull = scriptmessage::kMaxWaitingTexts;
    // Requests of one unit: what waits from the windows in units is what waits in requests.
    constexpr std::size_t kMostWaiting = kWindows * kFull + scriptmessage::kMaxAllWaitingTexts;
    // What the application holds more meanwhile, sampled as each batch is taken in: under the
    // bytes that may wait from all pages being left (two for each unit), which the most that may
    // wait here, in requests of one unit, keeps well under.
    constexpr std::size_t kMemoryBound = 2 * scriptmessage::kMaxAllWaitingUnits;
    // The longest the library's requests went unheard, for the record.
    QElapsedTimer sinceHeard;
    sinceHeard.start();
    qint64 longestUnheard = 0;
    native.setMethod(BridgeNamespace::application, "stays", [&](const BridgeCall& call) {
        longestUnheard = std::max(longestUnheard, sinceHeard.restart());
        call.answer(createResponse<std::string>(std::string(), 200, "ok"));
    });
    service.page("/stays", kPageHead + test::kAsksInRounds + "</body></html>");
    service.page("/ones", kPageHead + "<body><script>\nfor (var i = 0; i < " +
                              std::to_string(kFull) +
                              "; ++i) { post(0); }\n</script></body></html>");
    service.page("/quiet", kPageHead + "<body></body></html>");
    ASSERT_TRUE(loadAndWait(service.url("/stays")));
    const auto answered = [&] {
        return evaluate(enginePage(), "answered", kFloodRoundTripMs).toInt();
    };
    ASSERT_TRUE(test::waitInLoop([&] { return answered() > 0; }, kWaitMs));

    struct Window {
        BrowserViewModel* model = nullptr;
        scriptmessage::Receiver* receiver = nullptr;
        std::unique_ptr<test::BatchesTaken> batches;
        // The texts taken of each document, and how many times the window has gone on.
        std::map<QString, std::size_t> taken;
        int left = 0;
    };
    std::vector<Window> windows(kWindows);
    std::size_t mostWaiting = 0;
    const auto measureWaiting = [&] {
        std::size_t waiting = 0;
        for (const Window& window : windows) {
            waiting += window.receiver->waitingUnits();
        }
        mostWaiting = std::max(mostWaiting, waiting);
        return waiting;
    };
    std::size_t before = 0;
    std::ptrdiff_t most = 0;
    const auto measureMemory = [&] {
        most = std::max(most, std::ptrdiff_t(test::allocatedBytes()) - std::ptrdiff_t(before));
    };
    std::int64_t carried = 0;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        Window* window = &windows[i];
        const std::string id = "ones-" + std::to_string(i);
        window->model = &native.ensureWebBrowser(id);
        auto& page = static_cast<BridgePage&>(window->model->page());
        window->receiver = page.findChild<scriptmessage::Receiver*>();
        window->batches = std::make_unique<test::BatchesTaken>(
            page, [&, window](const QString& name, qsizetype texts) {
                measureWaiting();
                measureMemory();
                // All its document sends is in: the window goes on, once the engine is done
                // with the call.
                if ((window->taken[name] += std::size_t(texts)) == kFull) {
                    QMetaObject::invokeMethod(
                        window->model,
                        [&, window] {
                            ++window->left;
                            window->model->load(
                                service.url(window->left < kRounds ? "/ones" : "/quiet"));
                        },
                        Qt::QueuedConnection);
                }
            });
        page.setScriptMessageHandler(
            [&, id, page = &page](const json::Json& body, const JsPage::MessageSource& source) {
                carried += body == json::Json(0) ? 1 : 0;
                native.dispatch(page, source, body, id);
            });
    }
    // Each drop line is read: the log's counts of lines begin afresh, so that none is left out
    // for what earlier tests wrote.
    platform::setLogClock(nullptr);
    test::LogCapture log;
    before = test::allocatedBytes();
    sinceHeard.start();
    longestUnheard = 0;
    for (Window& window : windows) {
        window.model->load(service.url("/ones"));
    }
    EXPECT_TRUE(waitWhileAdvancing(
        [&] {
            const bool allLeft = std::all_of(windows.begin(), windows.end(),
                                             [](const Window& w) { return w.left == kRounds; });
            return measureWaiting() == 0 && allLeft;
        },
        [&] { return std::pair(carried, measureWaiting()); }));
    // The library asks on: none of its requests was lost.
    const int answeredBefore = answered();
    EXPECT_TRUE(test::waitInLoop([&] { return answered() >= answeredBefore + 40; }, kWaitMs))
        << answeredBefore;
    evaluate(enginePage(), "stop = true; 1");
    EXPECT_LE(mostWaiting, kMostWaiting);
    EXPECT_LE(most, std::ptrdiff_t(kMemoryBound)) << most;
    std::cerr << "the windows had at most " << mostWaiting << " requests waiting; the application "
              << "held at most " << (most >> 20) << " MiB more; the library went unheard for at "
              << "most " << longestUnheard << " ms\n";
    const auto messages = log.messages();
    for (const auto& message : messages) {
        EXPECT_FALSE(message.starts_with("drop page messages: the page dropped")) << message;
    }
    const auto drops = test::applicationDrops(messages);
    for (const auto& line : drops.lines) {
        EXPECT_NE(line.find(" from page " + service.url("/ones").toString().toStdString()),
                  std::string::npos)
            << line;
    }
    EXPECT_GT(drops.lines.size(), 0u);
    EXPECT_EQ(carried + drops.requests, std::int64_t(kWindows) * kRounds * std::int64_t(kFull))
        << carried << " carried out, " << drops.requests << " said dropped in "
        << drops.lines.size() << " lines";
}

// A page's script whose burst(count, units) posts `count` requests that are each `units` units
// long as the page sends them.
const std::string kBurstOfUnits = R"(
function request(units) {
  var empty = JSON.stringify({method: 'sx.y', padding: 's'}).length;
  return {method: 'x.y', padding: 'x'.repeat(units - empty)};
}
function burst(count, units) {
  var one = request(units);
  for (var i = 0; i < count; ++i) { post(one); }
}
)";

// A page's own pagehide, unload and page-transition events, dispatched by its script while it
// stays, leave its requests going as before: one batch in flight at a time, and a burst past the
// bound said in one line once it is over, however many turns it takes. Only the engine's events
// start the leaving, and the listeners that a document opened anew gets back ask the same.
TEST_F(WebFixture, APagesOwnLeavingEventsChangeNothingOfHowItsRequestsGo) {
    // Each text 2 Mi units: 16 fill the bound, and each goes in a batch of its own.
    constexpr int units = 2 << 20;
    constexpr int perTurn = 20;
    constexpr int turns = 3;
    service.page("/staying",
                 kPageHead + "<body><script>" + kBurstOfUnits + "</script></body></html>");
    struct Synthetic {
        const char* name;
        std::string first;
        std::string event;
    };
    const std::string rewrite = "document.open(); document.write(" +
                                json::Json(kPageHead + "<body><script>" + kBurstOfUnits +
                                           "</script><p>anew</p></body></html>")
                                    .dump() +
                                "); document.close(); 1";
    const std::vector<Synthetic> events{
        {"Event('pagehide') on the window", "", "window.dispatchEvent(new Event('pagehide'))"},
        {"Event('unload') on the window", "", "window.dispatchEvent(new Event('unload'))"},
        {"PageTransitionEvent('pagehide')", "",
         "window.dispatchEvent(new PageTransitionEvent('pagehide'))"},
        {"PageTransitionEvent('pagehide') persisted", "",
         "window.dispatchEvent(new PageTransitionEvent('pagehide', {persisted: true}))"},
        {"a bubbling Event('pagehide') of the document", "",
         "document.dispatchEvent(new Event('pagehide', {bubbles: true}))"},
        {"Event('unload') once the page wrote itself anew", rewrite,
         "window.dispatchEvent(new Event('unload'))"},
    };
    auto& page = static_cast<BridgePage&>(viewModel.page());
    test::ChannelRecorder arrivals(page);
    for (const auto& synthetic : events) {
        SCOPED_TRACE(synthetic.name);
        ASSERT_TRUE(loadAndWait(service.url("/staying")));
        const std::uint32_t since = test::nowSeconds();
        if (!synthetic.first.empty()) {
            evaluate(enginePage(), QString::fromStdString(synthetic.first));
        }
        evaluate(enginePage(), QString::fromStdString(synthetic.event + "; 1"));
        const QString name = evaluate(enginePage(), "window.orvaneDocument").toString();
        arrivals.batches.clear();
        arrivals.drops.clear();
        arrivals.heldAtBatch.clear();
        test::LogCapture log;
        const auto batchesOfThePage = [&] {
            return std::count(arrivals.batches.begin(), arrivals.batches.end(), name);
        };
        // Turns past the bound, each once the application has had one batch more.
        for (int turn = 0; turn < turns; ++turn) {
            evaluate(enginePage(), QStringLiteral("burst(%1, %2); 1").arg(perTurn).arg(units),
                     kFloodRoundTripMs);
            ASSERT_TRUE(waitWhileAdvancing(
                [&] { return batchesOfThePage() > turn; },
                [&] { return page.findChild<scriptmessage::Receiver*>()->waitingUnits(); }));
        }
        // Said once what it kept has been handled; a request after it is answered in its turn.
        ASSERT_TRUE(waitWhileAdvancing([&] { return !arrivals.drops.empty(); },
                                       [&] { return arrivals.batches.size(); }));
        evaluate(enginePage(), "post({method: 'x.last', callback: 'cb'}); 1");
        EXPECT_EQ(answersIn(enginePage(), 1, since),
                  std::vector<std::string>{R"({"body":"The method x.last does not exist",)"
                                           R"("code":200,"message":"ok","traces":"","time":T})"});
        evaluateInBridgeWorld(enginePage(), "1");
        test::drainMainQueue();
        EXPECT_EQ(std::count_if(arrivals.heldAtBatch.begin(), arrivals.heldAtBatch.end(),
                                [](std::size_t held) { return held != 0; }),
                  0)
            << arrivals.heldAtBatch.size() << " batches";
        EXPECT_EQ(arrivals.drops.size(), 1u);
        EXPECT_EQ(std::count(arrivals.drops.begin(), arrivals.drops.end(), name),
                  std::ptrdiff_t(arrivals.drops.size()));
        const auto lines = log.messages();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) {
                                    return line.starts_with("drop page messages: the page dropped");
                                }),
                  1)
            << ::testing::PrintToString(lines);
    }
}

// A page that writes itself anew (document.open, write and close; document.write after its load,
// which opens it anew) is heard as the document it is: what its new content posts is answered
// there, in order, and so is what it posts in later turns and as it is left. One of another
// origin that does the same is never heard.
TEST_F(WebFixture, APageThatWritesItselfAnewIsHeardAsTheDocumentItIs) {
    Records records(native);
    const std::string content =
        kPageHead + "<body><script>\n" + "post({method: 'x.one', callback: 'cb'});\n" +
        "post({method: 'x.two', callback: 'cb'});\n" +
        "addEventListener('pagehide', function () {" + record("left") + "});\n" +
        record("written") + "\n</script><p id=\"w\">written</p></body></html>";
    const std::string written = json::Json(content).dump();
    struct Way {
        const char* name;
        std::string script;
    };
    const std::vector<Way> ways{
        {"document.open, write and close",
         "document.open(); document.write(" + written + "); document.close(); 1"},
        {"document.open with a type", "document.open('text/html', 'replace'); document.write(" +
                                          written + "); document.close(); 1"},
        {"document.write after the load", "document.write(" + written + "); document.close(); 1"},
    };
    const auto unknown = [](const std::string& method) {
        return R"({"body":"The method )" + method +
               R"( does not exist","code":200,"message":"ok","traces":"","time":T})";
    };
    service.page("/template",
                 kPageHead + "<body><script>" + record("load") + "</script>template</body></html>");
    elsewhere.page("/template", kPageHead + "<body>template</body></html>");
    service.page("/next",
                 kPageHead + "<body><script>" + record("next") + "</script></body></html>");
    for (const auto& way : ways) {
        for (const bool trusted : {true, false}) {
            SCOPED_TRACE(std::string(way.name) + (trusted ? ", trusted" : ", of another origin"));
            records.ids.clear();
            const std::uint32_t since = test::nowSeconds();
            const QUrl url = trusted ? service.url("/template") : elsewhere.url("/template");
            ASSERT_TRUE(loadAndWait(url, trusted));
            if (trusted) {
                records.atLeast(1);
            }
            const QString name = evaluate(enginePage(), "window.orvaneDocument").toString();
            evaluate(enginePage(), QString::fromStdString(way.script));
            ASSERT_TRUE(evaluate(enginePage(), "document.getElementById('w') !== null").toBool());
            // The same document: its name, its address.
            EXPECT_EQ(evaluate(enginePage(), "window.orvaneDocument").toString(), name);
            EXPECT_EQ(enginePage()->url(), url);
            if (trusted) {
                EXPECT_EQ(answersIn(enginePage(), 2, since),
                          (std::vector<std::string>{unknown("x.one"), unknown("x.two")}));
                evaluate(enginePage(), "post({method: 'x.three', callback: 'cb'}); 1");
                EXPECT_EQ(answersIn(enginePage(), 3, since),
                          (std::vector<std::string>{unknown("x.one"), unknown("x.two"),
                                                    unknown("x.three")}));
            } else {
                evaluate(enginePage(), "post({method: 'x.three', callback: 'cb'}); 1");
            }
            // Left for a page of the service that records its own: the written document's
            // last request comes before it, from the trusted page only.
            ASSERT_TRUE(
                startAndWait(service.url("/next"), [&] { viewModel.load(service.url("/next")); }));
            const auto expected = trusted
                                      ? std::vector<std::string>{"load", "written", "left", "next"}
                                      : std::vector<std::string>{"next"};
            EXPECT_EQ(records.atLeast(expected.size()), expected);
        }
    }
}

// Every way a page asks for a window gives it none, in a page of the service's and of another
// origin: `window.open`, `document.open` with an address, name and features, and the same of a
// frame the page has just made, through its element's window and document, and through its
// number in a later turn (also once the page has replaced its window's length); of a frame made
// inside such a frame (and one inside that), of a frame's frame by its number, and of a frame
// reached through the getters of another fresh frame's realm. The web addresses go to the
// default browser.
TEST_F(WebFixture, EveryWayOfAskingForAWindowGivesNull) {
    const std::string made =
        "var f = document.createElement('iframe'); document.body.appendChild(f); ";
    // A frame made inside f, by f's own document.
    const std::string inner =
        "var d = f.contentDocument; var h = d.createElement('iframe'); d.body.appendChild(h); ";
    // A second frame of the page's own.
    const std::string second =
        "var h = document.createElement('iframe'); document.body.appendChild(h); ";
    struct Ask {
        const char* name;
        std::string first;
        std::string script;
    };
    const std::vector<Ask> asks{
        {"window.open", "", "window.open('https://example.test/1')"},
        {"document.open with three arguments", "",
         "document.open('https://example.test/2', 'n', '')"},
        {"the open of a frame's window just made", "",
         "(function () { " + made + "return f.contentWindow.open('https://example.test/3'); })()"},
        {"document.open of a frame's document just made", "",
         "(function () { " + made +
             "return f.contentDocument.open('https://example.test/4', 'n', ''); })()"},
        {"the open of a frame's window by its number, a turn after it was made",
         made + "window.frameIndex = frames.length - 1; 1",
         "frames[window.frameIndex].open('https://example.test/5')"},
        {"document.open of a named frame's document, a turn after it was made",
         "var g = document.createElement('iframe'); g.name = 'named';"
         " document.body.appendChild(g); 1",
         "named.document.open('https://example.test/6', 'n', '')"},
        {"the open of the window of a frame made inside a frame just made", "",
         "(function () { " + made + inner +
             "return h.contentWindow.open('https://example.test/7'); })()"},
        {"document.open of the document of a frame made inside a frame just made", "",
         "(function () { " + made + inner +
             "return h.contentDocument.open('https://example.test/8', 'n', ''); })()"},
        {"the open of a window given by the window getter of a frame's realm", "",
         "(function () { " + made + second +
             "return Object.getOwnPropertyDescriptor(f.contentWindow.HTMLIFrameElement.prototype,"
             " 'contentWindow').get.call(h).open('https://example.test/9'); })()"},
        {"document.open of a document given by the document getter of a frame's realm", "",
         "(function () { " + made + second +
             "return Object.getOwnPropertyDescriptor(f.contentWindow.HTMLIFrameElement.prototype,"
             " 'contentDocument').get.call(h).open('https://example.test/10', 'n', ''); })()"},
        {"the open of a frame three deep, each made inside the one before", "",
         "(function () { " + made + inner +
             "var e = h.contentDocument; var k = e.createElement('iframe'); e.body.appendChild(k);"
             " return k.contentWindow.open('https://example.test/11'); })()"},
        {"the open of a frame's frame by its number, a turn after they were made",
         made + inner + "window.outer = f; 1",
         "outer.contentWindow[0].open('https://example.test/12')"},
        {"the open of a frame by its number, a turn after it was made, the window's length "
         "replaced",
         "window.frameIndex = frames.length; window.length = 0; " + made + "1",
         "frames[window.frameIndex].open('https://example.test/13')"},
    };
    const std::string page = kPageHead + "<body>x</body></html>";
    service.page("/start", page);
    elsewhere.page("/start", page);
    for (const bool trusted : {true, false}) {
        for (std::size_t i = 0; i < asks.size(); ++i) {
            SCOPED_TRACE(std::string(trusted ? "a trusted page, " : "a page of another origin, ") +
                         asks[i].name);
            // A window of its own each, whose few addresses at once are all its own.
            BrowserViewModel model(native, "asking");
            QWebEnginePage* engine = static_cast<BridgePage&>(model.page()).enginePage();
            const QUrl url = trusted ? service.url("/start") : elsewhere.url("/start");
            ASSERT_TRUE(navigateAndWait(engine, url, [&] {
                if (trusted) {
                    model.load(url);
                } else {
                    model.page().load(url);
                }
            }));
            const std::size_t before = platform.workspace.urls().size();
            if (!asks[i].first.empty()) {
                evaluate(engine, QString::fromStdString(asks[i].first));
            }
            EXPECT_EQ(evaluate(engine, QString::fromStdString("String(" + asks[i].script + ")"))
                          .toString()
                          .toStdString(),
                      "null");
            EXPECT_TRUE(test::waitInLoop([&] { return platform.workspace.urls().size() > before; },
                                         kWaitMs));
            test::drainMainQueue();
            auto urls = platform.workspace.urls();
            urls.erase(urls.begin(), urls.begin() + std::ptrdiff_t(before));
            EXPECT_EQ(urls,
                      std::vector<std::string>{"https://example.test/" + std::to_string(i + 1)});
            EXPECT_EQ(engine->url(), url);
        }
    }
    // What is left as the engine has it, where the engine's own `open` gives a window that the
    // application declines and the engine then closes: a frame's window (or a frame's frame's)
    // reached by its number in the very turn that made it, before anything of the application's
    // has run in it; and a document that a `javascript:` address writes, in a frame or in the page
    // itself, which the engine gives none of the application's scripts.
    struct Left {
        const char* name;
        std::string script;
        // Where the page keeps the window it was given.
        std::string early;
    };
    const std::string left = R"(open("https://example.test/left"))";
    const std::string written =
        "window.written = '<script>window.early = " + left + ";<' + '/script>'; ";
    const std::vector<Left> lefts{
        {"a frame by its number", made + "window.early = frames[frames.length - 1]." + left + "; 1",
         "window.early"},
        {"a frame's frame by its number",
         made + inner + "window.early = f.contentWindow[0]." + left + "; 1", "window.early"},
        {"a javascript: address in a frame",
         made + written + "f.src = 'javascript:parent.written'; 1", "frames[0].early"},
        {"a javascript: address in the page",
         written + "location.href = 'javascript:window.written'; 1", "window.early"},
    };
    for (const auto& way : lefts) {
        SCOPED_TRACE(way.name);
        BrowserViewModel model(native, "asking");
        QWebEnginePage* engine = static_cast<BridgePage&>(model.page()).enginePage();
        ASSERT_TRUE(navigateAndWait(engine, service.url("/start"),
                                    [&] { model.load(service.url("/start")); }));
        const std::size_t before = platform.workspace.urls().size();
        evaluate(engine, QString::fromStdString(way.script));
        EXPECT_TRUE(
            test::waitInLoop([&] { return platform.workspace.urls().size() > before; }, kWaitMs));
        EXPECT_EQ(platform.workspace.urls().back(), "https://example.test/left");
        const QString closed =
            QString::fromStdString("(function () { try { var early = " + way.early +
                                   "; return early === null || early.closed; }"
                                   " catch (error) { return false; } })()");
        EXPECT_TRUE(test::waitInLoop([&] { return evaluate(engine, closed).toBool(); }, kWaitMs));
    }
}

// A page that changes the built-ins the window guard would use gets no window: not with WeakSet's
// `has` answering true for every window, nor with a `Function.prototype.call` (or a fresh frame's
// `Function.prototype.apply`) that keeps what it is called on, nor with `Object.prototype` given
// what the guard's descriptors and options would take for theirs, nor by changing a fresh frame's
// built-ins before its document of the page's origin comes into that frame's realm. What it asks
// for in a later turn gives null too. The frames have an address the application refuses: they
// keep their first empty document, in which the engine runs none of the application's scripts, so
// that only the guard of the page that made them guards them.
TEST_F(WebFixture, WhatAPageChangesOfTheBuiltInsLeavesTheWindowGuardOn) {
    const std::string made =
        "var f = document.createElement('iframe');"
        " f.src = 'ftp://example.test/'; document.body.appendChild(f); ";
    // A frame made inside f, by f's own document.
    const std::string inner =
        "var d = f.contentDocument; var h = d.createElement('iframe');"
        " h.src = 'ftp://example.test/'; d.body.appendChild(h); ";
    // Keeps the first function of the name that Function.prototype.call is called on.
    const auto keepCalled = [](const std::string& name) {
        return "window.kept = null; var call = Function.prototype.call;"
               " Function.prototype.call = function (self) {"
               " if (this.name === '" +
               name +
               "' && !kept) { kept = this; }"
               " var rest = []; for (var i = 1; i < arguments.length; ++i) { "
               "rest.push(arguments[i]); }"
               " return Reflect.apply(this, self, rest); }; ";
    };
    struct Way {
        const char* name;
        // A turn of the page's, a condition it waits for after it, and another turn.
        std::string first;
        std::string until;
        std::string then;
        // In a later turn: what the page gets.
        std::string attempt;
    };
    const std::vector<Way> ways{
        {"WeakSet's has answering true, and a frame made after it",
         "WeakSet.prototype.has = function () { return true; }; 1", "", "",
         "(function () { " + made + "return f.contentWindow.open('https://example.test/1'); })()"},
        {"a Function.prototype.call that keeps the open it is called on",
         keepCalled("open") + "window.open('https://example.test/2');"
                              " Function.prototype.call = call; 1",
         "", "", "kept && Reflect.apply(kept, window, ['https://example.test/2'])"},
        {"a Function.prototype.call that keeps the window getter it is called on, and a frame in a "
         "shadow tree",
         keepCalled("get contentWindow") +
             "document.createElement('iframe').contentWindow; Function.prototype.call = call; 1",
         "",
         "var host = document.createElement('div'); document.body.appendChild(host);"
         " window.hidden = document.createElement('iframe'); hidden.src = 'ftp://example.test/';"
         " host.attachShadow({mode: 'open'}).appendChild(hidden); 1",
         "kept && Reflect.apply(kept, hidden, []).open('https://example.test/3')"},
        {"a fresh frame's Function.prototype.apply that keeps the document.open it is called on",
         made + "window.kept = null; window.held = f;"
                " f.contentWindow.Function.prototype.apply = function () { kept = kept || this; };"
                " f.contentDocument.open(); 1",
         "", "",
         "kept && Reflect.apply(kept, held.contentDocument, ['https://example.test/4', 'n', ''])"},
        {"Object.prototype with a value, and a frame made inside a frame",
         "Object.prototype.value = 1; " + made + inner +
             "delete Object.prototype.value; window.held = f; 1",
         "", "", "held.contentWindow[0].open('https://example.test/5')"},
        {"Object.prototype with options no observer takes, and a frame made inside a frame",
         "Object.prototype.characterData = false; Object.prototype.characterDataOldValue = true; " +
             made + inner +
             "delete Object.prototype.characterData; delete Object.prototype.characterDataOldValue;"
             " window.held = f; 1",
         "", "", "held.contentWindow[0].open('https://example.test/6')"},
        {"a fresh frame's WeakSet has answering true before its document of the page's origin "
         "comes, and a frame made inside it then",
         "var f = document.createElement('iframe'); f.src = '/frame'; document.body.appendChild(f);"
         " window.held = f; f.contentWindow.WeakSet.prototype.has = function () { return true; }; "
         "1",
         "held.contentDocument.URL.endsWith('/frame') &&"
         " held.contentDocument.readyState === 'complete'",
         "var f = held; " + inner + "1", "held.contentWindow[0].open('https://example.test/7')"},
    };
    const std::string page = kPageHead + "<body>x</body></html>";
    const std::string frame = "<!doctype html><html><body>frame</body></html>";
    service.page("/start", page);
    service.page("/frame", frame);
    elsewhere.page("/start", page);
    elsewhere.page("/frame", frame);
    const auto load = [&](BrowserViewModel& model, bool trusted) {
        QWebEnginePage* engine = static_cast<BridgePage&>(model.page()).enginePage();
        const QUrl url = trusted ? service.url("/start") : elsewhere.url("/start");
        return navigateAndWait(engine, url, [&] {
            if (trusted) {
                model.load(url);
            } else {
                model.page().load(url);
            }
        });
    };
    for (const bool trusted : {true, false}) {
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(trusted ? "a trusted page, " : "a page of another origin, ") +
                         way.name);
            BrowserViewModel model(native, "asking");
            QWebEnginePage* engine = static_cast<BridgePage&>(model.page()).enginePage();
            ASSERT_TRUE(load(model, trusted));
            EXPECT_EQ(evaluate(engine, QString::fromStdString(way.first)).toInt(), 1);
            if (!way.until.empty()) {
                EXPECT_TRUE(test::waitInLoop(
                    [&] { return evaluate(engine, QString::fromStdString(way.until)).toBool(); },
                    kWaitMs));
            }
            if (!way.then.empty()) {
                EXPECT_EQ(evaluate(engine, QString::fromStdString(way.then)).toInt(), 1);
            }
            // What the page got, and whether it could run a script in it.
            const std::string got = "(function () { var got = " + way.attempt +
                                    "; return got ? 'a window running ' + got.eval('typeof eval') :"
                                    " String(got); })()";
            EXPECT_EQ(evaluate(engine, QString::fromStdString(got)).toString().toStdString(),
                      "null");
        }
    }
    // Left as the engine has it: the `open` of a frame's window reached by its number in the very
    // turn that made it, before the guard has seen the frame, gives the engine's window in any
    // later turn too, which the application declines and the engine then closes.
    for (const bool trusted : {true, false}) {
        SCOPED_TRACE(trusted ? "a trusted page" : "a page of another origin");
        BrowserViewModel model(native, "asking");
        QWebEnginePage* engine = static_cast<BridgePage&>(model.page()).enginePage();
        ASSERT_TRUE(load(model, trusted));
        const std::size_t before = platform.workspace.urls().size();
        evaluate(engine, QString::fromStdString(made + "window.taken = frames[frames.length - 1];"
                                                       " window.takenOpen = taken.open; 1"));
        evaluate(engine, "window.early = takenOpen.call(taken, 'https://example.test/left'); 1");
        EXPECT_TRUE(
            test::waitInLoop([&] { return platform.workspace.urls().size() > before; }, kWaitMs));
        EXPECT_EQ(platform.workspace.urls().back(), "https://example.test/left");
        EXPECT_TRUE(test::waitInLoop(
            [&] { return evaluate(engine, "early === null || early.closed").toBool(); }, kWaitMs));
    }
}

// A page that asks for windows in a loop starts the default browser a few times, then once a
// second while it goes on, and the log says so in one line; a link the user clicks after it
// still opens.
TEST_F(WebFixture, APageAskingForWindowsInALoopStartsTheBrowserAFewTimes) {
    elsewhere.page("/loop", kPageHead + R"(<body style="margin:0">
<a href="https://example.test/clicked" target="_blank"
   style="display:block;width:800px;height:600px">link</a></body></html>)");
    ASSERT_TRUE(loadAndWait(elsewhere.url("/loop"), false));
    test::LogCapture log;
    QElapsedTimer took;
    took.start();
    evaluate(enginePage(),
             "for (var i = 0; i < 200; ++i) {"
             " document.open('https://example.test/' + i, '_blank', ''); } 1");
    // The engine has handed over every request by the time the page answers again.
    evaluate(enginePage(), "1");
    test::drainMainQueue();
    const auto seconds = took.elapsed() / 1000;
    const auto launched = platform.workspace.urls();
    EXPECT_GE(launched.size(), std::size_t(LaunchAllowance::kAtOnce));
    EXPECT_LE(launched.size(), std::size_t(LaunchAllowance::kAtOnce + seconds));
    for (std::size_t i = 0; i < launched.size() && i < std::size_t(LaunchAllowance::kAtOnce); ++i) {
        EXPECT_EQ(launched[i], "https://example.test/" + std::to_string(i));
    }
    const auto lines = log.messages();
    EXPECT_EQ(lines,
              std::vector<std::string>{
                  "drop the addresses page " +
                  TrustedOrigins::loggable(elsewhere.url("/loop")).toStdString() +
                  " asks to open in the default browser: at most 5 at once, then one a second"});

    QWidget* view = viewModel.webView();
    ASSERT_TRUE(test::waitInLoop(
        [&] {
            if (view->focusProxy()) {
                QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, QPoint(300, 300));
            }
            test::drainMainQueue();
            const auto urls = platform.workspace.urls();
            return std::find(urls.begin(), urls.end(), "https://example.test/clicked") !=
                   urls.end();
        },
        kWaitMs));
    EXPECT_EQ(log.messages().size(), 1u);
}

// What the page drops past its bounds is said in one line: how many requests of how many units,
// and past which bound.
TEST_F(WebFixture, WhatThePageDropsIsSaidWithItsCountAndBound) {
    constexpr long long mebi = 1 << 20;
    service.page("/drop", kPageHead + "<body><script>" + kBurstOfUnits + "</script></body></html>");
    struct Case {
        const char* name;
        long long count;
        long long units;
        std::string line;
    };
    const std::vector<Case> cases{
        {"three past the count", 65536 + 3, 64,
         "drop page messages: the page dropped 3 requests of 192 units, as at most 65536 "
         "requests may wait"},
        {"five past the units", 20, 2 * mebi + 3,
         "drop page messages: the page dropped 5 requests of " +
             std::to_string(5 * (2 * mebi + 3)) + " units, as at most 33554432 units may wait"},
        {"one a unit over the size of a request", 1, 32 * mebi + 1,
         "drop page messages: the page dropped 1 requests of 33554433 units, as a request may "
         "have at most 33554432 units"},
    };
    auto& page = static_cast<BridgePage&>(viewModel.page());
    auto* receiver = page.findChild<scriptmessage::Receiver*>();
    test::ChannelRecorder arrivals(page);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(loadAndWait(service.url("/drop")));
        arrivals.drops.clear();
        test::LogCapture log;
        evaluate(enginePage(), QStringLiteral("burst(%1, %2); 1").arg(c.count).arg(c.units),
                 kFloodRoundTripMs);
        // Said once what it kept has been handled.
        EXPECT_TRUE(waitWhileAdvancing(
            [&] { return !arrivals.drops.empty(); },
            [&] { return std::pair(arrivals.batches.size(), receiver->waitingUnits()); }));
        test::drainMainQueue();
        const auto lines = log.messages();
        std::vector<std::string> drops;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(drops),
                     [](const std::string& line) { return line.starts_with("drop "); });
        EXPECT_EQ(drops, std::vector<std::string>{c.line});
    }
}

}  // namespace
}  // namespace orvane

#include "WebViewTest.moc"
