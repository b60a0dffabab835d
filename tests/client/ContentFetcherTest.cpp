#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include <unistd.h>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "client/ContentFetcher.h"
#include "support/standin/SelfSignedCertificate.h"
#include "support/standin/StandIn.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using test::FileReply;
using test::Reply;
using test::letters;
using test::trickleForEver;

// Upper bound in milliseconds for the waits below; a wait ends sooner as soon as its condition
// holds.
constexpr int kLimitMs = 15000;

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the file's bytes unchanged. A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file and folder under the folder, relative to it, sorted.
std::vector<std::string> entries(const std::filesystem::path& folder) {
    std::vector<std::string> found;
    // recursive_directory_iterator does not enter directory links by default, so a link to an
    // outside folder is listed but its contents are not. Sorting makes comparisons independent of
    // directory order.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        found.push_back(std::filesystem::relative(entry.path(), folder).string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

bool onGuiThread() {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

void drainMainQueue() {
    // Posted events are delivered first, then any events they caused are processed.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// What the handlers of fetches saw, and on which threads.
class Recorder {
public:
    // Every report is kept in order. m_progressOnGui stays true only while every report runs on
    // the GUI thread, so one report from another thread turns it false for good.
    ContentFetcher::Progress progress() {
        return [this](std::int64_t received, std::int64_t expected) {
            std::lock_guard lock(m_mutex);
            m_progress.emplace_back(received, expected);
            m_progressOnGui = m_progressOnGui && onGuiThread();
        };
    }
    ContentFetcher::Completion completion(std::function<void()> also = nullptr) {
        return [this, also](const FetchOutcome& outcome) {
            if (also) {
                also();
            }
            std::lock_guard lock(m_mutex);
            m_outcomes.push_back(outcome);
            // Latches false once any completion runs on the GUI thread.
            m_completionOffGui = m_completionOffGui && !onGuiThread();
        };
    }
    // Waits (pumping the GUI thread) until this many fetches completed, then runs the progress
    // reports queued before the last completion.
    bool waitForCompletions(std::size_t count) {
        // qWaitFor processes events while it waits. The drain afterwards delivers progress reports
        // that were queued to the GUI thread before the last completion, so the checks see them
        // all.
        const bool done = QTest::qWaitFor([&] { return outcomes().size() >= count; }, kLimitMs);
        drainMainQueue();
        return done;
    }

    std::vector<FetchOutcome> outcomes() const {
        std::lock_guard lock(m_mutex);
        return m_outcomes;
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> progressReports() const {
        std::lock_guard lock(m_mutex);
        return m_progress;
    }
    bool progressOnGui() const {
        std::lock_guard lock(m_mutex);
        return m_progressOnGui;
    }
    bool completionOffGui() const {
        std::lock_guard lock(m_mutex);
        return m_completionOffGui;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::int64_t, std::int64_t>> m_progress;
    std::vector<FetchOutcome> m_outcomes;
    bool m_progressOnGui = true;
    bool m_completionOffGui = true;
};

struct Fixture {
    Fixture() {
        ContentFetcher::Options options;
        options.folder = root;
        options.download.limits.idle = 10s;
        fetcher = std::make_unique<ContentFetcher>(options);
    }
    QTemporaryDir folder;
    std::filesystem::path root = folder.path().toStdString();
    test::StandIn standIn;
    std::unique_ptr<ContentFetcher> fetcher;
};

// destination is a static mapping that needs no server. Plainly written dot segments are resolved
// inside the URL, while escaped ones, escaped separators, NUL, empty segments and empty paths are
// refused. A ".orvane-partial-" name is refused only at the top of the folder, and only http and
// https map to a file.
TEST(ContentFetcher, DestinationIsTheDecodedUrlPathInsideTheFolder) {
    const std::filesystem::path folder = "/private/tmp";
    struct Case {
        const char* url;
        std::optional<std::string> destination;  // relative to the folder; none: refused
    };
    const std::vector<Case> cases{
        // Spaces and other escapes are decoded; query and fragment play no part.
        {"https://service.test/files/a/b%20c.pptx?v=2", "files/a/b c.pptx"},
        {"http://127.0.0.1:8080/files/a/b%20c.pptx#part", "files/a/b c.pptx"},
        {"https://other.test:444/files/a/b%20c.pptx", "files/a/b c.pptx"},
        {"https://service.test/%E5%9B%BE/Deck.potx", "\xE5\x9B\xBE/Deck.potx"},
        {"https://service.test/Theme.thmx", "Theme.thmx"},
        {"https://service.test/..data/x..y", "..data/x..y"},
        // Dot segments written plainly are resolved before the path is read, inside the URL.
        {"https://service.test/files/../../../etc/passwd", "etc/passwd"},
        {"https://service.test/files/./a.pptx", "files/a.pptx"},
        // Traversal written with escapes, and other segments that are no plain name.
        {"https://service.test/files/%2e%2e/%2E%2E/etc/passwd", std::nullopt},
        {"https://service.test/files/..%2F..%2Fetc/passwd", std::nullopt},
        {"https://service.test/files/%2e/a.pptx", std::nullopt},
        {"https://service.test/%2Fetc%2Fpasswd", std::nullopt},
        {"https://service.test/files/a%5C..%5Cb.pptx", std::nullopt},
        {"https://service.test/files/a%00.pptx", std::nullopt},
        {"https://service.test/files//a.pptx", std::nullopt},
        {"https://service.test/files/", std::nullopt},
        {"https://service.test/", std::nullopt},
        {"https://service.test", std::nullopt},
        {"https://service.test/?file=a.pptx", std::nullopt},
        // The fetcher's own partial files are not reachable.
        {"https://service.test/.orvane-partial-AbC123", std::nullopt},
        {"https://service.test/files/.orvane-partial-AbC123", "files/.orvane-partial-AbC123"},
        // Only http and https.
        {"file:///etc/passwd", std::nullopt},
        {"ftp://service.test/files/a.pptx", std::nullopt},
        {"files/a.pptx", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto destination = ContentFetcher::destination(c.url, folder);
        if (c.destination) {
            ASSERT_TRUE(destination) << c.url;
            EXPECT_EQ(*destination, folder / std::filesystem::path(*c.destination)) << c.url;
        } else {
            // The streamed message is built only when the check fails, that is only when a
            // destination was returned.
            EXPECT_FALSE(destination) << c.url << " gave " << destination->string();
        }
    }
    // With an empty folder, no URL has a destination.
    EXPECT_FALSE(ContentFetcher::destination("https://service.test/a.pptx", {}));
}

// Two rounds, with and without a length header, each serving 100,000 bytes in 8,192-byte chunks 2
// ms apart. getContent is expected to return the destination at once, with ?v=2 dropped and %20
// decoded to a space.
TEST(ContentFetcher, SavesTheFileReportingProgressWithAKnownAndAnUnknownLength) {
    struct Case {
        const char* name;
        bool withLength;
    };
    for (const auto& c : {Case{"with a length", true}, Case{"without a length", false}}) {
        Fixture fixture;
        const auto file = letters(100000);
        fixture.standIn.serveFile(
            "/files/a/b%20c.pptx",
            FileReply{
                .content = file, .withLength = c.withLength, .chunkSize = 8192, .pause = 2ms});
        Recorder recorder;
        const auto returned =
            fixture.fetcher->getContent(fixture.standIn.origin() + "/files/a/b%20c.pptx?v=2",
                                        recorder.progress(), recorder.completion());
        const auto expectedPlace = fixture.root / "files" / "a" / "b c.pptx";
        EXPECT_EQ(returned, expectedPlace) << c.name;
        ASSERT_TRUE(recorder.waitForCompletions(1)) << c.name;
        // waitForIdle plus a drain make sure no fetch thread still touches the folder when its
        // entries are listed.
        ASSERT_TRUE(fixture.fetcher->waitForIdle(5s));
        drainMainQueue();

        const auto outcomes = recorder.outcomes();
        ASSERT_EQ(outcomes.size(), 1u) << c.name;
        EXPECT_TRUE(outcomes[0].saved) << c.name << ": " << outcomes[0].error;
        EXPECT_EQ(outcomes[0].file, expectedPlace) << c.name;
        EXPECT_EQ(readFile(expectedPlace), file) << c.name;
        // Only the two folders and the file remain, so no partial file is left after a success.
        EXPECT_EQ(entries(fixture.root),
                  (std::vector<std::string>{"files", "files/a", "files/a/b c.pptx"}))
            << c.name;

        const auto reports = recorder.progressReports();
        ASSERT_FALSE(reports.empty()) << c.name;
        // The expected total is the full 100000 with a length header and -1 without one. Each
        // report must be strictly larger than the last and the final one must equal 100000.
        const std::int64_t total = c.withLength ? 100000 : -1;
        std::int64_t previous = 0;
        for (const auto& [received, expected] : reports) {
            EXPECT_GT(received, previous) << c.name;
            EXPECT_EQ(expected, total) << c.name;
            previous = received;
        }
        EXPECT_EQ(reports.back().first, 100000) << c.name;
        EXPECT_TRUE(recorder.progressOnGui()) << c.name;
        EXPECT_TRUE(recorder.completionOffGui()) << c.name;
        EXPECT_EQ(fixture.standIn.requestsTo("/files/a/b%20c.pptx").size(), 1u) << c.name;
    }
}

// Each case makes the fetch fail: HTTP errors, cut-off bodies, bad redirects, no connection, an
// untrusted certificate, and two URLs with no destination. placed says whether getContent is
// expected to return a destination. Every case expects exactly one failed completion off the GUI
// thread, a non-empty error, and a folder with no entries at all, not even made folders.
TEST(ContentFetcher, AFailedFetchCompletesOnceAndLeavesNothingBehind) {
    QTemporaryDir certificateFolder;
    const auto certificate =
        test::SelfSignedCertificate::make(certificateFolder.path().toStdString());
    ASSERT_TRUE(certificate);
    test::StandIn untrusted(test::StandIn::Options{.certificate = certificate->certificate,
                                                   .privateKey = certificate->privateKey});
    untrusted.serveFile("/files/a.pptx", FileReply{letters(100)});
    test::StandIn closed;
    const auto closedOrigin = closed.origin();
    // The origin is read before the server stops, so that address is expected to refuse
    // connections.
    closed.stop();

    const auto standIn = [](std::string origin) { return origin + "/files/a.pptx"; };
    struct Case {
        const char* name;
        std::optional<FileReply> file;  // served under /files/a.pptx
        std::optional<Reply> reply;     // or this reply there
        std::string url;                // empty: the stand-in's /files/a.pptx
        bool placed;                    // the URL has a destination
    };
    const std::vector<Case> cases{
        {"an HTML error page",
         FileReply{.content = "<html>missing</html>", .contentType = "text/html", .status = 404},
         std::nullopt, "", true},
        {"a server error", FileReply{.content = "oops", .status = 500}, std::nullopt, "", true},
        {"an error without a body", std::nullopt, Reply::json("", 404), "", true},
        {"a reply cut off with a length", FileReply{.content = letters(50000), .breakAfter = 20000},
         std::nullopt, "", true},
        {"a reply cut off without a length",
         FileReply{.content = letters(50000), .withLength = false, .breakAfter = 20000},
         std::nullopt, "", true},
        {"a redirect to another scheme", std::nullopt, Reply::redirect("ftp://127.0.0.1/a.pptx"),
         "", true},
        {"a redirect to a missing file", std::nullopt, Reply::redirect("/files/missing.pptx"), "",
         true},
        {"a redirect without a target", std::nullopt, Reply::html("moved", 302), "", true},
        {"no connection", std::nullopt, std::nullopt, standIn(closedOrigin), true},
        {"an untrusted certificate", std::nullopt, std::nullopt, standIn(untrusted.origin()), true},
        {"a path that leaves the folder", std::nullopt, std::nullopt,
         "http://127.0.0.1:1/files/%2e%2e/%2e%2e/a.pptx", false},
        {"another scheme", std::nullopt, std::nullopt, "file:///etc/passwd", false},
    };
    for (const auto& c : cases) {
        Fixture fixture;
        if (c.file) {
            fixture.standIn.serveFile("/files/a.pptx", *c.file);
        } else if (c.reply) {
            fixture.standIn.setReply("/files/a.pptx", *c.reply);
        }
        const auto url = c.url.empty() ? fixture.standIn.origin() + "/files/a.pptx" : c.url;
        Recorder recorder;
        const auto returned =
            fixture.fetcher->getContent(url, recorder.progress(), recorder.completion());
        EXPECT_EQ(returned.has_value(), c.placed) << c.name;
        ASSERT_TRUE(recorder.waitForCompletions(1)) << c.name;
        ASSERT_TRUE(fixture.fetcher->waitForIdle(5s)) << c.name;
        drainMainQueue();

        const auto outcomes = recorder.outcomes();
        ASSERT_EQ(outcomes.size(), 1u) << c.name;
        EXPECT_FALSE(outcomes[0].saved) << c.name;
        EXPECT_FALSE(outcomes[0].error.empty()) << c.name;
        EXPECT_TRUE(entries(fixture.root).empty()) << c.name;
        EXPECT_TRUE(recorder.completionOffGui()) << c.name;
    }
}

// Three fetches of one URL: a good one, then a reply cut off after 10,000 of 40,000 bytes, then a
// 404. Both failures are expected to keep the first file's content and leave no other entry.
TEST(ContentFetcher, AFailedFetchKeepsTheLastGoodFile) {
    Fixture fixture;
    const auto url = fixture.standIn.origin() + "/files/Deck.pptx";
    fixture.standIn.serveFile("/files/Deck.pptx", FileReply{"good deck"});
    Recorder recorder;
    fixture.fetcher->getContent(url, nullptr, recorder.completion());
    ASSERT_TRUE(recorder.waitForCompletions(1));

    fixture.standIn.serveFile("/files/Deck.pptx",
                              FileReply{.content = letters(40000), .breakAfter = 10000});
    fixture.fetcher->getContent(url, nullptr, recorder.completion());
    ASSERT_TRUE(recorder.waitForCompletions(2));
    fixture.standIn.serveFile("/files/Deck.pptx", FileReply{.content = "gone", .status = 404});
    fixture.fetcher->getContent(url, nullptr, recorder.completion());
    ASSERT_TRUE(recorder.waitForCompletions(3));

    const auto outcomes = recorder.outcomes();
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_TRUE(outcomes[0].saved);
    EXPECT_FALSE(outcomes[1].saved);
    EXPECT_FALSE(outcomes[2].saved);
    EXPECT_EQ(readFile(fixture.root / "files" / "Deck.pptx"), "good deck");
    EXPECT_EQ(entries(fixture.root), (std::vector<std::string>{"files", "files/Deck.pptx"}));
}

// A non-empty folder stands where the file goes. Saving fails and the folder and its contents stay
// as they were.
TEST(ContentFetcher, ASaveThatFailsLeavesNothingBehind) {
    Fixture fixture;
    // A folder where the file should go cannot be replaced by it.
    std::filesystem::create_directories(fixture.root / "files" / "Deck.pptx" / "inner");
    fixture.standIn.serveFile("/files/Deck.pptx", FileReply{"deck"});
    Recorder recorder;
    fixture.fetcher->getContent(fixture.standIn.origin() + "/files/Deck.pptx", nullptr,
                                recorder.completion());
    ASSERT_TRUE(recorder.waitForCompletions(1));
    ASSERT_TRUE(fixture.fetcher->waitForIdle(5s));

    EXPECT_FALSE(recorder.outcomes()[0].saved);
    EXPECT_EQ(entries(fixture.root),
              (std::vector<std::string>{"files", "files/Deck.pptx", "files/Deck.pptx/inner"}));
}

TEST(ContentFetcher, FollowsRedirectsAndTrustsAVerifiedCertificate) {
    QTemporaryDir certificateFolder;
    const auto certificate =
        test::SelfSignedCertificate::make(certificateFolder.path().toStdString());
    ASSERT_TRUE(certificate);
    test::StandIn https(test::StandIn::Options{.certificate = certificate->certificate,
                                               .privateKey = certificate->privateKey});
    https.serveFile("/files/Secure.pptx", FileReply{"secure deck"});

    QTemporaryDir folder;
    ContentFetcher::Options options;
    options.folder = folder.path().toStdString();
    options.download.certificateAuthorities = certificate->certificate;
    ContentFetcher fetcher(options);
    test::StandIn plain;
    plain.setReply("/files/Moved.pptx", Reply::redirect(https.origin() + "/files/Secure.pptx"));

    Recorder recorder;
    fetcher.getContent(plain.origin() + "/files/Moved.pptx", nullptr, recorder.completion());
    ASSERT_TRUE(recorder.waitForCompletions(1));
    const auto outcome = recorder.outcomes()[0];
    EXPECT_TRUE(outcome.saved) << outcome.error;
    // The file is named by the URL that was asked for, not by where it came from.
    EXPECT_EQ(readFile(std::filesystem::path(folder.path().toStdString()) / "files" / "Moved.pptx"),
              "secure deck");
}

TEST(ContentFetcher, FetchesOfOneDestinationRunOneAfterTheOther) {
    Fixture fixture;
    const auto file = letters(60000);
    fixture.standIn.serveFile("/files/Deck.pptx",
                              FileReply{.content = file, .chunkSize = 6000, .pause = 10ms});
    // Two addresses of this machine share the destination.
    const auto port = std::to_string(fixture.standIn.port());
    const std::vector<std::string> urls{"http://127.0.0.1:" + port + "/files/Deck.pptx",
                                        "http://localhost:" + port + "/files/Deck.pptx?v=2"};
    std::mutex mutex;
    std::vector<std::size_t> requestsSeenAtCompletion;
    Recorder recorder;
    for (const auto& url : urls) {
        fixture.fetcher->getContent(url, nullptr, recorder.completion([&] {
            std::lock_guard lock(mutex);
            requestsSeenAtCompletion.push_back(
                fixture.standIn.requestsTo("/files/Deck.pptx").size());
        }));
    }
    ASSERT_TRUE(recorder.waitForCompletions(2));

    // The second transfer had not started when the first completed.
    EXPECT_EQ(requestsSeenAtCompletion, (std::vector<std::size_t>{1, 2}));
    const auto outcomes = recorder.outcomes();
    EXPECT_TRUE(outcomes[0].saved);
    EXPECT_TRUE(outcomes[1].saved);
    EXPECT_EQ(readFile(fixture.root / "files" / "Deck.pptx"), file);
    EXPECT_EQ(entries(fixture.root), (std::vector<std::string>{"files", "files/Deck.pptx"}));
}

// 500,000 bytes in 1,000-byte chunks 20 ms apart is 500 × 20 ms = 10 s. Both fetches share one
// destination, so the second waits behind the first.
TEST(ContentFetcher, AbortCancelsRunningAndWaitingFetchesEachCompletingOnce) {
    Fixture fixture;
    // About ten seconds of data unless cancelled.
    fixture.standIn.serveFile(
        "/files/Slow.pptx",
        FileReply{.content = letters(500 * 1000), .chunkSize = 1000, .pause = 20ms});
    const auto url = fixture.standIn.origin() + "/files/Slow.pptx";
    Recorder recorder;
    fixture.fetcher->getContent(url, recorder.progress(), recorder.completion());
    fixture.fetcher->getContent(url, nullptr, recorder.completion());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.progressReports().empty(); }, kLimitMs));

    // Outcomes are read straight after abortAll with no wait, so both completions are expected to
    // have run before it returns. The single request shows the waiting fetch never started.
    fixture.fetcher->abortAll();
    const auto outcomes = recorder.outcomes();
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_FALSE(outcomes[0].saved);
    EXPECT_FALSE(outcomes[1].saved);
    EXPECT_EQ(fixture.standIn.requestsTo("/files/Slow.pptx").size(), 1u);
    EXPECT_TRUE(entries(fixture.root).empty());

    // Later fetches fail at once.
    fixture.fetcher->getContent(url, nullptr, recorder.completion());
    // After abortAll a new fetch is expected to fail without reaching the server.
    ASSERT_TRUE(recorder.waitForCompletions(3));
    EXPECT_FALSE(recorder.outcomes()[2].saved);
    EXPECT_EQ(fixture.standIn.requestsTo("/files/Slow.pptx").size(), 1u);
}

TEST(ContentFetcher, RefusedAddressesFailWithoutAFile) {
    QTemporaryDir certificateFolder;
    const auto certificate =
        test::SelfSignedCertificate::make(certificateFolder.path().toStdString());
    ASSERT_TRUE(certificate);
    struct Case {
        const char* name;
        bool throughHttps;  // else plain http to another machine
        std::string error;
    };
    const std::vector<Case> cases{
        {"plain http to another machine", false, "plain http is only allowed to this machine"},
        {"https redirected to plain http", true, "a redirect from https to plain http is refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::StandIn https(test::StandIn::Options{.certificate = certificate->certificate,
                                                   .privateKey = certificate->privateKey});
        test::StandIn plain;
        plain.serveFile("/files/a.pptx", FileReply{"plain deck"});
        https.setReply("/files/a.pptx", Reply::redirect(plain.origin() + "/files/a.pptx"));
        QTemporaryDir folder;
        ContentFetcher::Options options;
        options.folder = folder.path().toStdString();
        options.download.certificateAuthorities = certificate->certificate;
        ContentFetcher fetcher(options);
        Recorder recorder;
        fetcher.getContent(c.throughHttps ? https.origin() + "/files/a.pptx"
                                          : std::string("http://192.0.2.1:9/files/a.pptx"),
                           nullptr, recorder.completion());
        ASSERT_TRUE(recorder.waitForCompletions(1));
        // The servers' threads end before the folder is read.
        https.stop();
        plain.stop();
        const auto outcome = recorder.outcomes()[0];
        EXPECT_FALSE(outcome.saved);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_TRUE(entries(folder.path().toStdString()).empty());
        EXPECT_TRUE(plain.requests().empty());
    }
}

// repliesAroundALimit(1000) gives replies at and beyond 1,000 bytes, each with withinLimit. A
// reply within the limit is saved whole, while a larger one fails with the size in its error and
// leaves the folder empty.
TEST(ContentFetcher, ADownloadLongerThanTheLimitFails) {
    for (const auto& c : test::repliesAroundALimit(1000)) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const std::filesystem::path root = folder.path().toStdString();
        ContentFetcher::Options options;
        options.folder = root;
        options.download.limits.maximumBytes = 1000;
        ContentFetcher fetcher(options);
        test::StandIn standIn;
        standIn.serveFile("/files/a.pptx", c.file);
        Recorder recorder;
        fetcher.getContent(standIn.origin() + "/files/a.pptx", nullptr, recorder.completion());
        ASSERT_TRUE(recorder.waitForCompletions(1));
        const auto outcome = recorder.outcomes()[0];
        ASSERT_EQ(outcome.saved, c.withinLimit) << outcome.error;
        if (c.withinLimit) {
            EXPECT_EQ(readFile(root / "files" / "a.pptx"), letters(1000));
        } else {
            EXPECT_EQ(outcome.error, "the reply is larger than 1000 bytes");
            EXPECT_TRUE(entries(root).empty());
        }
    }
}

// Replies that never end hold a fetch thread only until the deadline: more of them than there
// are threads all complete, and a good fetch after them succeeds. (The deadline is short for the
// test, yet long enough for the good fetch on any machine.)
TEST(ContentFetcher, ADeadlineFreesTheThreadsFromRepliesThatNeverEnd) {
    QTemporaryDir folder;
    const std::filesystem::path root = folder.path().toStdString();
    ContentFetcher::Options options;
    options.folder = root;
    // Four transfers against five never-ending replies: the fifth can only start once a 2 s
    // deadline frees a slot, so all five completing shows the deadline releases threads.
    options.maximumTransfers = 4;
    options.download.limits.deadline = 2s;
    ContentFetcher fetcher(options);
    test::StandIn standIn;
    Recorder recorder;
    for (int i = 0; i < 5; ++i) {
        const auto path = "/files/slow-" + std::to_string(i) + ".pptx";
        standIn.serveFile(path, trickleForEver());
        fetcher.getContent(standIn.origin() + path, nullptr, recorder.completion());
    }
    ASSERT_TRUE(recorder.waitForCompletions(5));
    for (const auto& outcome : recorder.outcomes()) {
        EXPECT_FALSE(outcome.saved);
    }
    // The good fetch after the failures must succeed and be the only file left.
    standIn.serveFile("/files/good.pptx", FileReply{"good"});
    fetcher.getContent(standIn.origin() + "/files/good.pptx", nullptr, recorder.completion());
    ASSERT_TRUE(recorder.waitForCompletions(6));
    EXPECT_TRUE(recorder.outcomes()[5].saved);
    EXPECT_EQ(entries(root), (std::vector<std::string>{"files", "files/good.pptx"}));
}

// Trickling and stalled downloads fill every transfer slot only until they fall below the
// minimum rate for the stated time: a small file asked for behind them is then fetched, long
// before their deadline.
TEST(ContentFetcher, DownloadsBelowTheMinimumRateFailAndFreeTheirSlots) {
    QTemporaryDir folder;
    const std::filesystem::path root = folder.path().toStdString();
    ContentFetcher::Options options;
    options.folder = root;
    options.maximumTransfers = 4;
    options.download.limits.idle = 1s;
    // A transfer below 1,000 bytes a second for the 1 s idle time fails, long before the 10 min
    // deadline would end it.
    options.download.limits.minimumRate = 1000;
    options.download.limits.deadline = 10min;
    ContentFetcher fetcher(options);
    test::StandIn standIn;
    Recorder recorder;
    for (int i = 0; i < 4; ++i) {
        const auto path = "/files/slow-" + std::to_string(i) + ".pptx";
        // Even slots trickle forever, while odd slots send 10 of 100 bytes and then stall. Both
        // kinds are expected to fail by the rate rule.
        standIn.serveFile(path, i % 2 == 0 ? trickleForEver()
                                           : FileReply{.content = letters(100), .stallAfter = 10});
        fetcher.getContent(standIn.origin() + path, nullptr, recorder.completion());
    }
    // All four requests must have reached the server, so every slot is held before the small file
    // is asked for.
    ASSERT_TRUE(standIn.waitForRequests(4, std::chrono::milliseconds(kLimitMs)));
    standIn.serveFile("/files/small.pptx", FileReply{letters(10)});
    fetcher.getContent(standIn.origin() + "/files/small.pptx", nullptr, recorder.completion());
    ASSERT_TRUE(recorder.waitForCompletions(5));

    for (const auto& outcome : recorder.outcomes()) {
        if (outcome.file.filename() == "small.pptx") {
            EXPECT_TRUE(outcome.saved) << outcome.error;
        } else {
            EXPECT_FALSE(outcome.saved) << outcome.file;
            EXPECT_EQ(outcome.error, "the transfer was slower than 1000 bytes a second for 1 s");
        }
    }
    EXPECT_EQ(entries(root), (std::vector<std::string>{"files", "files/small.pptx"}));
}

// A page's download that keeps above the minimum rate is not cut by an overall limit, however
// long it takes; one that stalls still fails by the rate rule. The steady reply takes three
// seconds at about 20,000 bytes a second, three times the overall limit of the second case, which
// does cut it. The rate rule's time is shortened to five seconds for the test (the pages'
// downloads are given thirty): longer than any pause a loaded machine gives the stand-in, so the
// steady reply never looks stalled.
TEST(ContentFetcher, ADownloadAboveTheMinimumRateIsNotCutByAnOverallLimit) {
    // 60,000 bytes in 2,000-byte chunks every 100 ms is 30 chunks over about 3 s, roughly 20,000
    // bytes a second, well above the 1,000-byte minimum.
    const FileReply steady{.content = letters(60000), .chunkSize = 2000, .pause = 100ms};
    struct Case {
        const char* name;
        FileReply file;
        std::optional<std::chrono::milliseconds> deadline;
        std::string error;  // empty: saved
    };
    const std::vector<Case> cases{
        {"steady, with the limits of the pages' downloads", steady, kDownloadLimits.deadline, ""},
        {"steady, with an overall limit of one second", steady, 1s,
         "the transfer took longer than 1000 ms"},
        {"a stall", FileReply{.content = letters(1000), .chunkSize = 10, .stallAfter = 10},
         kDownloadLimits.deadline, "the transfer was slower than 1000 bytes a second for 5 s"},
    };
    test::StandIn standIn;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const std::filesystem::path root = folder.path().toStdString();
        ContentFetcher::Options options;
        options.folder = root;
        options.download.limits.idle = 5s;
        options.download.limits.minimumRate = 1000;
        options.download.limits.deadline = c.deadline;
        ContentFetcher fetcher(options);
        standIn.serveFile("/files/deck.pptx", c.file);
        Recorder recorder;
        fetcher.getContent(standIn.origin() + "/files/deck.pptx", nullptr, recorder.completion());
        ASSERT_TRUE(recorder.waitForCompletions(1));
        const auto outcome = recorder.outcomes()[0];
        ASSERT_EQ(outcome.saved, c.error.empty()) << outcome.error;
        if (outcome.saved) {
            EXPECT_EQ(readFile(root / "files" / "deck.pptx"), letters(60000));
        } else {
            EXPECT_EQ(outcome.error, c.error);
            EXPECT_TRUE(entries(root).empty());
        }
    }
}

// Page downloads that run for as long as their server likes hold only the transfers every fetch
// shares: the fourth starts, a fifth waits for one of them, and inserts asked for behind them,
// many at once, are all fetched while the downloads still run. An insert of a file a download is
// fetching still waits for that download. Once the downloads go on, every one of them completes.
TEST(ContentFetcher, InsertsAreFetchedWhileSlowPageDownloadsHoldEverySharedTransfer) {
    QTemporaryDir folder;
    const std::filesystem::path root = folder.path().toStdString();
    ContentFetcher::Options options;
    options.folder = root;
    options.maximumTransfers = 4;
    ContentFetcher fetcher(options);
    test::StandIn standIn;
    // One cancellation is shared by all eight downloads, as a page's would be; it is never set
    // here.
    const auto page = std::make_shared<DownloadCancellation>();

    constexpr int kDownloads = 8;
    Recorder downloads;
    const auto downloadPath = [](int i) { return "/files/page-" + std::to_string(i) + ".pptx"; };
    for (int i = 0; i < kDownloads; ++i) {
        standIn.serveFile(downloadPath(i), FileReply{"download " + std::to_string(i)});
        standIn.holdRequests(downloadPath(i));
        fetcher.getContent(standIn.origin() + downloadPath(i), nullptr, downloads.completion(),
                           page);
    }
    // Only downloads 0 to 3 are expected to reach the server, since four transfers are shared and
    // all are held.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(standIn.waitForHeld(downloadPath(i), 1, std::chrono::milliseconds(kLimitMs)));
    }

    Recorder sameFile;
    // An insert of download 0's file. It must wait for that download, so no outcome is expected
    // for it until the downloads are released.
    fetcher.getContent(standIn.origin() + downloadPath(0), nullptr, sameFile.completion(), nullptr,
                       ContentFetcher::Kind::insert);
    constexpr int kInserts = 16;
    Recorder inserts;
    for (int i = 0; i < kInserts; ++i) {
        const auto path = "/files/insert-" + std::to_string(i) + ".pptx";
        standIn.serveFile(path, FileReply{letters(1000 + i)});
        fetcher.getContent(standIn.origin() + path, nullptr, inserts.completion(), nullptr,
                           ContentFetcher::Kind::insert);
    }
    // All sixteen inserts are expected to complete and save while every shared transfer is held by
    // a download.
    ASSERT_TRUE(inserts.waitForCompletions(kInserts));
    for (const auto& outcome : inserts.outcomes()) {
        EXPECT_TRUE(outcome.saved) << outcome.file << ": " << outcome.error;
    }
    for (int i = 0; i < kInserts; ++i) {
        EXPECT_EQ(readFile(root / "files" / ("insert-" + std::to_string(i) + ".pptx")),
                  letters(1000 + i));
    }
    EXPECT_TRUE(downloads.outcomes().empty());
    EXPECT_TRUE(sameFile.outcomes().empty());
    // Nothing more reached the server for the downloads' files.
    EXPECT_FALSE(standIn.waitForHeld(downloadPath(0), 2, 0ms));
    // waitForHeld with 0 ms checks the present count without waiting: downloads 4 to 7 never
    // reached the server.
    for (int i = 4; i < kDownloads; ++i) {
        EXPECT_FALSE(standIn.waitForHeld(downloadPath(i), 1, 0ms)) << downloadPath(i);
    }

    for (int i = 0; i < kDownloads; ++i) {
        standIn.releaseHeld(downloadPath(i));
    }
    ASSERT_TRUE(downloads.waitForCompletions(kDownloads));
    ASSERT_TRUE(sameFile.waitForCompletions(1));
    for (const auto& outcome : downloads.outcomes()) {
        EXPECT_TRUE(outcome.saved) << outcome.file << ": " << outcome.error;
    }
    EXPECT_TRUE(sameFile.outcomes()[0].saved) << sameFile.outcomes()[0].error;
    // Two requests for download 0's file: the download's and then the insert's.
    EXPECT_EQ(standIn.requestsTo(downloadPath(0)).size(), 2u);
    for (int i = 0; i < kDownloads; ++i) {
        EXPECT_EQ(readFile(root / "files" / ("page-" + std::to_string(i) + ".pptx")),
                  "download " + std::to_string(i));
    }
}

// A destination that could never take the file fails the fetch with its reason before the server
// is asked for anything, and nothing is made or changed: names are measured against the file
// system's limit (at it the file is saved), and an entry in the way is left as it is.
TEST(ContentFetcher, ADestinationThatCannotTakeTheFileFailsBeforeAnyByteIsFetched) {
    // pathconf with _PC_NAME_MAX gives the longest name component in bytes, measured on a
    // temporary folder like the fixture's.
    QTemporaryDir probe;
    const auto longest =
        static_cast<std::size_t>(::pathconf(probe.path().toUtf8().data(), _PC_NAME_MAX));
    ASSERT_GT(longest, 10u);
    const std::string tooLong = "a name in the destination is too long for the file system";
    using Prepare = std::function<void(const std::filesystem::path& root)>;
    const Prepare nothing = [](const std::filesystem::path&) {};
    struct Case {
        const char* name;
        std::string path;  // of the URL
        Prepare prepare;
        std::string error;  // empty: saved
    };
    // A name exactly at the limit is saved. One byte more is refused whether it names the file or
    // a folder, and whether or not the folder exists. An entry of the wrong kind in the way gives
    // its own error.
    const std::vector<Case> cases{
        {"a file name as long as the file system takes", "/files/" + letters(longest), nothing, ""},
        {"a file name one byte longer", "/files/" + letters(longest + 1), nothing, tooLong},
        {"a folder name one byte longer, the folder missing",
         "/" + letters(longest + 1) + "/a.pptx", nothing, tooLong},
        {"a file name one byte longer in a folder that is there", "/files/" + letters(longest + 1),
         [](const std::filesystem::path& root) {
             std::filesystem::create_directories(root / "files");
         },
         tooLong},
        {"a folder where the file goes", "/files/a.pptx",
         [](const std::filesystem::path& root) {
             std::filesystem::create_directories(root / "files" / "a.pptx");
         },
         "a folder is in the way of the file"},
        {"a file where a folder goes", "/files/a/b.pptx",
         [](const std::filesystem::path& root) {
             std::filesystem::create_directories(root / "files");
             std::ofstream(root / "files" / "a") << "kept";
         },
         "a file is in the way of a folder of the destination"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fixture;
        c.prepare(fixture.root);
        // The entries before the fetch are kept, so a refusal can be shown to change nothing.
        const auto before = entries(fixture.root);
        fixture.standIn.serveFile(c.path, FileReply{"deck"});
        Recorder recorder;
        const auto returned = fixture.fetcher->getContent(fixture.standIn.origin() + c.path,
                                                          nullptr, recorder.completion());
        ASSERT_TRUE(recorder.waitForCompletions(1));
        const auto outcome = recorder.outcomes()[0];
        if (c.error.empty()) {
            EXPECT_TRUE(returned);
            EXPECT_TRUE(outcome.saved) << outcome.error;
            // substr(1) drops the leading slash. Joining an absolute path with / would otherwise
            // replace root.
            EXPECT_EQ(readFile(fixture.root / c.path.substr(1)), "deck");
            continue;
        }
        EXPECT_FALSE(returned);
        EXPECT_FALSE(outcome.saved);
        EXPECT_EQ(outcome.error, c.error);
        // A refused destination is expected to send no request at all.
        EXPECT_TRUE(fixture.standIn.requestsTo(c.path).empty());
        EXPECT_EQ(entries(fixture.root), before);
    }
}

// The destination is looked at again when a fetch's turn comes: a folder put in the way while it
// waited behind another fetch of the same file fails it before it asks the server.
TEST(ContentFetcher, AnEntryPutInTheWayWhileAFetchWaitsFailsItBeforeItStarts) {
    Fixture fixture;
    const std::string path = "/files/Deck.pptx";
    fixture.standIn.serveFile(path, FileReply{"deck"});
    fixture.standIn.holdRequests(path);
    Recorder recorder;
    const auto url = fixture.standIn.origin() + path;
    fixture.fetcher->getContent(url, nullptr, recorder.completion());
    ASSERT_TRUE(fixture.standIn.waitForHeld(path, 1, std::chrono::milliseconds(kLimitMs)));
    // The second fetch of the same URL waits behind the first and still returns the destination.
    EXPECT_TRUE(fixture.fetcher->getContent(url, nullptr, recorder.completion()));
    // The folder goes in while the first fetch is held, so the first fetch fails on save and the
    // second, checked again when its turn comes, fails before any request.
    std::filesystem::create_directories(fixture.root / "files" / "Deck.pptx");
    fixture.standIn.releaseHeld(path);
    ASSERT_TRUE(recorder.waitForCompletions(2));

    const auto outcomes = recorder.outcomes();
    EXPECT_FALSE(outcomes[0].saved);
    EXPECT_FALSE(outcomes[1].saved);
    EXPECT_EQ(outcomes[1].error, "a folder is in the way of the file");
    // Only the first fetch's request reached the server.
    EXPECT_EQ(fixture.standIn.requestsTo(path).size(), 1u);
    EXPECT_EQ(entries(fixture.root), (std::vector<std::string>{"files", "files/Deck.pptx"}));
}

// Fetches given a cancellation that is then set: one waiting for a transfer slot never starts;
// one running stops and leaves no partial file, and nothing else is touched (the earlier file at
// its destination and its neighbours stay); the fetches of others go on.
TEST(ContentFetcher, ACancelledFetchNeverStartsOrStopsLeavingTheFolderAsItWas) {
    QTemporaryDir folder;
    const std::filesystem::path root = folder.path().toStdString();
    ContentFetcher::Options options;
    options.folder = root;
    // Two slots: the other page's held download keeps one, and the page's stalling Deck.pptx takes
    // the other.
    options.maximumTransfers = 2;
    ContentFetcher fetcher(options);
    test::StandIn standIn;
    std::filesystem::create_directories(root / "files");
    std::ofstream(root / "files" / "Deck.pptx") << "good deck";
    std::ofstream(root / "files" / "keep.txt") << "kept";
    // Another page's downloads: one held in a slot until the end, one waiting.
    standIn.serveFile("/files/other.pptx", FileReply{"other"});
    standIn.serveFile("/files/another.pptx", FileReply{"another"});
    standIn.holdRequests("/files/other.pptx");
    // The page's: one that sends some bytes, then nothing, and one waiting for a slot.
    standIn.serveFile("/files/Deck.pptx",
                      FileReply{.content = letters(100000), .chunkSize = 1000, .stallAfter = 5000});
    standIn.serveFile("/files/Waiting.pptx", FileReply{"waiting"});

    Recorder recorder;
    auto others = std::make_shared<DownloadCancellation>();
    auto page = std::make_shared<DownloadCancellation>();
    const auto ask = [&](const std::string& path, const auto& cancellation,
                         ContentFetcher::Progress progress = nullptr) {
        fetcher.getContent(standIn.origin() + path, std::move(progress), recorder.completion(),
                           cancellation);
    };
    ask("/files/other.pptx", others);
    ASSERT_TRUE(standIn.waitForHeld("/files/other.pptx", 1, std::chrono::milliseconds(kLimitMs)));
    ask("/files/Deck.pptx", page, recorder.progress());
    // Waits until 5,000 bytes are reported, so Deck.pptx sits stalled in its slot when the next
    // fetches are asked for.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto reports = recorder.progressReports();
            return !reports.empty() && reports.back().first == 5000;
        },
        kLimitMs));
    ask("/files/Waiting.pptx", page);
    ask("/files/another.pptx", others);
    // Cancelling stops Deck.pptx and drops Waiting.pptx from the queue. another.pptx then takes
    // the freed slot and is the third completion.
    page->cancel();
    ASSERT_TRUE(recorder.waitForCompletions(3));
    EXPECT_TRUE(recorder.outcomes().back().saved);  // another.pptx, once the page's were done
    standIn.releaseHeld("/files/other.pptx");
    ASSERT_TRUE(recorder.waitForCompletions(4));
    ASSERT_TRUE(fetcher.waitForIdle(5s));

    for (const auto& outcome : recorder.outcomes()) {
        const auto name = outcome.file.filename().string();
        if (name == "other.pptx" || name == "another.pptx") {
            EXPECT_TRUE(outcome.saved) << name << ": " << outcome.error;
        } else {
            EXPECT_FALSE(outcome.saved) << name;
            EXPECT_EQ(outcome.error, "the download was cancelled") << name;
        }
    }
    EXPECT_TRUE(standIn.requestsTo("/files/Waiting.pptx").empty());
    // Deck.pptx was requested once, so its partial download neither replaced the earlier file nor
    // left a partial file behind.
    EXPECT_EQ(standIn.requestsTo("/files/Deck.pptx").size(), 1u);
    EXPECT_EQ(entries(root),
              (std::vector<std::string>{"files", "files/Deck.pptx", "files/another.pptx",
                                        "files/keep.txt", "files/other.pptx"}));
    EXPECT_EQ(readFile(root / "files" / "Deck.pptx"), "good deck");
    EXPECT_EQ(readFile(root / "files" / "keep.txt"), "kept");
}

// A link inside the folder never leads a download outside it: a destination with a link among
// its parts is refused like a path that leaves the folder, also when the link appears while the
// file downloads.
TEST(ContentFetcher, ALinkInsideTheFolderIsRefusedLikeTraversal) {
    // link names the entry made inside the folder. A name ending in .pptx becomes a file link to
    // the outside "kept" file, and any other name becomes a link to the outside folder.
    struct Case {
        const char* name;
        std::string path;  // of the URL
        std::string link;  // made inside the folder, pointing at the outside folder
        bool whileDownloading;
    };
    const std::vector<Case> cases{
        {"a linked folder", "/files/a.pptx", "files", false},
        {"a linked folder further down", "/files/a/b.pptx", "files/a", false},
        {"a linked file", "/files/a.pptx", "files/a.pptx", false},
        {"a folder linked while the file downloads", "/files/a.pptx", "files", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        QTemporaryDir outside;
        const std::filesystem::path root = folder.path().toStdString();
        const std::filesystem::path elsewhere = outside.path().toStdString();
        std::ofstream(elsewhere / "kept") << "kept";
        const auto plant = [&] {
            const auto link = root / c.link;
            std::filesystem::create_directories(link.parent_path());
            if (c.link.ends_with(".pptx")) {
                std::filesystem::create_symlink(elsewhere / "kept", link);
            } else {
                std::filesystem::create_directory_symlink(elsewhere, link);
            }
        };
        ContentFetcher::Options options;
        options.folder = root;
        ContentFetcher fetcher(options);
        test::StandIn standIn;
        standIn.serveFile(c.path, FileReply{"deck"});
        // For the while-downloading case the request is held, the link is planted, and then the
        // request is released, so the link appears between the start and the save.
        if (c.whileDownloading) {
            standIn.holdRequests(c.path);
        } else {
            plant();
        }
        Recorder recorder;
        const auto returned =
            fetcher.getContent(standIn.origin() + c.path, nullptr, recorder.completion());
        if (c.whileDownloading) {
            ASSERT_TRUE(standIn.waitForHeld(c.path, 1, std::chrono::milliseconds(kLimitMs)));
            plant();
            standIn.releaseHeld(c.path);
        } else {
            EXPECT_FALSE(returned);
            EXPECT_TRUE(standIn.requests().empty());
        }
        ASSERT_TRUE(recorder.waitForCompletions(1));
        const auto outcome = recorder.outcomes()[0];
        EXPECT_FALSE(outcome.saved);
        EXPECT_FALSE(outcome.error.empty());
        // In every case the outside folder must still hold only "kept", unchanged.
        EXPECT_EQ(entries(elsewhere), std::vector<std::string>{"kept"});
        EXPECT_EQ(readFile(elsewhere / "kept"), "kept");
    }
}

// The server holds the first transfer unanswered; destroying the fetcher cancels it and waits for
// every fetch, the one queued behind it for the same file and one without a destination included:
// each has completed, as failed, when the destructor returns, and nothing is left in the folder.
TEST(ContentFetcher, DestroyingTheFetcherCancelsAndWaitsForEveryFetch) {
    Fixture fixture;
    fixture.standIn.serveFile("/files/Deck.pptx", FileReply{"deck"});
    fixture.standIn.holdRequests("/files/Deck.pptx");
    const auto url = fixture.standIn.origin() + "/files/Deck.pptx";
    Recorder recorder;
    fixture.fetcher->getContent(url, nullptr, recorder.completion());
    fixture.fetcher->getContent(url, nullptr, recorder.completion());
    // The file URL has no destination; it must still complete, as failed, before the destructor
    // returns.
    fixture.fetcher->getContent("file:///etc/passwd", nullptr, recorder.completion());
    ASSERT_TRUE(
        fixture.standIn.waitForHeld("/files/Deck.pptx", 1, std::chrono::milliseconds(kLimitMs)));

    // Destroying the fetcher while the first request is held is expected to cancel it and run all
    // three completions before reset() returns.
    fixture.fetcher.reset();
    // Outcomes are read before the held request is released, so they can only come from the
    // destructor.
    const auto outcomes = recorder.outcomes();
    fixture.standIn.releaseHeld("/files/Deck.pptx");
    ASSERT_EQ(outcomes.size(), 3u);
    for (const auto& outcome : outcomes) {
        EXPECT_FALSE(outcome.saved);
        EXPECT_FALSE(outcome.error.empty());
    }
    EXPECT_TRUE(entries(fixture.root).empty());
}

// Thousands of a page's fetches wait behind its four running ones. Once the page is gone, or the
// application quits, none of the waiting ones is started: each completes once, as cancelled, and
// the next fetch asked for (the next document's) is the next one started.
TEST(ContentFetcher, CancelledWaitingFetchesAreNeverStarted) {
    enum class End { pageGone, quit };
    struct Case {
        const char* name;
        End end;
    };
    constexpr int kWaiting = 3000;
    for (const auto& c : {Case{"the page is gone", End::pageGone}, Case{"quit", End::quit}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        std::mutex mutex;
        std::vector<std::string> started;
        ContentFetcher::Options options;
        options.folder = folder.path().toStdString();
        options.maximumTransfers = 4;
        // The started callback records each URL as its transfer starts, under the test's own
        // mutex.
        options.started = [&](const std::string& url) {
            std::lock_guard lock(mutex);
            started.push_back(url);
        };
        ContentFetcher fetcher(options);
        test::StandIn standIn;
        const auto startedUrls = [&] {
            std::lock_guard lock(mutex);
            return started;
        };

        const auto page = std::make_shared<DownloadCancellation>();
        Recorder pages;
        std::vector<std::string> running;
        for (int i = 0; i < 4; ++i) {
            const auto path = "/files/running-" + std::to_string(i) + ".pptx";
            standIn.serveFile(path, FileReply{"running"});
            standIn.holdRequests(path);
            running.push_back(standIn.origin() + path);
            fetcher.getContent(running.back(), nullptr, pages.completion(), page);
        }
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(standIn.waitForHeld("/files/running-" + std::to_string(i) + ".pptx", 1,
                                            std::chrono::milliseconds(kLimitMs)));
        }
        for (int i = 0; i < kWaiting; ++i) {
            fetcher.getContent(standIn.origin() + "/files/waiting-" + std::to_string(i) + ".pptx",
                               nullptr, pages.completion(), page);
        }
        // Only the four running fetches have started; all 3,000 others wait.
        ASSERT_EQ(startedUrls(), running);

        const std::string next = standIn.origin() + "/files/next.pptx";
        standIn.serveFile("/files/next.pptx", FileReply{"next"});
        Recorder nextDocument;
        // When the page is gone, the next document's fetch, with a fresh cancellation, is expected
        // to be the fifth URL started and to save. After abortAll, the next fetch fails and never
        // starts.
        if (c.end == End::pageGone) {
            page->cancel();
            fetcher.getContent(next, nullptr, nextDocument.completion(),
                               std::make_shared<DownloadCancellation>());
            ASSERT_TRUE(nextDocument.waitForCompletions(1));
            EXPECT_TRUE(nextDocument.outcomes()[0].saved) << nextDocument.outcomes()[0].error;
            ASSERT_TRUE(pages.waitForCompletions(4 + kWaiting));
        } else {
            fetcher.abortAll();
            fetcher.getContent(next, nullptr, nextDocument.completion());
            ASSERT_TRUE(nextDocument.waitForCompletions(1));
            EXPECT_FALSE(nextDocument.outcomes()[0].saved);
        }
        ASSERT_TRUE(fetcher.waitForIdle(std::chrono::milliseconds(kLimitMs)));

        auto expected = running;
        if (c.end == End::pageGone) {
            expected.push_back(next);
        }
        const auto seen = startedUrls();
        EXPECT_EQ(seen.size(), expected.size());
        // Comparing with == keeps the failure message short: it names only the fifth started URL
        // instead of printing both vectors.
        EXPECT_TRUE(seen == expected) << "first started after the running ones: "
                                      << (seen.size() > 4 ? seen[4] : "none");
        const auto outcomes = pages.outcomes();
        EXPECT_EQ(outcomes.size(), std::size_t{4 + kWaiting});
        EXPECT_TRUE(std::all_of(outcomes.begin(), outcomes.end(), [](const auto& outcome) {
            return !outcome.saved && outcome.error == "the download was cancelled";
        }));
        EXPECT_TRUE(pages.completionOffGui());
        for (int i = 0; i < 4; ++i) {
            standIn.releaseHeld("/files/running-" + std::to_string(i) + ".pptx");
        }
    }
}

// An insert that trickles holds one transfer, not every insert's: beside page downloads that hold
// every transfer of theirs, a small insert asked for after it is fetched.
TEST(ContentFetcher, OneSlowInsertDoesNotHoldTheOtherInserts) {
    // Four transfers: four page downloads and one slow insert are all held, and a small insert
    // asked for after them must still be fetched.
    QTemporaryDir folder;
    const std::filesystem::path root = folder.path().toStdString();
    ContentFetcher::Options options;
    options.folder = root;
    options.maximumTransfers = 4;
    ContentFetcher fetcher(options);
    test::StandIn standIn;

    Recorder downloads;
    std::vector<std::string> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back("/files/download-" + std::to_string(i) + ".pptx");
    }
    held.push_back("/files/slow-insert.pptx");
    for (std::size_t i = 0; i < held.size(); ++i) {
        standIn.serveFile(held[i], FileReply{"held"});
        standIn.holdRequests(held[i]);
        // The first four fetches are page downloads and the fifth is an insert, all with no
        // cancellation.
        fetcher.getContent(standIn.origin() + held[i], nullptr, downloads.completion(), nullptr,
                           i < 4 ? ContentFetcher::Kind::pageDownload
                                 : ContentFetcher::Kind::insert);
    }
    for (const auto& path : held) {
        ASSERT_TRUE(standIn.waitForHeld(path, 1, std::chrono::milliseconds(kLimitMs))) << path;
    }

    standIn.serveFile("/files/small-insert.pptx", FileReply{"small"});
    Recorder small;
    // The small insert completes while none of the held fetches has completed.
    fetcher.getContent(standIn.origin() + "/files/small-insert.pptx", nullptr, small.completion(),
                       nullptr, ContentFetcher::Kind::insert);
    ASSERT_TRUE(small.waitForCompletions(1));
    EXPECT_TRUE(small.outcomes()[0].saved) << small.outcomes()[0].error;
    EXPECT_EQ(readFile(root / "files" / "small-insert.pptx"), "small");
    EXPECT_TRUE(downloads.outcomes().empty());

    for (const auto& path : held) {
        standIn.releaseHeld(path);
    }
    ASSERT_TRUE(downloads.waitForCompletions(held.size()));
    for (const auto& outcome : downloads.outcomes()) {
        EXPECT_TRUE(outcome.saved) << outcome.file << ": " << outcome.error;
    }
}

}  // namespace
}  // namespace orvane
