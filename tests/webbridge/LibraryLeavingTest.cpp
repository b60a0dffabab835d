#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <QUrl>
#include <QVariant>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

#include "bridge/BridgeTestSupport.h"
#include "client/ContentFetcher.h"
#include "host/ApplicationKind.h"
#include "host/PowerPointGoldens.h"
#include "platform/StandardPaths.h"
#include "support/TestPlatform.h"
#include "support/standin/StandIn.h"
#include "webbridge/BridgePage.h"
#include "webbridge/BrowserViewModel.h"
#include "webbridge/EnginePages.h"
#include "webbridge/LibraryInsertFiles.h"
#include "webbridge/Native.h"
#include "webbridge/PageServer.h"
#include "webbridge/WebView.h"

// Library inserts asked for by a page of the web engine as it is left, and by one that stays.
namespace orvane {
namespace {

using test::colorSchemeFile;
using test::FileReply;
using test::pictureScript;
using test::pngBytes;
using test::readFile;
using test::scriptFor;
using test::writeFile;

const std::string kOk = R"({"body":"","code":200,"message":"ok","traces":"","time":T})";

using test::kPageHead;
using test::kWaitMs;

// Runs script text in the page's own world and waits for its value.
QVariant evaluate(QWebEnginePage* page, const QString& script) {
    // Shared with the callback, which may still come after a wait that gave up.
    auto result = std::make_shared<std::optional<QVariant>>();
    page->runJavaScript(script, [result](const QVariant& value) { *result = value; });
    EXPECT_TRUE(test::waitInLoop([&] { return result->has_value(); }, kWaitMs))
        << script.toStdString();
    return result->value_or(QVariant());
}

// A library page in the web engine, shown in its view, with PowerPoint chosen and installed.
struct EngineLibrary : ::testing::Test {
    EngineLibrary() {
        native.trustedOrigins().setServiceAddress(service.url("/v7"));
        platform.chooseHost("powerPoint");
        platform.installPowerPoint();
        view.resize(800, 600);
        view.show();
    }
    // The files of the served paths go, so that no later test of the program finds them.
    ~EngineLibrary() override {
        for (const auto& path : served) {
            std::error_code error;
            std::filesystem::remove(destination(path), error);
        }
    }

    // Has the stand-in serve the content at the path.
    void serve(const std::string& path, std::string content) {
        files.serveFile(path, FileReply{std::move(content)});
        served.push_back(path);
    }

    QWebEnginePage* enginePage() { return static_cast<BridgePage&>(viewModel.page()).enginePage(); }

    // Starts a navigation to the address and waits for that navigation to end, not for the end of
    // one that was under way before; whether it loaded.
    bool startAndWait(const QUrl& url, const std::function<void()>& start) {
        std::optional<bool> loaded;
        const auto connection = QObject::connect(
            enginePage(), &QWebEnginePage::loadingChanged, enginePage(),
            [&](const QWebEngineLoadingInfo& info) {
                if (!loaded && info.status() != QWebEngineLoadingInfo::LoadStartedStatus &&
                    info.url().matches(url, QUrl::StripTrailingSlash)) {
                    loaded = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
                }
            });
        start();
        EXPECT_TRUE(test::waitInLoop([&] { return loaded.has_value(); }, kWaitMs))
            << url.toString().toStdString();
        QObject::disconnect(connection);
        return loaded.value_or(false);
    }
    bool loadAndWait(const QUrl& url) {
        return startAndWait(url, [&] { viewModel.load(url); });
    }

    // The answers the document shown has received, once there are at least `count`, times as T.
    std::vector<std::string> answers(std::size_t count) {
        EXPECT_TRUE(test::waitInLoop(
            [&] { return evaluate(enginePage(), "answers.length").toInt() >= int(count); },
            kWaitMs));
        bool inRange = false;
        return test::withoutTimes(evaluate(enginePage(), "answers").toStringList(), m_start,
                                  test::nowSeconds(), &inRange);
    }

    // The page's script that asks for an insert of the method of the file at the path.
    std::string insert(const std::string& method, const std::string& path) const {
        const std::string url = files.origin() + path;
        return "post({method: '" + method +
               "', callback: 'cb', params: JSON.stringify({id: 'i1', url: '" + url + "'})});";
    }
    std::filesystem::path destination(const std::string& path) const {
        return ContentFetcher::destination(files.origin() + path, platform::temporaryDirectory())
            .value();
    }

    std::uint32_t m_start = test::nowSeconds();
    std::vector<std::string> served;
    test::TestPlatform platform;
    test::ScopedCurrentKind current{ApplicationKind::powerPoint};
    test::StandIn files;
    test::PageServer service;
    Native native;
    BrowserViewModel viewModel{native, "libraries"};
    WebView view{&viewModel, viewModel.webView()};
};

// What a page asks to insert as it is left, by its own address or by the application's load, ends
// with it as its downloads do: the insert asked first in its pagehide, whose turn mostly comes
// while the page is still shown, stops fetching as the page goes; the one asked behind a few
// thousand other requests, whose turn mostly comes once the next page is there, never starts.
// Either way nothing is inserted, asked or answered of them, the files at their paths and beside
// them stay, and the next page has its own insert done and answered as ever. Pictures and colour
// schemes alike.
TEST_F(EngineLibrary, WhatAPageAsksToInsertAsItIsLeftEndsWithIt) {
    using namespace std::chrono_literals;
    for (const char* path : {"/files/First.png", "/files/Last.png", "/files/Next.png"}) {
        serve(path, pngBytes());
    }
    for (const char* path : {"/themes/First.thmx", "/themes/Last.thmx"}) {
        serve(path, colorSchemeFile());
    }
    struct Item {
        const char* name;
        std::string method;
        std::string first;
        std::string last;
    };
    const std::vector<Item> items{
        {"pictures", "libraries.addPicture", "/files/First.png", "/files/Last.png"},
        {"colour schemes", "libraries.applyColorScheme", "/themes/First.thmx", "/themes/Last.thmx"},
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        service.page("/leaving/" + std::to_string(i),
                     kPageHead +
                         "<body><script>post({method: 'x.shown', callback: 'cb'});\n"
                         "addEventListener('pagehide', function () {" +
                         insert(item.method, item.first) +
                         "for (var i = 0; i < 3000; ++i) { post({method: 'x.filler'}); }" +
                         insert(item.method, item.last) + "});</script></body></html>");
    }
    service.page("/next", kPageHead + "<body><script>post({method: 'x.next', callback: 'cb'});" +
                              insert("libraries.addPicture", "/files/Next.png") +
                              "</script></body></html>");
    const std::string shown =
        R"({"body":"The method x.shown does not exist","code":200,"message":"ok","traces":"","time":T})";
    const std::vector<std::string> next{
        R"({"body":"The method x.next does not exist","code":200,"message":"ok","traces":"","time":T})",
        kOk};
    struct Way {
        const char* name;
        std::function<void(EngineLibrary&, const QUrl&)> leave;
    };
    const std::vector<Way> ways{
        {"by location.href",
         [](EngineLibrary& f, const QUrl& to) {
             evaluate(f.enginePage(), "location.href = '" + to.toString() + "'; 1");
         }},
        {"by the application's load",
         [](EngineLibrary& f, const QUrl& to) { f.viewModel.load(to); }},
    };
    const auto beside = destination("/files/First.png").parent_path() / "Beside.txt";
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(item.name) + ", " + way.name);
            for (const auto& path : {item.first, item.last}) {
                writeFile(destination(path), "earlier");
                files.holdRequests(path);
            }
            writeFile(beside, "beside");
            std::filesystem::remove(destination("/files/Next.png"));
            platform.scripts.answerText("true");
            const std::size_t scriptsBefore = platform.scripts.executed().size();

            ASSERT_TRUE(loadAndWait(service.url("/leaving/" + std::to_string(i))));
            ASSERT_EQ(answers(1), std::vector<std::string>{shown});
            files.clearRequests();
            ASSERT_TRUE(startAndWait(service.url("/next"),
                                     [&] { way.leave(*this, service.url("/next")); }));
            // Heard after every request of the page before it.
            EXPECT_EQ(answers(next.size()), next);
            // Those that had started stopped at once: nothing waits for the held files.
            EXPECT_TRUE(ContentFetcher::shared().waitForIdle(15s));
            for (const auto& path : {item.first, item.last}) {
                files.releaseHeld(path);
            }
            ASSERT_TRUE(ContentFetcher::shared().waitForIdle(60s));
            for (int round = 0; round < 3; ++round) {
                test::drainMainQueue();
            }

            const auto scripts = platform.scripts.executed();
            EXPECT_EQ(std::vector<std::string>(scripts.begin() + std::ptrdiff_t(scriptsBefore),
                                               scripts.end()),
                      std::vector<std::string>{pictureScript(destination("/files/Next.png"))});
            EXPECT_TRUE(platform.dialogs.alerts().empty());
            EXPECT_EQ(answers(next.size()), next);
            for (const auto& path : {item.first, item.last}) {
                EXPECT_EQ(readFile(destination(path)), "earlier") << path;
            }
            EXPECT_EQ(readFile(beside), "beside");
        }
    }
    std::filesystem::remove(beside);
}

// Beside them, a page that stays has each insert it asks for done and answered.
TEST_F(EngineLibrary, APageThatStaysHasItsInsertDoneAndAnswered) {
    serve("/files/Stays.png", pngBytes());
    serve("/themes/Stays.thmx", colorSchemeFile());
    struct Case {
        const char* name;
        std::string method;
        std::string path;
    };
    const std::vector<Case> cases{
        {"a picture", "libraries.addPicture", "/files/Stays.png"},
        {"a colour scheme", "libraries.applyColorScheme", "/themes/Stays.thmx"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string path = "/stays/" + std::to_string(i);
        service.page(path, kPageHead + "<body><script>" + insert(c.method, c.path) +
                               "</script></body></html>");
        std::filesystem::remove(destination(c.path));
        platform.scripts.answerText("true");
        const std::size_t scriptsBefore = platform.scripts.executed().size();

        ASSERT_TRUE(loadAndWait(service.url(path)));
        EXPECT_EQ(answers(1), std::vector<std::string>{kOk});
        const auto scripts = platform.scripts.executed();
        EXPECT_EQ(std::vector<std::string>(scripts.begin() + std::ptrdiff_t(scriptsBefore),
                                           scripts.end()),
                  std::vector<std::string>{scriptFor(c.method, destination(c.path))});
        EXPECT_TRUE(std::filesystem::exists(destination(c.path)));
        EXPECT_TRUE(platform.dialogs.alerts().empty());
    }
}

}  // namespace
}  // namespace orvane
