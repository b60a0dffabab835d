#include <atomic>
#include <regex>
#include <thread>

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "client/Client.h"
#include "client/ClientShell.h"
#include "client/ClientTestSupport.h"
#include "client/DeviceInfo.h"
#include "client/ProcessRunner.h"
#include "client/ScreenWatch.h"
#include "platform/SystemIdentity.h"
#include "support/TestPlatform.h"
#include "support/standin/StandIn.h"

namespace orvane {
namespace {

using test::Reply;

// A replacement client id must match this uppercase hexadecimal UUID shape.
const std::regex kUpperUuid("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");

// A stored id is replaced only when it is absent, empty or a single blank. Two blanks or a leading
// blank before text count as an id and are kept as they are.
TEST(TrackManager, ClientIdRules) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        bool replaced;
    };
    const std::vector<Case> cases{
        {"nothing stored", std::nullopt, true},
        {"empty", "", true},
        {"one blank", " ", true},
        {"two blanks", "  ", false},
        {"a leading blank", " abc", false},
        {"an id", "0F3C-anything", false},
    };
    for (const auto& c : cases) {
        // Each case gets its own platform, so the settings from the last case never leak in.
        test::TestPlatform platform;
        if (c.stored) {
            platform.settings.setString("clientId", *c.stored);
        }
        const auto track = TrackManager::create();
        if (c.replaced) {
            EXPECT_TRUE(std::regex_match(track.clientId, kUpperUuid))
                << c.name << ": " << track.clientId;
            EXPECT_EQ(platform.settings.string("clientId"), track.clientId) << c.name;
            // A second create reads the id the first one stored, so a new id lasts to the next
            // launch.
            EXPECT_EQ(TrackManager::create().clientId, track.clientId) << c.name << ": next launch";
        } else {
            EXPECT_EQ(track.clientId, *c.stored) << c.name;
            EXPECT_EQ(platform.settings.string("clientId"), *c.stored) << c.name;
        }
    }
}

// The source turns into "appstore" only when a receipt path is passed and that file exists. A
// missing file keeps "orvane".
TEST(TrackManager, CampaignSourceFollowsTheStoreReceipt) {
    test::TestPlatform platform;
    EXPECT_EQ(TrackManager::create().campaignSource, "orvane");
    EXPECT_EQ(TrackManager::create("/receipts/receipt").campaignSource, "orvane");
    platform.files.add("/receipts/receipt");
    EXPECT_EQ(TrackManager::create("/receipts/receipt").campaignSource, "appstore");
}

// toString writes the four keys in a fixed order. Decoding needs all four, so text without
// campaignMedium gives nullopt.
TEST(TrackManager, JsonTextHoldsExactlyTheFourKeys) {
    test::TestPlatform platform;
    platform.settings.setString("clientId", "ID-1");
    const auto track = TrackManager::create();
    EXPECT_EQ(track.toString(),
              R"({"clientId":"ID-1","campaignSource":"orvane","campaignName":"orvane.app",)"
              R"("campaignMedium":""})");
    EXPECT_EQ(json::decode<TrackManager>(track.toString()), track);
    EXPECT_EQ(
        json::decode<TrackManager>(R"({"clientId":"a","campaignSource":"b","campaignName":"c"})"),
        std::nullopt);
}

TEST(TrackManager, TextThatCannotBeEncodedGivesTheEmptyTextAndALogLine) {
    // "\xFF" on its own is not valid UTF-8, so encoding fails.
    TrackManager track{"\xFF", "orvane", "orvane.app", ""};
    test::LogCapture log;
    // A failed encoding gives empty text and exactly one log line with the fixed prefix.
    EXPECT_EQ(track.toString(), "");
    const auto messages = log.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].starts_with("fail to encode response: ")) << messages[0];
}

TEST(DeviceInfo, TextsTable) {
    // The trailing newline is part of the file text the parser must accept.
    const std::string machineId = "0123456789abcdef0123456789abcdef\n";
    const std::string debian =
        "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
        "VERSION_ID=\"12\"\nID=debian\n";
    struct Case {
        const char* name;
        DeviceFacts facts;
        Client::DeviceInfoModel expected;
    };
    // The expected hardware id comes from the same derivation, so the table checks how it is wired
    // in, not the digest.
    const auto hardwareId = platform::hardwareIdFromMachineId(machineId);
    // The rows show these rules. System is taken from NAME with quotes removed, and falls back to
    // "Linux" when NAME is missing or empty. The version is VERSION_ID + " (Build " + BUILD_ID +
    // ")", with empty parts kept. The architecture is trimmed. officeBit is "x64" in every row.
    // Each screen is written as width x height with one decimal, so 756.5 by 491 becomes
    // "756.5x491.0", and screens are joined by commas. A machine id that fails to parse gives an
    // empty hardwareId.
    const std::vector<Case> cases{
        {"a typical machine",
         DeviceFacts{machineId, debian, "x86_64\n", "1.0.0", "16.78", {{800, 600}, {640, 480}}},
         {hardwareId, "", "Debian GNU/Linux", "x86_64", "12 (Build )", "1.0.0", "16.78", "x64",
          "800.0x600.0,640.0x480.0"}},
        {"a build id and fractional screens",
         DeviceFacts{machineId,
                     "NAME='Orvane OS'\nVERSION_ID=14.5\nBUILD_ID=\"23F79\"\n",
                     "aarch64",
                     "",
                     "",
                     {{756.5, 491}}},
         {hardwareId, "", "Orvane OS", "aarch64", "14.5 (Build 23F79)", "", "", "x64",
          "756.5x491.0"}},
        {"nothing readable",
         DeviceFacts{std::nullopt, std::nullopt, std::nullopt, "", "", {}},
         {"", "", "Linux", "", " (Build )", "", "", "x64", ""}},
        {"a machine id that is not one",
         DeviceFacts{"not-a-machine-id", "NAME=\n", " arm64 \t", "", "", {}},
         {"", "", "Linux", "arm64", " (Build )", "", "", "x64", ""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(makeDeviceInfo(c.facts), c.expected) << c.name;
    }
}

// Writing uses nine keys in field order. Reading with any one key removed, as shown with display,
// gives nullopt.
TEST(DeviceInfo, JsonHasTheNineKeysInOrderAndNeedsThemAll) {
    const Client::DeviceInfoModel info{"h", "", "s", "b", "v", "c", "o", "x64", "d"};
    EXPECT_EQ(info.toJson().dump(),
              R"({"hardwareId":"h","oldHardwareId":"","system":"s","systemBit":"b",)"
              R"("systemVersion":"v","clientVersion":"c","officeVersion":"o","officeBit":"x64",)"
              R"("display":"d"})");
    EXPECT_EQ(json::decode<Client::DeviceInfoModel>(info.toJson().dump()), info);
    auto missing = json::Json::parse(info.toJson().dump());
    missing.erase("display");
    EXPECT_EQ(json::read<Client::DeviceInfoModel>(missing), std::nullopt);
}

// Only a stored powerPoint or keynote kind asks that one host for its version. An absent, "none"
// or "numbers" kind gives empty text and asks nothing.
TEST(DeviceInfo, OfficeVersionAsksTheStoredHostOnly) {
    struct Case {
        std::optional<std::string> stored;
        std::string expected;
        std::vector<ApplicationKind> queries;
    };
    const std::vector<Case> cases{
        {std::nullopt, "", {}},
        {"none", "", {}},
        {"numbers", "", {}},
        {"powerPoint", "16.78", {ApplicationKind::powerPoint}},
        {"keynote", "13.1", {ApplicationKind::keynote}},
    };
    for (const auto& c : cases) {
        test::TestPlatform platform;
        if (c.stored) {
            platform.settings.setString("applicationKind", *c.stored);
        }
        auto context = std::make_shared<test::FakeApplicationContext>();
        // The fake context answers these versions and records each version query, which lets the
        // test check which host was asked.
        context->versions = {{ApplicationKind::powerPoint, "16.78"},
                             {ApplicationKind::keynote, "13.1"}};
        test::ScopedApplicationContext scope(context);
        EXPECT_EQ(storedHostVersion(), c.expected) << c.stored.value_or("(nothing)");
        EXPECT_EQ(context->versionQueries(), c.queries) << c.stored.value_or("(nothing)");
    }
}

TEST(DeviceInfo, TheMachineIsReadOnce) {
    // deviceInfo returns the same object each time, which shows the machine is read once.
    const auto& info = Client::deviceInfo();
    EXPECT_EQ(&info, &Client::deviceInfo());
    EXPECT_EQ(info.officeBit, "x64");
    EXPECT_EQ(info.clientVersion, "1.0.0");
    EXPECT_EQ(info.systemBit, trimmedText(runProcess("/usr/bin/uname", {"-m"}).value_or("")));
    EXPECT_FALSE(info.system.empty());
    // " (Build " appears at most once in the version text, since the first and last match are at
    // the same place.
    EXPECT_EQ(info.systemVersion.find(" (Build "), info.systemVersion.rfind(" (Build "));
}

// The device information may first be gathered on a worker (a registration asked for by a service
// answer); its screens are still those the GUI thread read, and the screen list is never touched
// off the GUI thread.
TEST(DeviceInfo, ScreensAreReadOnTheGuiThreadOnly) {
    // Counts the times the screen reader runs on a thread other than the GUI thread.
    std::atomic<int> readsOffTheGuiThread{0};
    ScreenWatch::shared().start([&] {
        if (!isGuiThread()) {
            ++readsOffTheGuiThread;
        }
        return ScreenWatch::Sizes{{800, 600}, {640, 480}};
    });
    DeviceFacts facts;
    // The facts are gathered on a worker, but the screen sizes must come from what the watch read
    // on the GUI thread.
    std::jthread worker([&] { facts = gatherDeviceFacts(); });
    worker.join();
    EXPECT_EQ(readsOffTheGuiThread, 0);
    EXPECT_EQ(makeDeviceInfo(facts).display, "800.0x600.0,640.0x480.0");

    // The application's own screens, read on the GUI thread, reach a worker the same.
    ScreenWatch::shared().start();
    const auto onGuiThread = gatherDeviceFacts().screens;
    EXPECT_FALSE(onGuiThread.empty());
    std::jthread another([&] { facts = gatherDeviceFacts(); });
    another.join();
    // A worker gets exactly the screen list the GUI thread saw.
    EXPECT_EQ(facts.screens, onGuiThread);
}

// Output is read in full. Output that is not UTF-8 or a program that cannot start gives nullopt. A
// nonzero exit with no output still gives empty text.
TEST(ProcessRunner, OutputIsReadToTheEndAsUtf8) {
    EXPECT_EQ(runProcess("/bin/sh", {"-c", "printf 'a\\n'; printf 'b\\n'"}), "a\nb\n");
    EXPECT_EQ(runProcess("/bin/sh", {"-c", "printf '\\303\\251'"}), "\xC3\xA9");
    EXPECT_EQ(runProcess("/bin/sh", {"-c", "printf '\\377'"}), std::nullopt);
    EXPECT_EQ(runProcess("/bin/sh", {"-c", "exit 3"}), "");
    EXPECT_EQ(runProcess("/nonexistent/program"), std::nullopt);
}

class Registration : public ::testing::Test {
protected:
    Registration() { EXPECT_TRUE(folder.isValid()); }

    test::TestPlatform platform;
    QTemporaryDir folder;
    test::StandIn standIn;
    Client::Session session{test::sessionOptions(standIn.apiBase(), folder)};
};

TEST_F(Registration, AnEmptyStoredKeyRegistersTheDeviceAndKeepsItsKey) {
    struct Case {
        const char* name;
        std::optional<Reply> reply;  // none: the built-in answer
        bool reachable;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"a key in the answer", std::nullopt, true, "standin-app-key"},
        {"an answer without a body", Reply::json(R"({"code":0})"), true, ""},
        {"a body without a key", Reply::envelope(json::Json::object()), true, ""},
        {"an answer that does not decode", Reply::html("<html></html>", 500), true, ""},
        {"no answer at all", std::nullopt, false, ""},
        // An installation key is short; a longer one is no key and is not kept.
        {"a key of the longest length",
         Reply::envelope({{"appKey", std::string(Client::kMaxServiceIdBytes, 'k')}}), true,
         std::string(Client::kMaxServiceIdBytes, 'k')},
        {"a key one byte longer",
         Reply::envelope({{"appKey", std::string(Client::kMaxServiceIdBytes + 1, 'k')}}), true,
         ""},
        {"a key of 5 MiB", Reply::envelope({{"appKey", std::string(5 << 20, 'k')}}), true, ""},
    };
    for (const auto& c : cases) {
        standIn.clearRequests();
        standIn.clearReply("/v7/device");
        if (c.reply) {
            standIn.setReply("/v7/device", *c.reply);
        }
        platform.settings.setString("appKey", "");
        // A stale session key shows the result overwrites it, even with empty text.
        session.setAppKey("stale");
        // When the service cannot be reached, no request is recorded, so the request checks below
        // are skipped.
        session.setBaseUrl(c.reachable ? standIn.apiBase() : "http://127.0.0.1:1/v7");
        Client client(session);
        client.ensureAppKey();
        EXPECT_EQ(session.appKey(), c.expected) << c.name;
        EXPECT_EQ(platform.settings.string("appKey"), c.expected) << c.name;
        if (c.reachable) {
            const auto requests = standIn.requestsTo("/v7/device");
            ASSERT_EQ(requests.size(), 1u) << c.name;
            EXPECT_EQ(requests[0].method, "POST");
            // The registration body is the cached device information, as JSON.
            EXPECT_EQ(requests[0].body, Client::deviceInfo().toJson().dump());
        }
    }
}

// A stored non-empty key is used straight away and no request is sent.
TEST_F(Registration, AStoredKeyIsKeptWithoutARegistration) {
    platform.settings.setString("appKey", "kept-key");
    Client client(session);
    client.ensureAppKey();
    EXPECT_EQ(session.appKey(), "kept-key");
    EXPECT_EQ(platform.settings.string("appKey"), "kept-key");
    EXPECT_TRUE(standIn.requests().empty());
}

// registerDevice gives the decoded body, or nullopt when the answer has none. An empty DeviceModel
// writes "{}", and a null appKey decodes to it.
TEST_F(Registration, RegisterDeviceGivesTheAnswersBody) {
    Client client(session);
    EXPECT_EQ(client.registerDevice(), Client::DeviceModel{"standin-app-key"});
    standIn.setReply("/v7/device", Reply::json(R"({"code":0})"));
    EXPECT_EQ(client.registerDevice(), std::nullopt);
    EXPECT_EQ(json::write(Client::DeviceModel{}).dump(), "{}");
    EXPECT_EQ(json::decode<Client::DeviceModel>(R"({"appKey":null})"), Client::DeviceModel{});
}

}  // namespace
}  // namespace orvane
