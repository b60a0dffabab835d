#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <QTest>

#include "bridge/BridgeTestSupport.h"
#include "bridge/FakeJsPage.h"
#include "client/ContentFetcher.h"
#include "host/ApplicationKind.h"
#include "host/ShellActions.h"
#include "platform/ScriptText.h"
#include "platform/StandardPaths.h"
#include "support/TestPlatform.h"
#include "support/standin/StandIn.h"
#include "webbridge/LibraryInsertFiles.h"
#include "webbridge/Native.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using test::FileReply;

using test::colorSchemeFile;
using test::pngBytes;
using test::readFile;
using test::scriptFor;
using test::writeFile;

const std::string kOk = R"({"body":"","code":200,"message":"ok","traces":"","time":T})";

std::string failure(const std::string& message) {
    return R"({"code":-1,"message":")" + message + R"(","traces":"","time":T})";
}

// Waits for every fetch, then runs what they queued for the GUI thread (inserts, then answers).
void settle() {
    ASSERT_TRUE(ContentFetcher::shared().waitForIdle(15s));
    for (int round = 0; round < 3; ++round) {
        test::drainMainQueue();
    }
}

class RecordingShell final : public ShellActions {
public:
    void openSettings() override { ++settingsOpened; }
    void selectNoHost() override { setCurrentApplicationKind(ApplicationKind::none); }
    int settingsOpened = 0;
};

struct CurrentKindRestored {
    ~CurrentKindRestored() { setCurrentApplicationKind(ApplicationKind::powerPoint); }
};

// The files the stand-in serves, by the path of their URL.
struct Served {
    const char* path;
    std::string content;
};

struct Row {
    const char* name;
    const char* method;
    // With {url} for the file's URL; none: no params.
    std::optional<std::string> params;
    const char* file;  // the served path that {url} names
    ApplicationKind host;
    bool powerPointInstalled;
    bool keynoteInstalled;
    std::vector<std::string> hostAnswers;
    // The application every script addresses; the number of scripts run.
    std::string application;
    std::size_t scripts;
    // Each script holds these lines as well as the downloaded file's quoted path.
    std::vector<std::string> scriptHas;
    std::vector<std::string> scriptLacks;
    std::optional<std::string> answer;  // none: no answer at all
    std::size_t alerts;
};

TEST(LibraryInsert, EveryRowWithEveryKindOfHost) {
    test::StandIn standIn;
    ASSERT_TRUE(standIn.isRunning());
    using enum ApplicationKind;
    const char* deck = "/files/Deck%20One.pptx";
    const char* picture = "/files/Picture.png";
    const char* scheme = "/themes/Blue.thmx";
    const char* missing = "/files/Missing.pptx";
    const std::vector<Served> served{
        {deck, "a presentation"},
        {picture, pngBytes()},
        {scheme, colorSchemeFile()},
    };
    for (const auto& file : served) {
        standIn.serveFile(file.path, FileReply{file.content});
    }
    standIn.serveFile(missing, FileReply{.content = "<html>missing</html>", .status = 404});

    const std::string ppt = "Microsoft PowerPoint";
    const std::string newSlideLine =
        "set target_slide to make slide at after slide (slide index of active_slide) of "
        "presentation of active_window with properties {layout:slide layout title only}";
    // clang-format off
    const std::vector<Row> rows{
        // Inserted: the host gets the downloaded file and the page hears "ok".
        {"slides into PowerPoint, on the current slide", "libraries.addSlide",
         R"({"id":"s1","url":"{url}"})", deck, powerPoint, true, false,
         {"true"}, ppt, 1, {"set target_slide to active_slide"}, {newSlideLine}, kOk, 0},
        {"slides into PowerPoint, on a new slide", "libraries.addSlide",
         R"({"id":"s1","url":"{url}","autoNewSlide":true,"type":"slide"})", deck, powerPoint, true, false,
         {"true"}, ppt, 1, {newSlideLine}, {}, kOk, 0},
        {"slides into Keynote", "libraries.addSlide",
         R"({"id":"s1","url":"{url}"})", deck, keynote, false, true,
         {"true"}, "Keynote", 1, {}, {}, kOk, 0},
        {"a shape into PowerPoint", "libraries.addShape",
         R"({"id":"h1","url":"{url}"})", deck, powerPoint, true, false,
         {"true"}, ppt, 1, {"set original_shape to first shape of first slide of it"}, {}, kOk, 0},
        {"shapes as slides, never on a new slide", "libraries.addShapes",
         R"({"id":"h1","url":"{url}","autoNewSlide":true})", deck, powerPoint, true, false,
         {"true"}, ppt, 1, {"set target_slide to active_slide"}, {newSlideLine}, kOk, 0},
        {"a replaced shape into Keynote", "libraries.replaceShape",
         R"({"url":"{url}"})", deck, keynote, false, true,
         {"true"}, "Keynote", 1, {}, {}, kOk, 0},
        {"a picture into PowerPoint", "libraries.addPicture",
         R"({"id":"p1","url":"{url}"})", picture, powerPoint, true, false,
         {"true"}, ppt, 1, {"set image_width to 4.0", "set image_height to 3.0"}, {}, kOk, 0},
        {"a replaced picture into Keynote", "libraries.replacePicture",
         R"({"id":"p1","url":"{url}"})", picture, keynote, false, true,
         {"true"}, "Keynote", 1, {"set this_image to make new image with properties {file:file_ref}"}, {}, kOk, 0},
        {"a presentation opened in PowerPoint", "libraries.addPresentation",
         R"({"id":"t1","url":"{url}"})", deck, powerPoint, true, false,
         {"true"}, ppt, 1, {}, {}, kOk, 0},
        {"a presentation opened in Keynote", "libraries.addPresentation",
         R"({"id":"t1","url":"{url}"})", deck, keynote, false, true,
         {"true"}, "Keynote", 1, {}, {}, kOk, 0},
        {"a colour scheme applied in PowerPoint", "libraries.applyColorScheme",
         R"({"id":"c1","url":"{url}"})", scheme, powerPoint, true, false,
         {"true"}, ppt, 1, {"set RGB of theme color 5 of o_color_scheme to {68,114,196}"}, {}, kOk, 0},

        // The host did nothing: the row's failure text.
        {"a shape PowerPoint did not insert", "libraries.addShape",
         R"({"id":"h1","url":"{url}"})", deck, powerPoint, true, false,
         {"false"}, ppt, 1, {}, {}, failure("file to add shape with id: h1"), 0},
        {"slides from a file that is no presentation", "libraries.addSlide",
         R"({"id":"s1","url":"{url}"})", picture, powerPoint, true, false,
         {}, ppt, 0, {}, {}, failure("file to insert slide with id:s1"), 0},
        {"a picture Keynote did not insert", "libraries.addPicture",
         R"({"url":"{url}"})", picture, keynote, false, true,
         {"false"}, "Keynote", 1, {}, {}, failure("file to add picture with id: "), 0},
        {"a colour scheme file that does not read", "libraries.applyColorScheme",
         R"({"id":"c1","url":"{url}"})", deck, powerPoint, true, false,
         {}, ppt, 0, {}, {}, failure("file to apply color with id c1"), 0},

        // The chosen host is not installed: its alert, then the row's failure text.
        {"a picture with PowerPoint missing", "libraries.addPicture",
         R"({"url":"{url}"})", picture, powerPoint, false, true,
         {}, ppt, 0, {}, {}, failure("file to add picture with id: "), 1},
        {"slides with Keynote missing", "libraries.addSlide",
         R"({"url":"{url}"})", deck, keynote, true, false,
         {}, "Keynote", 0, {}, {}, failure("file to insert slide with id:"), 1},
        {"a presentation with PowerPoint missing", "libraries.addPresentation",
         R"({"id":"t1","url":"{url}"})", deck, powerPoint, false, false,
         {}, ppt, 0, {}, {}, failure("file to open template with id t1"), 1},
        {"a colour scheme with PowerPoint missing", "libraries.applyColorScheme",
         R"({"id":"c1","url":"{url}"})", scheme, powerPoint, false, true,
         {}, ppt, 0, {}, {}, failure("file to apply color with id c1"), 1},

        // No host, or not PowerPoint for a colour scheme: an alert and no answer.
        {"a picture with no host", "libraries.addPicture",
         R"({"id":"p1","url":"{url}"})", picture, none, true, true,
         {}, ppt, 0, {}, {}, std::nullopt, 1},
        {"shapes with no host", "libraries.addShapes",
         R"({"id":"h1","url":"{url}"})", deck, none, false, false,
         {}, ppt, 0, {}, {}, std::nullopt, 1},
        {"a colour scheme with Keynote chosen", "libraries.applyColorScheme",
         R"({"id":"c1","url":"{url}"})", scheme, keynote, true, true,
         {}, ppt, 0, {}, {}, std::nullopt, 1},
        {"a colour scheme with no host", "libraries.applyColorScheme",
         R"({"id":"c1","url":"{url}"})", scheme, none, true, true,
         {}, ppt, 0, {}, {}, std::nullopt, 1},

        // A failed download is neither inserted nor offered: the row's failure text.
        {"a missing file for PowerPoint", "libraries.addShape",
         R"({"id":"h1","url":"{url}"})", missing, powerPoint, true, false,
         {}, ppt, 0, {}, {}, failure("file to add shape with id: h1"), 0},
        {"a missing file with no host", "libraries.addPresentation",
         R"({"id":"t1","url":"{url}"})", missing, none, true, true,
         {}, ppt, 0, {}, {}, failure("file to open template with id t1"), 0},
        {"a missing colour scheme", "libraries.applyColorScheme",
         R"({"id":"c1","url":"{url}"})", missing, powerPoint, true, false,
         {}, ppt, 0, {}, {}, failure("file to apply color with id c1"), 0},

        // Records that name no file, or do not decode.
        {"no url", "libraries.addPicture",
         R"({"id":"p1"})", "", powerPoint, true, false,
         {}, ppt, 0, {}, {}, failure("file to download url: "), 0},
        {"a url that is no URL", "libraries.addShape",
         R"({"id":"h1","url":"not a url"})", "", powerPoint, true, false,
         {}, ppt, 0, {}, {}, failure("file to download url: not a url"), 0},
        {"a record of the wrong type", "libraries.addSlide",
         R"({"url":"{url}","autoNewSlide":1})", deck, powerPoint, true, false,
         {}, ppt, 0, {}, {}, std::nullopt, 0},
        {"no params", "libraries.addPicture",
         std::nullopt, "", powerPoint, true, false,
         {}, ppt, 0, {}, {}, std::nullopt, 0},
        {"media", "libraries.addMedia",
         R"({"url":"{url}"})", picture, powerPoint, true, false,
         {}, ppt, 0, {}, {}, std::nullopt, 0},
    };
    // clang-format on

    CurrentKindRestored restored;
    for (const auto& row : rows) {
        test::TestPlatform platform;
        platform.chooseHost(std::string(rawValue(row.host)));
        setCurrentApplicationKind(row.host);
        if (row.powerPointInstalled) {
            platform.installPowerPoint();
        }
        if (row.keynoteInstalled) {
            platform.installKeynote();
        }
        for (const auto& answer : row.hostAnswers) {
            platform.scripts.answerText(answer);
        }
        const std::string url = standIn.origin() + row.file + "?v=2";
        const auto destination =
            ContentFetcher::destination(url, platform::temporaryDirectory()).value_or("");
        if (!destination.empty()) {
            std::filesystem::remove(destination);
            platform.files.add(destination.string());
        }
        standIn.clearRequests();

        Native native;
        test::FakeJsPage page;
        native.trustedOrigins().trust(page.url());
        json::Json body{{"method", row.method}, {"callback", "cb"}};
        if (row.params) {
            std::string params = *row.params;
            if (const auto at = params.find("{url}"); at != std::string::npos) {
                params.replace(at, 5, url);
            }
            body["params"] = params;
        }
        const auto from = test::nowSeconds();
        native.dispatch(&page, body, "libraries");
        settle();

        bool inRange = false;
        const auto answers = test::withoutTimes(page.scripts, from, test::nowSeconds(), &inRange);
        if (row.answer) {
            ASSERT_EQ(answers.size(), 1u) << row.name;
            EXPECT_EQ(answers[0], "cb(" + *row.answer + ")") << row.name;
            EXPECT_TRUE(inRange) << row.name;
        } else {
            EXPECT_TRUE(answers.empty()) << row.name;
        }
        const auto scripts = platform.scripts.executed();
        ASSERT_EQ(scripts.size(), row.scripts) << row.name;
        for (const auto& script : scripts) {
            EXPECT_NE(script.find("tell application \"" + row.application + "\""),
                      std::string::npos)
                << row.name;
            // A colour scheme is read by the application: its colours in the script show that
            // the downloaded file was the one read.
            if (std::string(row.method) != "libraries.applyColorScheme") {
                EXPECT_NE(script.find(platform::appleScriptString(destination.string())),
                          std::string::npos)
                    << row.name << "\n"
                    << script;
            }
            for (const auto& line : row.scriptHas) {
                EXPECT_NE(script.find("\n" + line + "\n"), std::string::npos)
                    << row.name << ": " << line;
            }
            for (const auto& line : row.scriptLacks) {
                EXPECT_EQ(script.find(line), std::string::npos) << row.name << ": " << line;
            }
        }
        EXPECT_EQ(platform.dialogs.alerts().size(), row.alerts) << row.name;
        EXPECT_TRUE(platform.dialogs.savePanels().empty()) << row.name;

        // A request that is neither answered nor shown to the user fetched nothing.
        if (!row.answer && row.alerts == 0) {
            EXPECT_TRUE(standIn.requests().empty()) << row.name;
        }
        if (std::string(row.file) == missing) {
            EXPECT_FALSE(std::filesystem::exists(destination)) << row.name;
        }
    }
}

// A library page with no host chosen, and a shell that makes "no host" the choice.
struct NoHostPage {
    NoHostPage() {
        platform.chooseHost("none");
        setCurrentApplicationKind(ApplicationKind::none);
        native.trustedOrigins().trust(page.url());
    }

    test::TestPlatform platform;
    CurrentKindRestored restored;
    RecordingShell shell;
    ScopedShellActions scope{&shell};
    Native native;
    test::FakeJsPage page;
};

TEST(LibraryInsert, WithNoHostTheDownloadedFileIsOfferedForSaving) {
    test::StandIn standIn;
    standIn.serveFile("/files/Deck%20One.pptx", FileReply{"the deck"});
    NoHostPage noHost;
    auto& [platform, restored, shell, scope, native, page] = noHost;
    QTemporaryDir saved;
    const auto target = std::filesystem::path(saved.path().toStdString()) / "Kept.pptx";
    platform.dialogs.answerAlert(1, false);
    platform.dialogs.answerSavePanel(target.string());

    const std::string url = standIn.origin() + "/files/Deck%20One.pptx";
    native.dispatch(&page,
                    json::Json{{"method", "libraries.addPresentation"},
                               {"params", R"({"id":"t1","url":")" + url + R"("})"},
                               {"callback", "cb"}},
                    "libraries");
    settle();

    EXPECT_TRUE(page.scripts.isEmpty());
    EXPECT_TRUE(platform.scripts.executed().empty());
    ASSERT_EQ(platform.dialogs.savePanels().size(), 1u);
    EXPECT_EQ(platform.dialogs.savePanels()[0].fileTypes, std::vector<std::string>{"pptx"});
    EXPECT_EQ(readFile(target), "the deck");
}

TEST(LibraryInsert, TwoRequestsForOneItemEachInsertAndAnswerOnce) {
    test::StandIn standIn;
    standIn.serveFile("/files/Picture.png",
                      FileReply{.content = pngBytes(), .chunkSize = 64, .pause = 2ms});
    test::TestPlatform platform;
    platform.chooseHost("powerPoint");
    CurrentKindRestored restored;
    setCurrentApplicationKind(ApplicationKind::powerPoint);
    platform.installPowerPoint();
    platform.scripts.answerText("true");
    platform.scripts.answerText("true");

    Native native;
    test::FakeJsPage page;
    native.trustedOrigins().trust(page.url());
    for (const char* callback : {"first", "second"}) {
        native.dispatch(&page,
                        json::Json{{"method", "libraries.addPicture"},
                                   {"params", R"({"id":"p1","url":")" + standIn.origin() +
                                                  R"(/files/Picture.png"})"},
                                   {"callback", callback}},
                        "libraries");
    }
    settle();

    bool inRange = false;
    const auto answers = test::withoutTimes(page.scripts, 0, test::nowSeconds(), &inRange);
    EXPECT_EQ(answers, (std::vector<std::string>{"first(" + kOk + ")", "second(" + kOk + ")"}));
    EXPECT_EQ(platform.scripts.executed().size(), 2u);
    EXPECT_EQ(standIn.requestsTo("/files/Picture.png").size(), 2u);
}

// Sends one insert of the request body's params from the page.
void insertFrom(Native& native, test::FakeJsPage& page, const std::string& method,
                const std::string& params, const std::string& callback) {
    native.dispatch(&page,
                    json::Json{{"method", method}, {"params", params}, {"callback", callback}},
                    "libraries");
}

std::vector<std::string> answersOf(const test::FakeJsPage& page) {
    bool inRange = false;
    return test::withoutTimes(page.scripts, 0, test::nowSeconds(), &inRange);
}

const std::string kTooManyWaiting = "failed to insert: too many inserts are waiting.";

// Answers every alert with the button until none comes up any more, letting the inserts that
// were waiting fetch their files meanwhile.
void answerAlertsUntilDone(test::ScriptedDialogs& dialogs, int button) {
    for (;;) {
        settle();
        if (!dialogs.answerHeldAlert(button)) {
            break;
        }
        while (dialogs.answerHeldAlert(button)) {
        }
    }
}

// A page can ask for inserts faster than they finish: kMaxInsertsInFlight fetch or wait for the
// user at a time, kMaxInsertsWaiting more wait their turn, and only past those is an insert
// answered at once, with a text that says why. Without a host every insert in flight asks the same
// question, so one alert is up and one waits.
TEST(LibraryInsert, InsertsWaitTheirTurnUpToABound) {
    test::StandIn standIn;
    standIn.serveFile("/files/Picture.png", FileReply{pngBytes()});
    const std::string insert =
        R"({"id":"p1","url":")" + standIn.origin() + R"(/files/Picture.png"})";
    const auto cap = static_cast<std::size_t>(kMaxInsertsInFlight);
    const auto bound = kMaxInsertsWaiting;
    struct Case {
        const char* name;
        std::size_t inserts;
        std::size_t refused;
    };
    const std::vector<Case> cases{
        {"just under the cap in flight", cap - 1, 0},
        {"at the cap in flight", cap, 0},
        {"just over the cap in flight: one waits", cap + 1, 0},
        {"just under the waiting bound", cap + bound - 1, 0},
        {"at the waiting bound", cap + bound, 0},
        {"just over the waiting bound", cap + bound + 1, 1},
        {"three thousand", 3000, 3000 - cap - bound},
    };
    CurrentKindRestored restored;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestPlatform platform;
        platform.chooseHost("none");
        setCurrentApplicationKind(ApplicationKind::none);
        platform.dialogs.holdAlerts(true);
        standIn.clearRequests();
        Native native;
        test::FakeJsPage page;
        native.trustedOrigins().trust(page.url());
        for (std::size_t i = 0; i < c.inserts; ++i) {
            insertFrom(native, page, "libraries.addPicture", insert, "cb");
        }
        // Only the refused are answered: without a host the others get no answer.
        test::drainMainQueue();
        const auto atOnce = answersOf(page);
        ASSERT_EQ(atOnce.size(), c.refused);
        for (const auto& answer : atOnce) {
            EXPECT_EQ(answer, "cb(" + failure(kTooManyWaiting) + ")");
        }
        // Those in flight have fetched and wait for the user; the others have not started.
        settle();
        EXPECT_EQ(standIn.requestsTo("/files/Picture.png").size(), std::min(c.inserts, cap));
        EXPECT_EQ(platform.dialogs.alerts().size(), 1u);
        EXPECT_LE(platform.dialogs.waitingAlerts(), 1u);

        // As the user answers, the waiting inserts take their turns, and every one is fetched.
        answerAlertsUntilDone(platform.dialogs, 3);
        EXPECT_EQ(standIn.requestsTo("/files/Picture.png").size(), c.inserts - c.refused);
        EXPECT_EQ(platform.dialogs.mostAlertsAtOnce(), 1);
        EXPECT_EQ(answersOf(page).size(), c.refused);

        // The turns are free again: the next insert is not refused.
        insertFrom(native, page, "libraries.addPicture", insert, "cb");
        answerAlertsUntilDone(platform.dialogs, 3);
        EXPECT_EQ(answersOf(page).size(), c.refused);
        EXPECT_EQ(standIn.requestsTo("/files/Picture.png").size(), c.inserts - c.refused + 1);
    }
}

// Inserts past those in flight are not lost: each is fetched in its turn, in the order the page
// asked, inserted and answered. Each file is held at the stand-in until the one before has been
// answered, so the order of the fetches shows the order of the turns.
TEST(LibraryInsert, InsertsPastThoseInFlightAreAllDoneInOrder) {
    test::StandIn standIn;
    CurrentKindRestored restored;
    for (const std::size_t count : {std::size_t{20}, std::size_t{100}}) {
        SCOPED_TRACE(count);
        test::TestPlatform platform;
        platform.chooseHost("powerPoint");
        setCurrentApplicationKind(ApplicationKind::powerPoint);
        platform.installPowerPoint();
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < count; ++i) {
            paths.push_back("/files/Picture" + std::to_string(i) + ".png");
            standIn.serveFile(paths.back(), FileReply{pngBytes()});
            standIn.holdRequests(paths.back());
            platform.scripts.answerText("true");
        }
        standIn.clearRequests();

        Native native;
        test::FakeJsPage page;
        native.trustedOrigins().trust(page.url());
        for (std::size_t i = 0; i < count; ++i) {
            insertFrom(native, page, "libraries.addPicture",
                       R"({"id":"p)" + std::to_string(i) + R"(","url":")" + standIn.origin() +
                           paths[i] + R"("})",
                       "cb" + std::to_string(i));
        }
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < count; ++i) {
            ASSERT_TRUE(standIn.waitForHeld(paths[i], 1, 15s)) << i;
            standIn.releaseHeld(paths[i]);
            expected.push_back("cb" + std::to_string(i) + "(" + kOk + ")");
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return static_cast<std::size_t>(page.scripts.size()) > i; }, 15000))
                << i;
        }
        settle();
        EXPECT_EQ(answersOf(page), expected);
        EXPECT_EQ(platform.scripts.executed().size(), count);

        // Those in flight from the start were fetched together; every later one in its turn.
        std::vector<std::size_t> fetched;
        for (const auto& request : standIn.requests()) {
            fetched.push_back(static_cast<std::size_t>(
                std::find(paths.begin(), paths.end(), request.path) - paths.begin()));
        }
        ASSERT_EQ(fetched.size(), count);
        std::vector<std::size_t> later;
        std::copy_if(fetched.begin(), fetched.end(), std::back_inserter(later), [](std::size_t i) {
            return i >= static_cast<std::size_t>(kMaxInsertsInFlight);
        });
        EXPECT_TRUE(std::is_sorted(later.begin(), later.end()));
        EXPECT_EQ(later.size(), count - static_cast<std::size_t>(kMaxInsertsInFlight));
    }
}

// With no host chosen, inserts that ask the same question while it is up each get their own save
// offer once the user has agreed: no file is lost.
TEST(LibraryInsert, WithNoHostEveryInsertIsOfferedForSaving) {
    test::StandIn standIn;
    const std::vector<std::string> decks{"A", "B", "C"};
    for (const auto& deck : decks) {
        standIn.serveFile("/files/Deck" + deck + ".pptx", FileReply{"deck " + deck});
    }
    NoHostPage noHost;
    auto& [platform, restored, shell, scope, native, page] = noHost;
    QTemporaryDir saved;
    std::vector<std::filesystem::path> targets;
    for (const auto& deck : decks) {
        targets.push_back(std::filesystem::path(saved.path().toStdString()) /
                          ("Kept" + deck + ".pptx"));
        platform.dialogs.answerSavePanel(targets.back().string());
    }
    platform.dialogs.holdAlerts(true);

    for (const auto& deck : decks) {
        insertFrom(native, page, "libraries.addPresentation",
                   R"({"id":")" + deck + R"(","url":")" + standIn.origin() + "/files/Deck" + deck +
                       R"(.pptx"})",
                   "cb");
    }
    settle();
    // The first insert's reminder is up; the other two ask the same and wait together.
    EXPECT_EQ(platform.dialogs.alerts().size(), 1u);
    EXPECT_EQ(platform.dialogs.waitingAlerts(), 1u);
    while (platform.dialogs.answerHeldAlert(1)) {
    }
    settle();

    EXPECT_EQ(platform.dialogs.alerts().size(), 2u);
    EXPECT_EQ(platform.dialogs.savePanels().size(), 3u);
    std::vector<std::string> kept;
    for (const auto& target : targets) {
        kept.push_back(readFile(target));
    }
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"deck A", "deck B", "deck C"}));
    EXPECT_TRUE(page.scripts.isEmpty());
    EXPECT_TRUE(platform.scripts.executed().empty());
}

// The page hears of an insert whose host is not ready only once the user has answered the
// alert, and hears what that answer means: nothing once the file was saved instead (no host is
// chosen then) or the colour scheme's alert was for another host, else the row's failure.
TEST(LibraryInsert, ThePageIsAnsweredAfterTheUserAnsweredTheAlert) {
    test::StandIn standIn;
    standIn.serveFile("/files/Deck.pptx", FileReply{"a deck"});
    standIn.serveFile("/themes/Blue.thmx", FileReply{colorSchemeFile()});
    const std::string deck = R"({"id":"t1","url":")" + standIn.origin() + R"(/files/Deck.pptx"})";
    const std::string scheme =
        R"({"id":"c1","url":")" + standIn.origin() + R"(/themes/Blue.thmx"})";
    using enum ApplicationKind;
    const auto templateFailure = "cb(" + failure("file to open template with id t1") + ")";
    const auto colorFailure = "cb(" + failure("file to apply color with id c1") + ")";
    struct Case {
        const char* name;
        const char* method;
        const std::string& params;
        ApplicationKind host;
        std::optional<int> button;
        std::optional<std::string> answer;  // none: no answer at all
        std::size_t savePanels;
    };
    const std::vector<Case> cases{
        {"host missing: save instead", "libraries.addPresentation", deck, powerPoint, 1,
         std::nullopt, 1},
        {"host missing: settings", "libraries.addPresentation", deck, powerPoint, 2,
         templateFailure, 0},
        {"host missing: store", "libraries.addPresentation", deck, keynote, 3, templateFailure, 0},
        {"host missing: cancel", "libraries.addPresentation", deck, powerPoint, 4, templateFailure,
         0},
        {"host missing: closed", "libraries.addPresentation", deck, powerPoint, std::nullopt,
         templateFailure, 0},
        {"no host: save", "libraries.addPresentation", deck, none, 1, std::nullopt, 1},
        {"no host: settings", "libraries.addPresentation", deck, none, 2, std::nullopt, 0},
        {"no host: cancel", "libraries.addPresentation", deck, none, 3, std::nullopt, 0},
        {"colour scheme, PowerPoint missing: settings", "libraries.applyColorScheme", scheme,
         powerPoint, 1, colorFailure, 0},
        {"colour scheme, PowerPoint missing: store", "libraries.applyColorScheme", scheme,
         powerPoint, 2, colorFailure, 0},
        {"colour scheme, PowerPoint missing: cancel", "libraries.applyColorScheme", scheme,
         powerPoint, 3, colorFailure, 0},
        {"colour scheme, Keynote chosen: cancel", "libraries.applyColorScheme", scheme, keynote, 3,
         std::nullopt, 0},
    };
    CurrentKindRestored restored;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestPlatform platform;
        platform.chooseHost(std::string(rawValue(c.host)));
        setCurrentApplicationKind(c.host);
        RecordingShell shell;
        ScopedShellActions scope(&shell);
        QTemporaryDir saved;
        platform.dialogs.answerSavePanel(saved.filePath("Kept.pptx").toStdString());
        platform.dialogs.holdAlerts(true);
        Native native;
        test::FakeJsPage page;
        native.trustedOrigins().trust(page.url());
        insertFrom(native, page, c.method, c.params, "cb");
        settle();
        EXPECT_EQ(platform.dialogs.alerts().size(), 1u);
        EXPECT_TRUE(page.scripts.isEmpty());

        ASSERT_TRUE(platform.dialogs.answerHeldAlert(c.button));
        test::drainMainQueue();
        EXPECT_EQ(answersOf(page),
                  c.answer ? std::vector<std::string>{*c.answer} : std::vector<std::string>{});
        EXPECT_EQ(platform.dialogs.savePanels().size(), c.savePanels);
        EXPECT_TRUE(platform.scripts.executed().empty());
    }
}

// An insert or colour scheme whose turn comes once the document that asked for it has gone (it
// asked as it was left, and the next one is there by the time the request is handled) never
// starts, as such a download never does: nothing is fetched, inserted, asked or answered, and the
// file already at its path stays, as does one beside it. However many the document asked for,
// none is fetched. The document shown next, and one that stays, have theirs done and answered.
TEST(LibraryInsert, AnInsertWhoseDocumentHasGoneByItsTurnNeverStarts) {
    test::StandIn standIn;
    standIn.serveFile("/files/Picture.png", FileReply{pngBytes()});
    standIn.serveFile("/themes/Blue.thmx", FileReply{colorSchemeFile()});
    const std::string picture = "libraries.addPicture";
    const std::string scheme = "libraries.applyColorScheme";
    // More than may be in flight and wait together.
    const std::size_t many = std::size_t(kMaxInsertsInFlight) + kMaxInsertsWaiting + 1;
    struct Case {
        const char* name;
        const std::string& method;
        const char* path;
        std::size_t asked;
        bool gone;
    };
    const std::vector<Case> cases{
        {"a picture, its document gone", picture, "/files/Picture.png", 1, true},
        {"a colour scheme, its document gone", scheme, "/themes/Blue.thmx", 1, true},
        {"more pictures than may be in flight and wait, their document gone", picture,
         "/files/Picture.png", many, true},
        {"a picture, its document stays", picture, "/files/Picture.png", 1, false},
        {"a colour scheme, its document stays", scheme, "/themes/Blue.thmx", 1, false},
    };
    CurrentKindRestored restored;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestPlatform platform;
        platform.chooseHost("powerPoint");
        setCurrentApplicationKind(ApplicationKind::powerPoint);
        platform.installPowerPoint();
        platform.scripts.answerText("true");
        const std::string url = standIn.origin() + c.path;
        const std::string params = R"({"id":"i1","url":")" + url + R"("})";
        const auto destination =
            ContentFetcher::destination(url, platform::temporaryDirectory()).value();
        const auto beside = destination.parent_path() / "Beside.txt";
        writeFile(destination, "earlier");
        writeFile(beside, "beside");
        standIn.clearRequests();

        Native native;
        test::FakeJsPage page;
        native.trustedOrigins().trust(page.url());
        const JsPage::MessageSource asking{page.document(), page.url()};
        if (c.gone) {
            page.endDocument();
        }
        for (std::size_t i = 0; i < c.asked; ++i) {
            native.dispatch(
                &page, asking,
                json::Json{{"method", c.method}, {"params", params}, {"callback", "cb"}},
                "libraries");
        }
        settle();
        if (c.gone) {
            EXPECT_TRUE(standIn.requestsTo(c.path).empty());
            EXPECT_TRUE(platform.scripts.executed().empty());
            EXPECT_TRUE(page.scripts.isEmpty());
            EXPECT_EQ(readFile(destination), "earlier");
            // The document shown now is heard as ever.
            insertFrom(native, page, c.method, params, "next");
            settle();
        }
        EXPECT_EQ(standIn.requestsTo(c.path).size(), 1u);
        EXPECT_EQ(platform.scripts.executed(),
                  std::vector<std::string>{scriptFor(c.method, destination)});
        EXPECT_EQ(answersOf(page),
                  std::vector<std::string>{(c.gone ? "next(" : "cb(") + kOk + ")"});
        EXPECT_TRUE(platform.dialogs.alerts().empty());
        EXPECT_EQ(readFile(beside), "beside");
        std::filesystem::remove(beside);
    }
}

}  // namespace
}  // namespace orvane
