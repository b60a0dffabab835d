/*
 * Drives the bridge's client methods (refreshSession, getSession, resetSession, getTrack,
 * download) through Native::dispatch from a FakeJsPage, against a test::StandIn server, and
 * compares the exact scripts sent back to the page. StandInSessions installs a session creator
 * that returns the stored "sessionId" setting or posts "/session". Bridge::call sends one request,
 * waits for ContentFetcher to go idle and the main queue to drain, then returns the scripts with
 * their times replaced by T. The download tests cover progress and completion events and the files
 * on disk. They also cover downloads ending when a browser window is blanked, and the
 * PageDownloads::kMaxUnfinished limit per page.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <QTest>

#include "bridge/BridgeTestSupport.h"
#include "bridge/FakeJsPage.h"
#include "webbridge/BrowserViewModel.h"
#include "webbridge/Native.h"
#include "webbridge/NativeClient.h"
#include "client/ApplicationContext.h"
#include "client/Client.h"
#include "client/ClientTestSupport.h"
#include "client/ContentFetcher.h"
#include "bridge/PageDownloads.h"
#include "client/RequestHeaders.h"
#include "platform/StandardPaths.h"
#include "support/TestPlatform.h"
#include "support/standin/StandIn.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using test::FileReply;

// The body of the service's answer to POST "/session".
struct SessionBody {
    // Optional, so a body without sessionId still parses; create() treats that as no session.
    std::optional<std::string> sessionId;
    static std::optional<SessionBody> fromJson(const json::Json& value) {
        json::ObjectReader reader(value);
        SessionBody body;
        body.sessionId = reader.optional<std::string>("sessionId");
        return reader.finish(body);
    }
    // Only sessionId is read from replies; the serialized form is an empty object.
    json::OrderedJson toJson() const { return json::OrderedJson::object(); }
};

// Session creation as the service client's start-up does it, against the stand-in: the stored
// id, else a new one from POST "/session", stored.
class StandInSessions {
public:
    // The session points at the StandIn's apiBase with caching off. The creator is installed for
    // this object's lifetime, and the destructor removes it so later tests run with no creator.
    explicit StandInSessions(const test::StandIn& standIn)
        : m_session(options(standIn)), m_client(m_session) {
        setSessionCreator([this] { return create(); });
    }
    ~StandInSessions() { setSessionCreator(nullptr); }

private:
    static Client::Session::Options options(const test::StandIn& standIn) {
        Client::Session::Options options;
        options.baseUrl = standIn.apiBase();
        options.withCache = false;
        return options;
    }
    std::optional<std::string> create() {
        // A non-empty stored id is returned with no request. An empty stored string counts as
        // none: after a failed reset leaves "", the next call posts again.
        if (auto stored = platform::settings().string("sessionId"); stored && !stored->empty()) {
            return stored;
        }
        const auto answer = m_client.getResponse<SessionBody>(Client::HttpMethod::post, "/session",
                                                              std::optional(Client::Empty{}), 0);
        // A failed request, a missing body or a body without sessionId gives nullopt and leaves
        // the setting untouched. An empty sessionId is stored and returned as it is, and the next
        // create() sees "" and posts once more.
        if (!answer || !answer->body || !answer->body->sessionId) {
            return std::nullopt;
        }
        platform::settings().setString("sessionId", *answer->body->sessionId);
        return answer->body->sessionId;
    }

    Client::Session m_session;
    Client m_client;
};

struct Bridge {
    Bridge() { native.trustedOrigins().trust(page.url()); }

    // The page's scripts that one request caused, with times checked and replaced by T.
    std::vector<std::string> call(const std::string& method,
                                  const std::optional<std::string>& params = std::nullopt) {
        // Cleared first so only the scripts this call caused are returned.
        page.scripts.clear();
        // Answers come back wrapped as cb({...}), the callback named here.
        json::Json body{{"method", method}, {"callback", "cb"}};
        if (params) {
            body["params"] = *params;
        }
        // The times in the answers must fall between from and the second nowSeconds().
        // withoutTimes checks that, reports it through inRange and writes each time as T.
        const auto from = test::nowSeconds();
        native.dispatch(&page, body, "libraries");
        EXPECT_TRUE(ContentFetcher::shared().waitForIdle(15s));
        // Several rounds let results that queued work posts for a later round reach the page too.
        for (int round = 0; round < 3; ++round) {
            test::drainMainQueue();
        }
        bool inRange = false;
        auto scripts = test::withoutTimes(page.scripts, from, test::nowSeconds(), &inRange);
        EXPECT_TRUE(inRange) << method;
        return scripts;
    }

    Native native;
    test::FakeJsPage page;
};

std::string sessionAnswer(const std::string& id) {
    // A session answer carries the id together with acceptLanguage(), applicationVersion() and
    // platform "macOS", with code 200.
    return R"(cb({"body":{"sessionId":")" + id + R"(","language":")" + acceptLanguage() +
           R"(","version":")" + applicationVersion() +
           R"(","platform":"macOS"},"code":200,"message":"ok","traces":"","time":T}))";
}

// Success with a null body: what refreshSession answers while no session exists.
const std::string kNoSession =
    R"(cb({"body":null,"code":200,"message":"ok","traces":"","time":T}))";
// The failure form has no body and code -1.
const std::string kSessionFailure =
    R"(cb({"code":-1,"message":"failed to get session.","traces":"","time":T}))";

using Answers = std::vector<std::string>;

TEST(ClientNamespace, SessionCallsAgainstTheService) {
    test::TestPlatform platform;
    test::StandIn standIn;
    StandInSessions sessions(standIn);
    Bridge bridge;

    // Refresh creates nothing, so before any session it answers a null body.
    EXPECT_EQ(bridge.call("client.refreshSession"), Answers{kNoSession});
    EXPECT_EQ(bridge.call("client.getSession", "ignored"),
              Answers{sessionAnswer("standin-session-1")});
    // The stored id is reused.
    EXPECT_EQ(bridge.call("client.getSession"), Answers{sessionAnswer("standin-session-1")});
    // Two getSession calls made one POST, because the second used the stored id.
    EXPECT_EQ(standIn.requestsTo("/v7/session").size(), 1u);
    // A reset gives up the stored id and answers the new session.
    EXPECT_EQ(bridge.call("client.resetSession"), Answers{sessionAnswer("standin-session-2")});
    EXPECT_EQ(platform.settings.string("sessionId"), "standin-session-2");
    EXPECT_EQ(bridge.call("client.getSession"), Answers{sessionAnswer("standin-session-2")});
    EXPECT_EQ(bridge.call("client.refreshSession"), Answers{sessionAnswer("standin-session-2")});
    EXPECT_EQ(standIn.requestsTo("/v7/session").size(), 2u);

    // No session to be had: a failure, and the given-up session is no longer answered.
    standIn.setReply("/v7/session", test::Reply::html("unavailable", 503));
    // With the server answering 503, the reset still clears the stored id to "" and then fails to
    // get a new one.
    EXPECT_EQ(bridge.call("client.resetSession"), Answers{kSessionFailure});
    EXPECT_EQ(platform.settings.string("sessionId"), "");
    // After the failed reset, refresh has no session and answers the null body, and getSession
    // fails because a new POST also gets 503.
    EXPECT_EQ(bridge.call("client.refreshSession"), Answers{kNoSession});
    EXPECT_EQ(bridge.call("client.getSession"), Answers{kSessionFailure});
    // A service that hands out an empty id gives no session either.
    standIn.setReply("/v7/session", test::Reply::envelope({{"sessionId", ""}}));
    EXPECT_EQ(bridge.call("client.getSession"), Answers{kSessionFailure});
    standIn.clearReply("/v7/session");
    // With the default reply back, the server hands out its next id.
    EXPECT_EQ(bridge.call("client.getSession"), Answers{sessionAnswer("standin-session-3")});
}

// No StandInSessions here, so no creator is installed: getSession answers only from the stored
// setting, and resetSession fails even while an id is stored.
TEST(ClientNamespace, WithoutStartUpOnlyAStoredSessionCounts) {
    test::TestPlatform platform;
    Bridge bridge;
    EXPECT_EQ(bridge.call("client.getSession"), Answers{kSessionFailure});
    platform.settings.setString("sessionId", "stored-id");
    EXPECT_EQ(bridge.call("client.getSession"), Answers{sessionAnswer("stored-id")});
    EXPECT_EQ(bridge.call("client.resetSession"), Answers{kSessionFailure});
}

// getTrack fails until a FakeApplicationContext is installed for the scope; then the answer
// carries that context's tracking fields.
TEST(ClientNamespace, TrackIsTheInstallationsTrackingRecord) {
    test::TestPlatform platform;
    Bridge bridge;
    EXPECT_EQ(bridge.call("client.getTrack"),
              Answers{R"(cb({"code":-1,"message":"failed to get track.","traces":"","time":T}))"});

    auto context = std::make_shared<test::FakeApplicationContext>();
    test::ScopedApplicationContext scope(context);
    EXPECT_EQ(
        bridge.call("client.getTrack"),
        Answers{
            R"(cb({"body":{"clientId":"CLIENT-ID","campaignSource":"orvane","campaignName":"orvane.app","campaignMedium":""},"code":200,"message":"ok","traces":"","time":T}))"});
}

// Repeats A to Z so a shifted or cut save differs from the original; size 28 gives "ABC…ZAB".
std::string content(std::size_t size) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += static_cast<char>('A' + i % 26);
    }
    return text;
}

TEST(ClientNamespace, DownloadReportsProgressAndCompletionToThePage) {
    test::TestPlatform platform;
    test::StandIn standIn;
    const auto file = content(80000);
    // The %20 decodes to a space, so the file lands at files/a/"b c.pptx". The query "?v=2" plays
    // no part in the name.
    const std::string path = "/files/a/b%20c.pptx";
    const std::string url = standIn.origin() + path + "?v=2";
    const auto destination = platform::temporaryDirectory() / "files" / "a" / "b c.pptx";
    // The completion names the destination as a file URL with everything but "/" percent-encoded,
    // so the space appears as %20.
    const std::string fileUrl =
        "file://" +
        QUrl::toPercentEncoding(QString::fromStdString(destination.string()), "/").toStdString();
    const std::string params =
        R"({"url":")" + url + R"(","progress":"page.onProgress","completed":"page.onDone"})";
    // The md5 field of the completion holds the download URL exactly as the page gave it.
    const std::string completed =
        R"(page.onDone({"file":")" + fileUrl + R"(","md5":")" + url + R"("}))";
    // A failed download names no file.
    const std::string failed = R"(page.onDone({"file":"","md5":")" + url + R"("}))";

    struct Case {
        const char* name;
        FileReply file;
        std::int64_t total;  // in every progress event
        bool saved;
    };
    // Known length: every event reports 80000. Without a length the total is -1. A 404 is a
    // failure with no progress events at all. A transfer broken after 40000 bytes fails and leaves
    // no file.
    const std::vector<Case> cases{
        {"a known length", FileReply{.content = file, .chunkSize = 8000, .pause = 2ms}, 80000,
         true},
        {"an unknown length",
         FileReply{.content = file, .withLength = false, .chunkSize = 8000, .pause = 2ms}, -1,
         true},
        {"a missing file", FileReply{.content = "<html>gone</html>", .status = 404}, 0, false},
        {"a cut-off file",
         FileReply{.content = file, .chunkSize = 8000, .pause = 2ms, .breakAfter = 40000}, 80000,
         false},
    };
    // Captures bytesReceived and totalBytesToReceive; the total may be negative.
    const std::regex progressEvent(
        R"(page\.onProgress\(\{"bytesReceived":(\d+),"totalBytesToReceive":(-?\d+)\}\))");
    for (const auto& c : cases) {
        // Removed per case so a file saved by an earlier case cannot pass this case's checks.
        std::filesystem::remove(destination);
        standIn.serveFile(path, c.file);
        Bridge bridge;
        const auto scripts = bridge.call("client.download", params);

        // Progress events in order, then exactly one completion event; never the callback.
        ASSERT_FALSE(scripts.empty()) << c.name;
        EXPECT_EQ(scripts.back(), c.saved ? completed : failed) << c.name;
        std::int64_t previous = 0;
        // Every script but the last must be a progress event with strictly rising byte counts and
        // the case's total.
        for (std::size_t i = 0; i + 1 < scripts.size(); ++i) {
            std::smatch match;
            ASSERT_TRUE(std::regex_match(scripts[i], match, progressEvent))
                << c.name << ": " << scripts[i];
            const auto received = std::stoll(match[1].str());
            EXPECT_GT(received, previous) << c.name;
            EXPECT_EQ(std::stoll(match[2].str()), c.total) << c.name;
            previous = received;
        }
        if (c.saved) {
            EXPECT_GT(scripts.size(), 1u) << c.name;
            // A saved download's last progress reports all 80000 bytes, and the file holds exactly
            // the served content.
            EXPECT_EQ(previous, 80000) << c.name;
            std::ifstream saved(destination, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), file) << c.name;
        } else {
            // On failure the progress stopped short and nothing is left at the destination.
            EXPECT_LT(previous, 80000) << c.name;
            EXPECT_FALSE(std::filesystem::exists(destination)) << c.name;
        }
        if (c.file.status == 404) {
            EXPECT_EQ(scripts.size(), 1u) << c.name;
        }
    }
}

// A name that is not UTF-8 is saved under its very bytes, and the completion names that file.
TEST(ClientNamespace, DownloadOfANameThatIsNotUtf8NamesTheFileSaved) {
    test::TestPlatform platform;
    test::StandIn standIn;
    // The FileReply's first field is the content served.
    standIn.serveFile("/dl/%FF%FE.txt", FileReply{"raw bytes"});
    const std::string url = standIn.origin() + "/dl/%FF%FE.txt";
    const auto folder = platform::temporaryDirectory();
    const auto destination = folder / "dl" / "\xff\xfe.txt";
    // Only the folder is encoded here; the rest stays exactly as in the URL, so the completion
    // names the bytes actually written.
    const std::string fileUrl =
        "file://" +
        QUrl::toPercentEncoding(QByteArray::fromStdString(folder.string()), "/").toStdString() +
        "/dl/%FF%FE.txt";
    Bridge bridge;

    const auto scripts =
        bridge.call("client.download", R"({"url":")" + url + R"(","completed":"page.onDone"})");

    EXPECT_EQ(scripts,
              Answers{R"(page.onDone({"file":")" + fileUrl + R"(","md5":")" + url + R"("}))"});
    std::ifstream saved(destination, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "raw bytes");
    // Removed by its bytes: the temporary folder's own removal reads names as UTF-8 and would
    // leave it on the machine.
    std::error_code ignored;
    std::filesystem::remove(destination, ignored);
}

TEST(ClientNamespace, DownloadsThatCallNothing) {
    test::TestPlatform platform;
    test::StandIn standIn;
    standIn.serveFile("/files/Quiet.pptx", FileReply{"quiet"});
    const std::string url = standIn.origin() + "/files/Quiet.pptx";
    struct Case {
        const char* name;
        std::optional<std::string> params;
        std::size_t requests;
    };
    // With a URL but no page functions, the file is still fetched (one request) and saved, but
    // nothing is sent to the page. A missing url, a url that does not parse, a field of the wrong
    // type, or no params at all give no request and no script.
    const std::vector<Case> cases{
        {"no page functions", R"({"url":")" + url + R"("})", 1},
        {"no url", R"({"progress":"p","completed":"c"})", 0},
        {"a url that is no URL", R"({"url":"no url here","completed":"c"})", 0},
        {"a record of the wrong type", R"({"url":")" + url + R"(","completed":7})", 0},
        {"no params", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        standIn.clearRequests();
        Bridge bridge;
        EXPECT_TRUE(bridge.call("client.download", c.params).empty()) << c.name;
        EXPECT_EQ(standIn.requests().size(), c.requests) << c.name;
    }
    // The quiet download from the first case is on disk with its content.
    std::ifstream saved(platform::temporaryDirectory() / "files" / "Quiet.pptx");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "quiet");
}

// A browser window's downloads end with it. Closed while one of them runs (some bytes came, then
// nothing) and another waits for a transfer slot, the running one stops and leaves no file and
// the waiting one never reaches the server, long before the transfer limits would end them; the
// library page's downloads, which hold the other slots, go on and are reported to it.
TEST(ClientNamespace, AClosedWindowsDownloadsAreCancelled) {
    test::TestPlatform platform;
    test::StandIn standIn;
    Native native;
    // Window pages are FakeJsPages, so window.page() can be cast below and its scripts read.
    native.setBrowserPageFactory(
        [](const std::string&) { return std::make_unique<test::FakeJsPage>(); });
    test::FakeJsPage library;
    native.trustedOrigins().trust(library.url());
    auto& window = native.ensureWebBrowser("shapes");
    auto& windowPage = static_cast<test::FakeJsPage&>(window.page());
    const auto download = [&](const std::string& path) {
        return json::Json{{"method", "client.download"},
                          {"params", R"({"url":")" + standIn.origin() + path +
                                         R"(","progress":"onProgress","completed":"onDone"})"}};
    };
    const auto folder = platform::temporaryDirectory();
    // The library's held downloads and the window's running one fill every transfer slot.
    std::vector<std::string> busy;
    // With a transfer limit of N, N-1 held library downloads plus the window's running one take
    // every slot, so the window's second download can only wait.
    for (int i = 0; i + 1 < ContentFetcher::Options{}.maximumTransfers; ++i) {
        busy.push_back("/files/busy-" + std::to_string(i) + ".pptx");
    }
    for (const auto& path : busy) {
        standIn.serveFile(path, FileReply{"busy"});
        // Each request is kept pending at the server until released, so its slot stays taken.
        standIn.holdRequests(path);
        native.dispatch(&library, download(path), "libraries");
    }
    for (const auto& path : busy) {
        // All held requests must have arrived before the window starts, or the window could take a
        // slot meant for the library.
        ASSERT_TRUE(standIn.waitForHeld(path, 1, 15s));
    }
    standIn.serveFile("/files/Closing.pptx",
                      FileReply{.content = content(100000), .chunkSize = 1000, .stallAfter = 5000});
    standIn.serveFile("/files/Queued.pptx", FileReply{"queued"});
    windowPage.post(download("/files/Closing.pptx"));
    // Waiting for the 5000-byte progress event shows Closing is running before Queued is posted.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return windowPage.scripts.contains(
                R"(onProgress({"bytesReceived":5000,"totalBytesToReceive":100000}))");
        },
        15000));
    windowPage.post(download("/files/Queued.pptx"));

    // Blanking the window ends its downloads. Only afterwards are the library's held requests
    // released, so their slots free up after the cancellation.
    window.blank();
    for (const auto& path : busy) {
        standIn.releaseHeld(path);
    }
    ASSERT_TRUE(ContentFetcher::shared().waitForIdle(15s));
    for (int round = 0; round < 3; ++round) {
        test::drainMainQueue();
    }

    // Queued never reached the server, and Closing made its single request; neither file exists.
    EXPECT_TRUE(standIn.requestsTo("/files/Queued.pptx").empty());
    EXPECT_EQ(standIn.requestsTo("/files/Closing.pptx").size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(folder / "files" / "Closing.pptx"));
    EXPECT_FALSE(std::filesystem::exists(folder / "files" / "Queued.pptx"));
    // No ".orvane-partial-" file is left directly in the temporary folder after the cut-off
    // transfer.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".orvane-partial-"))
            << entry.path();
    }
    // The library still gets one saved completion per held download, each with its content.
    int completed = 0;
    for (const auto& script : library.scripts) {
        completed += script.startsWith(R"(onDone({"file":"file://)") ? 1 : 0;
    }
    EXPECT_EQ(completed, static_cast<int>(busy.size()));
    for (const auto& path : busy) {
        std::ifstream saved(folder / path.substr(1), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "busy") << path;
    }
}

// A page may have PageDownloads::kMaxUnfinished downloads unfinished: at the bound every one is
// kept and saved; one more is refused at once with its failure event, and none reaches the
// server for it. A batch of a few hundred files, the most a page asks for in earnest, is saved
// whole, and so is one more batch once the first has completed.
TEST(ClientNamespace, APageMayHaveABoundedNumberOfDownloadsUnfinished) {
    test::TestPlatform platform;
    test::StandIn standIn;
    Native native;
    test::FakeJsPage page;
    native.trustedOrigins().trust(page.url());
    const auto download = [&](const std::string& path) {
        return json::Json{{"method", "client.download"},
                          {"params", R"({"url":")" + standIn.origin() + path +
                                         R"(","completed":"onDone"})"}};
    };
    const auto completions = [&](const std::string& prefix) {
        return static_cast<int>(
            std::count_if(page.scripts.begin(), page.scripts.end(), [&](const QString& script) {
                return script.startsWith(QString::fromStdString(prefix));
            }));
    };
    const std::string saved = R"(onDone({"file":"file://)";
    const std::string failed = R"(onDone({"file":"","md5":")";
    const auto folder = platform::temporaryDirectory();
    // What an earlier run of the test left there.
    std::filesystem::remove_all(folder / "files" / "batch");
    std::filesystem::remove(folder / "files" / "Over.pptx");

    // The heaviest batch in earnest, twice: each file saved, each download told.
    constexpr int kBatch = 300;
    // Two rounds of kBatch: the second can only be saved whole if the first round's completed
    // downloads no longer count against the limit.
    for (int round = 0; round < 2; ++round) {
        page.scripts.clear();
        for (int i = 0; i < kBatch; ++i) {
            const auto path = "/files/batch/" + std::to_string(i) + ".png";
            standIn.serveFile(path, FileReply{"picture " + std::to_string(i)});
            native.dispatch(&page, download(path), "libraries");
        }
        // Up to 60 seconds for every download of the round to report a completion.
        ASSERT_TRUE(QTest::qWaitFor([&] { return completions("onDone(") == kBatch; }, 60000));
        EXPECT_EQ(completions(saved), kBatch) << round;
        for (int i = 0; i < kBatch; ++i) {
            std::ifstream file(folder / "files" / "batch" / (std::to_string(i) + ".png"));
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}),
                      "picture " + std::to_string(i));
        }
    }

    // At the bound, all wait behind one held transfer of the same file; one more is refused.
    page.scripts.clear();
    standIn.clearRequests();
    standIn.serveFile("/files/Held.pptx", FileReply{"held"});
    standIn.holdRequests("/files/Held.pptx");
    // kMaxUnfinished downloads of the one held file; each is kept, and the later request count
    // shows each makes its own request.
    for (int i = 0; i < PageDownloads::kMaxUnfinished; ++i) {
        native.dispatch(&page, download("/files/Held.pptx"), "libraries");
    }
    ASSERT_TRUE(standIn.waitForHeld("/files/Held.pptx", 1, 15s));
    test::drainMainQueue();
    // Nothing completes while the transfer is held.
    EXPECT_EQ(completions("onDone("), 0);
    standIn.serveFile("/files/Over.pptx", FileReply{"over"});
    // One over the limit is refused at once: its failure event is the only script, and no request
    // is made for it.
    native.dispatch(&page, download("/files/Over.pptx"), "libraries");
    test::drainMainQueue();
    EXPECT_EQ(page.scripts, QStringList{QString::fromStdString(
                                failed + standIn.origin() + "/files/Over.pptx\"})")});

    standIn.releaseHeld("/files/Held.pptx");
    // After release, kMaxUnfinished saved completions plus the one refusal give kMaxUnfinished +
    // 1.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return completions("onDone(") == PageDownloads::kMaxUnfinished + 1; }, 120000));
    ASSERT_TRUE(ContentFetcher::shared().waitForIdle(15s));
    EXPECT_EQ(completions(saved), PageDownloads::kMaxUnfinished);
    EXPECT_EQ(completions(failed), 1);
    EXPECT_EQ(standIn.requestsTo("/files/Held.pptx").size(),
              std::size_t{PageDownloads::kMaxUnfinished});
    EXPECT_TRUE(standIn.requestsTo("/files/Over.pptx").empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "files" / "Over.pptx"));

    // Completed downloads count no more.
    page.scripts.clear();
    // With all earlier downloads completed, the once-refused file is now accepted and saved.
    native.dispatch(&page, download("/files/Over.pptx"), "libraries");
    ASSERT_TRUE(QTest::qWaitFor([&] { return completions("onDone(") == 1; }, 15000));
    EXPECT_EQ(completions(saved), 1);
}

}  // namespace
}  // namespace orvane
