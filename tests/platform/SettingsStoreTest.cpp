#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/SettingsStore.h"
#include "platform/StandardPaths.h"
#include "support/LogCapture.h"
#include "support/PeakMemory.h"
#include "support/ScriptedDialogs.h"

using orvane::platform::SettingsStore;

namespace {

std::filesystem::path settingsFile(const QTemporaryDir& folder) {
    return std::filesystem::path(folder.path().toStdString()) / "orvane" / "settings.json";
}

void fillEveryType(SettingsStore& store) {
    store.setString("text", "true");
    store.setBoolean("flag", true);
    store.setInteger("count", 42);
    store.setNumber("ratio", 2.0);
    store.setData("blob", QByteArray("\x00\x01\xff", 3));
}

void expectEveryType(const SettingsStore& store) {
    EXPECT_EQ(store.string("text"), "true");
    EXPECT_EQ(store.boolean("flag"), true);
    EXPECT_EQ(store.integer("count"), 42);
    EXPECT_EQ(store.number("ratio"), 2.0);
    EXPECT_EQ(store.data("blob"), QByteArray("\x00\x01\xff", 3));
}

TEST(SettingsStore, ValuesKeepTheirType) {
    auto store = SettingsStore::inMemory();
    fillEveryType(store);
    expectEveryType(store);
    // The text "true" is not a boolean, and a boolean is not a text.
    EXPECT_FALSE(store.boolean("text"));
    EXPECT_FALSE(store.string("flag"));
    EXPECT_FALSE(store.integer("ratio"));
    EXPECT_EQ(store.number("count"), 42.0);
    EXPECT_FALSE(store.value("absent"));
    store.remove("text");
    EXPECT_FALSE(store.string("text"));
}

TEST(SettingsStore, FileRoundTripKeepsTypesAndIsOwnerOnly) {
    QTemporaryDir folder;
    const auto file = settingsFile(folder);
    {
        auto store = SettingsStore::atFile(file);
        fillEveryType(store);
    }
    auto reopened = SettingsStore::atFile(file);
    expectEveryType(reopened);

    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()),
                            std::filesystem::directory_iterator()),
              1);
}

std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The copies of damaged files kept beside the settings file, by name.
std::vector<std::filesystem::path> keptCopies(const std::filesystem::path& file) {
    std::vector<std::filesystem::path> copies;
    const std::string prefix = file.filename().string() + ".unreadable-";
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        if (entry.path().filename().string().starts_with(prefix)) {
            copies.push_back(entry.path());
        }
    }
    std::sort(copies.begin(), copies.end());
    return copies;
}

void writeSettings(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

TEST(SettingsStore, UnreadableFileIsKeptAsideNotOverwritten) {
    QTemporaryDir folder;
    const auto file = settingsFile(folder);
    writeSettings(file, "{ not json");

    auto store = SettingsStore::atFile(file);
    EXPECT_FALSE(store.value("anything"));
    store.setBoolean("flag", false);

    const auto copies = keptCopies(file);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(readText(copies[0]), "{ not json");
    EXPECT_EQ(SettingsStore::atFile(file).boolean("flag"), false);
}

// A second damaged file never replaces the copy of the first, also within the same second.
TEST(SettingsStore, EachDamagedFileKeepsACopyOfItsOwn) {
    QTemporaryDir folder;
    const auto file = settingsFile(folder);
    const std::vector<std::string> damaged{
        R"({"appKey": "first-key", "userValue": 1,)",
        R"({"appKey": "second-key", "userValue": 2,)",
        R"([1, 2, 3])",
    };
    for (const auto& text : damaged) {
        writeSettings(file, text);
        auto store = SettingsStore::atFile(file);
        EXPECT_FALSE(store.value("appKey"));
        store.setString("appKey", "fresh");
    }

    const auto copies = keptCopies(file);
    ASSERT_EQ(copies.size(), damaged.size());
    std::vector<std::string> kept;
    for (const auto& copy : copies) {
        kept.push_back(readText(copy));
    }
    std::sort(kept.begin(), kept.end());
    auto expected = damaged;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(SettingsStore::atFile(file).string("appKey"), "fresh");
}

// An object holding `depth - 1` nested lists: `depth` levels in all.
std::string nestedSettings(std::size_t depth) {
    const std::size_t lists = depth - 1;
    return R"({"text": "kept", "deep": )" + std::string(lists, '[') + std::string(lists, ']') + "}";
}

TEST(SettingsStore, AFileNestedTooDeepIsKeptAsideLikeAnyUnreadableOne) {
    struct Case {
        const char* name;
        std::size_t depth;
        bool readable;
    };
    const std::vector<Case> cases{
        {"at the limit", SettingsStore::kMaxDepth, true},
        {"one level over", SettingsStore::kMaxDepth + 1, false},
        {"100,000 deep", 100000, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        QTemporaryDir folder;
        const auto file = settingsFile(folder);
        const std::string text = nestedSettings(test.depth);
        writeSettings(file, text);

        auto store = SettingsStore::atFile(file);
        store.setBoolean("flag", true);

        if (test.readable) {
            EXPECT_EQ(store.string("text"), "kept");
            EXPECT_TRUE(keptCopies(file).empty());
            // The deep entry is of no kind the store reads: written back as it was.
            const auto written =
                orvane::json::parse(readText(file), SettingsStore::kMaxDepth).value();
            EXPECT_EQ(written["deep"].dump(),
                      std::string(test.depth - 1, '[') + std::string(test.depth - 1, ']'));
        } else {
            EXPECT_FALSE(store.string("text"));
            const auto copies = keptCopies(file);
            ASSERT_EQ(copies.size(), 1u);
            EXPECT_EQ(readText(copies[0]), text);
        }
        EXPECT_EQ(SettingsStore::atFile(file).boolean("flag"), true);
    }
}

// Entries of a kind the store does not read are kept as they are: no getter answers for them,
// and every save writes them back unchanged, until a typed value or a removal replaces them.
TEST(SettingsStore, EntriesOfUnknownKindsAreKeptAndWrittenBack) {
    QTemporaryDir folder;
    const auto file = settingsFile(folder);
    std::filesystem::create_directories(file.parent_path());
    const auto unknown = orvane::json::OrderedJson::parse(R"({
        "list": [1, "two", {"z": 1, "a": 2}],
        "nothing": null,
        "object": {"z": [true], "a": {"data": "AAE="}},
        "wrapper with more": {"data": "AAE=", "more": 1},
        "wrapper of no text": {"data": 7},
        "beyond 64 bits": 18446744073709551615,
        "replaced": [1],
        "removed": {"x": 1}
    })");
    auto document = unknown;
    document["text"] = "kept too";
    std::ofstream(file) << document.dump(2);

    auto store = SettingsStore::atFile(file);
    for (const auto& [key, value] : unknown.items()) {
        EXPECT_FALSE(store.value(key)) << key;
    }
    EXPECT_FALSE(store.integer("beyond 64 bits"));
    EXPECT_EQ(store.string("text"), "kept too");
    store.setString("replaced", "now a text");
    store.remove("removed");
    store.setBoolean("added", true);

    const auto written = orvane::json::OrderedJson::parse(readText(file));
    auto expected = unknown;
    expected.erase("replaced");
    expected.erase("removed");
    for (const auto& [key, value] : expected.items()) {
        ASSERT_TRUE(written.contains(key)) << key;
        EXPECT_EQ(written[key].dump(), value.dump()) << key;
    }
    EXPECT_EQ(written["replaced"], "now a text");
    EXPECT_FALSE(written.contains("removed"));
    EXPECT_EQ(written["added"], true);
    EXPECT_EQ(written["text"], "kept too");

    // And again after a reload.
    auto reopened = SettingsStore::atFile(file);
    reopened.setInteger("count", 1);
    const auto rewritten = orvane::json::OrderedJson::parse(readText(file));
    for (const auto& [key, value] : expected.items()) {
        EXPECT_EQ(rewritten[key].dump(), value.dump()) << key;
    }
}

// The settings are read before the log is set up; the line about a file kept aside reaches the
// log all the same.
TEST(SettingsStore, AnUnreadableFileKeptAsideIsLogged) {
    namespace platform = orvane::platform;
    QTemporaryDir folder;
    const auto file = settingsFile(folder);
    writeSettings(file, "{ not json");
    platform::shutdownLogging();
    std::filesystem::remove(platform::logFilePath());

    auto store = SettingsStore::atFile(file);
    platform::addFileLogTarget();
    platform::shutdownLogging();

    const auto copies = keptCopies(file);
    ASSERT_EQ(copies.size(), 1u);
    const auto log = readText(platform::logFilePath());
    EXPECT_NE(log.find(" - fail to read settings: " + file.string() + " (kept as " +
                       copies[0].string() + ")\n"),
              std::string::npos)
        << log;
}

// A settings object of exactly `size` bytes holding the text "kept".
std::string settingsOfSize(std::size_t size) {
    const std::string head = R"({"text": "kept", "pad": ")";
    const std::string tail = "\"}";
    return head + std::string(size - head.size() - tail.size(), 'a') + tail;
}

namespace fs = std::filesystem;

// What lies at a path itself, a link not followed: its kind and its size.
std::pair<fs::file_type, std::uintmax_t> kindOf(const fs::path& path) {
    const auto status = fs::symlink_status(path);
    return {status.type(), status.type() == fs::file_type::regular ? fs::file_size(path) : 0};
}

// Whatever lies at the name that is no regular settings file of a settings file's size is never
// read and never waited for: it is set aside by name alone, as it is, with one log line, and the
// store starts with its defaults and saves to a new regular file. The writer then replaces, never
// writes through, whatever is at the name.
TEST(SettingsStore, WhatIsNoSettingsFileIsSetAsideUnreadAndTheDefaultsServe) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& file, const fs::path& elsewhere)> arrange;
        bool needsRoot = false;
    };
    const std::vector<Case> cases{
        {"a FIFO, which no one writes",
         [](const fs::path& file, const fs::path&) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"a 1 GiB sparse file",
         [](const fs::path& file, const fs::path&) {
             writeSettings(file, R"({"text": "kept"})");
             fs::resize_file(file, std::uintmax_t{1} << 30);
         }},
        {"a settings file one byte over the limit",
         [](const fs::path& file, const fs::path&) {
             writeSettings(file, settingsOfSize(SettingsStore::kMaxFileBytes + 1));
         }},
        {"a link to a settings file elsewhere",
         [](const fs::path& file, const fs::path& elsewhere) {
             writeSettings(elsewhere / "settings.json", R"({"text": "kept"})");
             fs::create_symlink(elsewhere / "settings.json", file);
         }},
        {"a link to a FIFO elsewhere",
         [](const fs::path& file, const fs::path& elsewhere) {
             ASSERT_EQ(::mkfifo((elsewhere / "fifo").c_str(), 0600), 0);
             fs::create_symlink(elsewhere / "fifo", file);
         }},
        {"a device without end",
         [](const fs::path& file, const fs::path&) {
             ASSERT_EQ(::mknod(file.c_str(), S_IFCHR | 0600, ::makedev(1, 5)), 0);
         },
         true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        if (test.needsRoot && ::geteuid() != 0) {
            continue;
        }
        QTemporaryDir folder;
        QTemporaryDir other;
        const auto file = settingsFile(folder);
        const fs::path elsewhere = other.path().toStdString();
        fs::create_directories(file.parent_path());
        test.arrange(file, elsewhere);
        const auto before = kindOf(file);
        const auto target = fs::is_symlink(file) ? fs::read_symlink(file) : fs::path();
        const auto elsewhereBefore =
            fs::exists(elsewhere / "settings.json") ? readText(elsewhere / "settings.json") : "";

        orvane::test::LogCapture log;
        auto store = SettingsStore::atFile(file);
        EXPECT_FALSE(store.string("text"));
        const auto copies = keptCopies(file);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(kindOf(copies[0]), before);
        if (!target.empty()) {
            EXPECT_EQ(fs::read_symlink(copies[0]), target);
        }
        EXPECT_EQ(log.messages(),
                  std::vector<std::string>{"fail to read settings: " + file.string() +
                                           " (kept as " + copies[0].string() + ")"});

        store.setBoolean("flag", true);
        EXPECT_EQ(fs::symlink_status(file).type(), fs::file_type::regular);
        EXPECT_EQ(SettingsStore::atFile(file).boolean("flag"), true);
        EXPECT_EQ(keptCopies(file).size(), 1u);
        EXPECT_EQ(kindOf(copies[0]), before);

        // Put back at the name while the store runs: replaced by the next save, not written
        // through, and what a link leads to stays as it was.
        fs::remove(file);
        fs::rename(copies[0], file);
        store.setBoolean("flag", false);
        EXPECT_EQ(fs::symlink_status(file).type(), fs::file_type::regular);
        EXPECT_EQ(SettingsStore::atFile(file).boolean("flag"), false);
        if (!elsewhereBefore.empty()) {
            EXPECT_EQ(readText(elsewhere / "settings.json"), elsewhereBefore);
        }
    }
}

// The limit on the file, from both sides: a file of the limit is read and one over is not; a
// value that would make the file larger than the limit stays in memory, left out of the file,
// which still takes every other change.
TEST(SettingsStore, AFileOfTheLimitIsReadAndNoneOverItIsWritten) {
    QTemporaryDir folder;
    const auto file = settingsFile(folder);
    writeSettings(file, settingsOfSize(SettingsStore::kMaxFileBytes));
    auto store = SettingsStore::atFile(file);
    EXPECT_EQ(store.string("text"), "kept");
    EXPECT_TRUE(keptCopies(file).empty());

    // What the file holds with an empty "long" value: each byte of the value adds one. Indented
    // while that fits, compact beyond.
    store.remove("pad");
    store.setString("long", "");
    const std::size_t indentedFrame = fs::file_size(file);
    const std::string indentedAtLimit(SettingsStore::kMaxFileBytes - indentedFrame, 'b');
    store.setString("long", indentedAtLimit);
    EXPECT_EQ(fs::file_size(file), SettingsStore::kMaxFileBytes);
    EXPECT_NE(readText(file).find("\n  \"long\": "), std::string::npos);
    EXPECT_EQ(SettingsStore::atFile(file).string("long"), indentedAtLimit);
    // And compact, with its line end.
    const std::size_t compactFrame = std::string_view(R"({"long":"","text":"kept"})").size() + 1;
    const std::string atLimit(SettingsStore::kMaxFileBytes - compactFrame, 'b');
    store.setString("long", atLimit);
    EXPECT_EQ(fs::file_size(file), SettingsStore::kMaxFileBytes);
    EXPECT_EQ(SettingsStore::atFile(file).string("long"), atLimit);

    orvane::test::ScriptedDialogs dialogs;
    const orvane::platform::ScopedServices scope({.dialogs = &dialogs});
    orvane::test::LogCapture log;
    store.setString("long", atLimit + "c");
    store.setString("text", "changed");
    EXPECT_EQ(store.string("long"), atLimit + "c");
    EXPECT_EQ(dialogs.shownAlerts().size(), 1u);
    auto reopened = SettingsStore::atFile(file);
    EXPECT_FALSE(reopened.value("long"));
    EXPECT_EQ(reopened.string("text"), "changed");
    // The entry "long":"…" in the compact form: its key, the colon and the quoted value.
    const std::size_t entry = std::string(R"("long":"")").size() + atLimit.size() + 1;
    EXPECT_EQ(log.messages(),
              std::vector<std::string>{"fail to write settings: " + file.string() +
                                       " (the value of long takes " + std::to_string(entry) +
                                       " bytes and does not fit; it is kept for this run only)"});
}

// A settings file of exactly `size` bytes, compact or indented: the theme, a long list of the
// kind the store keeps without reading it, and padding.
std::string settingsWithALongList(std::size_t size, bool indented) {
    orvane::json::OrderedJson document{{"applicationThemeKind", "light"}, {"pad", ""}};
    const auto text = [&] { return indented ? document.dump(2) : document.dump(); };
    const std::string word = "abcdefghijklmnopqrstuvwxyz";
    const std::size_t item = word.size() + (indented ? std::string_view("\n    \"\",").size()
                                                     : std::string_view("\"\",").size());
    document["list"] = std::vector<std::string>((size - 1000) / item, word);
    document["pad"] = std::string(size - text().size(), 'p');
    const auto result = text();
    EXPECT_EQ(result.size(), size);
    return result;
}

// Whatever file of the limit the store read takes later changes, which come back after a
// restart: a compact one whose list would be far over the limit indented, an indented one that
// a change makes larger, and a compact one that a change makes larger, where the largest value
// gives way and everything else is written.
TEST(SettingsStore, AFileOfTheLimitThatWasReadTakesLaterChanges) {
    struct Case {
        const char* name;
        bool indented;
        std::string sessionId;  // a change that adds as many bytes and more
        bool listKept;
    };
    const std::vector<Case> cases{
        {"compact, the theme changed", false, "", true},
        {"indented, a session id added", true, "0b6c7c0e-6f55-4d2b-9d64-2f1c7e3a9b10", true},
        {"compact, a session id added", false, "0b6c7c0e-6f55-4d2b-9d64-2f1c7e3a9b10", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const auto file = settingsFile(folder);
        writeSettings(file, settingsWithALongList(SettingsStore::kMaxFileBytes, c.indented));
        const auto list = orvane::json::OrderedJson::parse(readText(file))["list"];
        orvane::test::ScriptedDialogs dialogs;
        const orvane::platform::ScopedServices scope({.dialogs = &dialogs});
        {
            auto store = SettingsStore::atFile(file);
            ASSERT_EQ(store.string("applicationThemeKind"), "light");
            store.setString("applicationThemeKind", "dark");
            if (!c.sessionId.empty()) {
                store.setString("sessionId", c.sessionId);
            }
        }
        EXPECT_LE(fs::file_size(file), SettingsStore::kMaxFileBytes);
        auto restarted = SettingsStore::atFile(file);
        EXPECT_TRUE(keptCopies(file).empty());
        EXPECT_EQ(restarted.string("applicationThemeKind"), "dark");
        if (!c.sessionId.empty()) {
            EXPECT_EQ(restarted.string("sessionId"), c.sessionId);
        }
        const auto written = orvane::json::OrderedJson::parse(readText(file));
        EXPECT_EQ(written.contains("list"), c.listKept);
        if (c.listKept) {
            EXPECT_TRUE(written["list"] == list);
            EXPECT_TRUE(dialogs.shownAlerts().empty());
        } else {
            EXPECT_EQ(dialogs.shownAlerts().size(), 1u);
        }
    }
}

// A value far over the limit (a session id of 5 MiB) never keeps the others from the file: it is
// left out, logged once, and serves from memory for the run, while every other change reaches
// the file; the user hears of it once. Replaced by a value that fits, it is written again.
TEST(SettingsStore, AValueThatDoesNotFitNeverKeepsTheOthersFromTheFile) {
    QTemporaryDir folder;
    const auto file = settingsFile(folder);
    orvane::test::ScriptedDialogs dialogs;
    const orvane::platform::ScopedServices scope({.dialogs = &dialogs});
    orvane::test::LogCapture log;
    auto store = SettingsStore::atFile(file);
    const std::string huge(std::size_t{5} << 20, 's');
    store.setString("sessionId", huge);
    store.setString("applicationKind", "keynote");
    store.setString("applicationThemeKind", "dark");
    store.remove("absent");
    store.setBoolean("flag", true);
    EXPECT_EQ(store.string("sessionId"), huge);

    auto restarted = SettingsStore::atFile(file);
    EXPECT_FALSE(restarted.value("sessionId"));
    EXPECT_EQ(restarted.string("applicationKind"), "keynote");
    EXPECT_EQ(restarted.string("applicationThemeKind"), "dark");
    EXPECT_EQ(restarted.boolean("flag"), true);
    const std::size_t entry = std::string(R"("sessionId":"")").size() + huge.size();
    EXPECT_EQ(log.messages(),
              std::vector<std::string>{"fail to write settings: " + file.string() +
                                       " (the value of sessionId takes " + std::to_string(entry) +
                                       " bytes and does not fit; it is kept for this run only)"});
    EXPECT_EQ(dialogs.shownAlerts(),
              (std::vector<orvane::test::ScriptedDialogs::ShownAlert>{
                  {"Your settings could not be saved",
                   "Changes to the settings last only until Orvane quits. The log file tells "
                   "why:\n" +
                       orvane::platform::logFilePath().string()}}));

    store.setString("sessionId", "s-1");
    EXPECT_EQ(SettingsStore::atFile(file).string("sessionId"), "s-1");
    EXPECT_EQ(dialogs.shownAlerts().size(), 1u);
}

// The system's messages in the words of the C locale for as long as it lives.
class CMessages {
public:
    CMessages() : m_previous(std::setlocale(LC_MESSAGES, nullptr)) {
        std::setlocale(LC_MESSAGES, "C");
    }
    ~CMessages() { std::setlocale(LC_MESSAGES, m_previous.c_str()); }
    CMessages(const CMessages&) = delete;
    CMessages& operator=(const CMessages&) = delete;

private:
    std::string m_previous;
};

// A change the system refuses to write is logged with the system's reason, which the alert sends
// the user to: a file where the folder should be (no temporary file can be made in it), and a
// folder put at the file's name after the store read it (the temporary file cannot replace it,
// and is removed). Each failed change is logged; the user hears of it once.
TEST(SettingsStore, AWriteTheSystemRefusesIsLoggedWithTheSystemsReason) {
    struct Case {
        const char* name;
        // Makes the obstacle in the temporary folder, before and after the store is made; answers
        // the settings file.
        std::function<fs::path(const fs::path&)> before;
        std::function<void(const fs::path&)> after;
        std::string reason;
    };
    const std::vector<Case> cases{
        {"a file at the folder's name",
         [](const fs::path& root) {
             std::ofstream(root / "orvane") << "not a folder";
             return root / "orvane" / "settings.json";
         },
         [](const fs::path&) {}, "Not a directory"},
        {"a folder at the file's name",
         [](const fs::path& root) { return root / "orvane" / "settings.json"; },
         [](const fs::path& file) { fs::create_directories(file / "inside"); }, "Is a directory"},
    };
    const CMessages messages;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const fs::path file = c.before(folder.path().toStdString());
        orvane::test::ScriptedDialogs dialogs;
        const orvane::platform::ScopedServices scope({.dialogs = &dialogs});
        auto store = SettingsStore::atFile(file);
        c.after(file);
        orvane::test::LogCapture log;
        store.setString("applicationThemeKind", "dark");
        store.setString("applicationKind", "keynote");
        const std::string line = "fail to write settings: " + file.string() + " (" + c.reason + ")";
        EXPECT_EQ(log.messages(), (std::vector<std::string>{line, line}));
        EXPECT_EQ(dialogs.shownAlerts().size(), 1u);
        EXPECT_EQ(store.string("applicationThemeKind"), "dark");
        std::vector<fs::path> left;
        for (const auto& entry : fs::directory_iterator(folder.path().toStdString())) {
            left.push_back(entry.path().filename());
        }
        EXPECT_EQ(left, std::vector<fs::path>{"orvane"});
        if (fs::is_directory(file.parent_path())) {
            left.clear();
            for (const auto& entry : fs::directory_iterator(file.parent_path())) {
                left.push_back(entry.path().filename());
            }
            EXPECT_EQ(left, std::vector<fs::path>{"settings.json"});
        }
    }
}

// A folder that cannot hold the settings: what is in it is neither read nor replaced, the log
// says so once, the values serve for the run, and the user hears of it once.
TEST(SettingsStore, AStoreForThisRunOnly_ReadsAndWritesNothingAndSaysSoOnce) {
    QTemporaryDir folder;
    const auto file = settingsFile(folder);
    writeSettings(file, R"({"applicationThemeKind": "dark"})");
    orvane::test::ScriptedDialogs dialogs;
    const orvane::platform::ScopedServices scope({.dialogs = &dialogs});
    orvane::test::LogCapture log;
    auto store = SettingsStore::forThisRunOnly(file.parent_path().string() +
                                               ": others may add, rename or remove what it holds");
    EXPECT_FALSE(store.value("applicationThemeKind"));
    store.setString("applicationThemeKind", "light");
    store.setString("sessionId", "s-1");
    store.remove("sessionId");
    EXPECT_EQ(store.string("applicationThemeKind"), "light");
    EXPECT_FALSE(store.file());
    EXPECT_EQ(readText(file), R"({"applicationThemeKind": "dark"})");
    EXPECT_EQ(
        log.messages(),
        std::vector<std::string>{"fail to use the settings folder: " + file.parent_path().string() +
                                 ": others may add, rename or remove what it holds (settings "
                                 "are kept for this run only)"});
    EXPECT_EQ(dialogs.shownAlerts(),
              (std::vector<orvane::test::ScriptedDialogs::ShownAlert>{
                  {"Your settings could not be saved",
                   "Changes to the settings last only until Orvane quits. The log file tells "
                   "why:\n" +
                       orvane::platform::logFilePath().string()}}));
}

// What the program keeps there of its own (the first-run defaults, the installation's and the
// session's ids, written as the program starts) is not the user's change: a store that cannot
// write tells the user at the user's first change, not before, and names the log file.
TEST(SettingsStore, TheUserHearsOfTheFirstChangeOfTheUsersOwn) {
    using By = SettingsStore::ChangedBy;
    struct Case {
        const char* name;
        std::function<SettingsStore(const std::filesystem::path&)> make;
    };
    const std::vector<Case> cases{
        {"for this run only",
         [](const std::filesystem::path& file) {
             return SettingsStore::forThisRunOnly(file.parent_path().string() + ": not usable");
         }},
        {"a file that cannot be written",
         [](const std::filesystem::path& file) {
             auto store = SettingsStore::atFile(file);
             std::filesystem::create_directories(file / "inside");
             return store;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        orvane::test::ScriptedDialogs dialogs;
        const orvane::platform::ScopedServices scope({.dialogs = &dialogs});
        orvane::test::LogCapture log;
        auto store = c.make(settingsFile(folder));
        store.setString("Orvane.NoUserDefault.applicationKind", "false", By::program);
        store.setString("applicationKind", "powerPoint", By::program);
        store.setString("clientId", "c-1", By::program);
        store.remove("clientId", By::program);
        EXPECT_TRUE(dialogs.shownAlerts().empty());
        store.setString("applicationThemeKind", "dark");
        store.setString("sessionId", "s-1", By::program);
        store.setString("applicationKind", "keynote");
        // Each line names the function that failed.
        for (const auto& line : log.lines()) {
            EXPECT_TRUE(line.starts_with("ERROR SettingsStore.forThisRunOnly:") ||
                        line.starts_with("ERROR SettingsStore.saveLocked:"))
                << line;
        }
        ASSERT_EQ(dialogs.shownAlerts().size(), 1u);
        EXPECT_NE(
            dialogs.shownAlerts().front().message.find(orvane::platform::logFilePath().string()),
            std::string::npos);
        EXPECT_EQ(store.string("applicationThemeKind"), "dark");
        EXPECT_EQ(store.string("applicationKind"), "keynote");
    }
}

// A run killed while it wrote the settings leaves its new file half written beside them: the next
// start removes it. Only a file as the store makes it goes (its kind of name, a regular file of
// the user's, owner-only, with no other name); a link is neither followed nor removed, and
// nothing else in the folder is touched.
TEST(SettingsStore, PartialWritesOfEarlierRuns_GoAndNothingElse) {
    namespace fs = std::filesystem;
    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    const auto file = settingsFile(folder);
    writeSettings(file, R"({"applicationThemeKind": "dark"})");
    const fs::path victim = fs::path(elsewhere.path().toStdString()) / "victim.json";
    std::ofstream(victim) << "theirs";
    ::chmod(victim.c_str(), 0600);
    const auto make = [&](const std::string& name, mode_t mode) {
        const auto path = file.parent_path() / name;
        std::ofstream(path) << "{\"half";
        ::chmod(path.c_str(), mode);
        return path;
    };
    const std::vector<fs::path> gone{make("settings.json.partial-AbC123", 0600),
                                     make("settings.json.partial-zz9ZZ0", 0600)};
    std::vector<fs::path> kept{
        file,
        make("settings.json.partial-AbC12", 0600),
        make("settings.json.partial-AbC1234", 0600),
        make("settings.json.partial-Ab-123", 0600),
        make("settings.json.backup", 0600),
        make("settings.json.Xy12Ab", 0600),
        make("settings.json.partial-Mode44", 0644),
        make("other.json.partial-AbC123", 0600),
    };
    const auto twoNames = make("settings.json.partial-TwoNam", 0600);
    fs::create_hard_link(twoNames, folder.path().toStdString() + "/second-name");
    kept.push_back(twoNames);
    const auto link = file.parent_path() / "settings.json.partial-Link12";
    fs::create_symlink(victim, link);
    kept.push_back(link);
    const auto inner = file.parent_path() / "settings.json.partial-Fold12";
    fs::create_directories(inner);
    std::ofstream(inner / "inside") << "kept";
    kept.push_back(inner);
    if (::geteuid() == 0) {
        const auto theirs = make("settings.json.partial-Theirs", 0600);
        ASSERT_EQ(::lchown(theirs.c_str(), 65534, 65534), 0);
        kept.push_back(theirs);
    }

    SettingsStore::removePartialWrites(file);
    for (const auto& path : gone) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path;
    }
    for (const auto& path : kept) {
        EXPECT_TRUE(fs::exists(fs::symlink_status(path))) << path;
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readText(victim), "theirs");
    EXPECT_EQ(readText(inner / "inside"), "kept");
    EXPECT_EQ(SettingsStore::atFile(file).string("applicationThemeKind"), "dark");
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The runtime's shadow and its quarantine of freed blocks are resident too.
constexpr std::uint64_t kSaveMemoryBound = std::uint64_t{256} << 20;
#else
constexpr std::uint64_t kSaveMemoryBound = 8 * std::uint64_t{SettingsStore::kMaxFileBytes};
#endif

// How much more resident memory the process held at its highest while `work` ran.
std::uint64_t peakGrowthOf(const std::function<void()>& work) {
    EXPECT_TRUE(orvane::test::resetPeakResidentMemory());
    const auto before = orvane::test::peakResidentMemory();
    work();
    return orvane::test::peakResidentMemory() - before;
}

// A compact settings file: the theme, then `lists` entries "list-0000"… each holding a list
// nested `depth` deep.
std::string deepListsSettings(std::size_t lists, std::size_t depth) {
    std::string text = R"({"applicationThemeKind":"light")";
    const std::string list = std::string(depth, '[') + std::string(depth, ']');
    for (std::size_t i = 0; i < lists; ++i) {
        char key[32];
        std::snprintf(key, sizeof(key), R"(,"list-%04zu":)", i);
        text += key + list;
    }
    return text + "}";
}

// What a change writes: the indented text while it fits in the limit, its line end included, and
// the compact one beyond, also beside a deep list and its deep indentation. An ordinary file is
// written as it always was. The heaviest file within both limits, 8,039 lists nested 254 deep
// (255 levels with the file's own object, 4.19 MB), whose indented text would be about 1 GB, is
// written back compact as it came, without that text ever being made. Each file written is read
// again.
TEST(SettingsStore, AChangeWritesTheIndentedTextWhileItFitsAndTheCompactOneBeyond) {
    using orvane::json::OrderedJson;
    struct Case {
        const char* name;
        std::string before;  // the file as the change finds it
        std::function<void(SettingsStore&)> change;
        std::string after;  // the file as the change leaves it
    };
    const std::string ordinaryBefore =
        R"({"applicationKind":"keynote","kept":{"z":[1,2],"a":null},)"
        R"("Orvane.NoUserDefault.applicationKind":"false","applicationThemeKind":"light"})";
    const std::string ordinaryAfter = R"({
  "Orvane.NoUserDefault.applicationKind": "false",
  "applicationKind": "keynote",
  "applicationThemeKind": "dark",
  "blob": {
    "data": "AAH/"
  },
  "count": 42,
  "exportImages": "{\"scale\":2,\"folder\":\"/tmp/é\"}",
  "kept": {
    "z": [
      1,
      2
    ],
    "a": null
  },
  "ratio": 0.5
}
)";
    // The theme, a list nested 200 deep and a padding text that makes the indented text `size`
    // bytes, its line end included.
    const auto deepList = [](std::size_t size) {
        OrderedJson document{
            {"applicationThemeKind", "light"}, {"deep", OrderedJson::array()}, {"pad", ""}};
        OrderedJson* inner = &document["deep"];
        for (int level = 1; level < 200; ++level) {
            *inner = OrderedJson::array({OrderedJson::array()});
            inner = &(*inner)[0];
        }
        document["pad"] = std::string(size - (document.dump(2).size() + 1), 'p');
        EXPECT_EQ(document.dump(2).size() + 1, size);
        return document;
    };
    const auto atLimit = deepList(SettingsStore::kMaxFileBytes);
    const auto overLimit = deepList(SettingsStore::kMaxFileBytes + 1);
    const auto padOf = [](const OrderedJson& document) {
        return document["pad"].get<std::string>();
    };
    const std::size_t depth = 254;
    const std::string heaviest = deepListsSettings(8039, depth);
    EXPECT_GT(heaviest.size(), std::size_t{4100000});
    EXPECT_LE(heaviest.size(), SettingsStore::kMaxFileBytes);
    EXPECT_LE(depth + 1, SettingsStore::kMaxDepth);
    const std::string light = R"({"applicationThemeKind":"light")";
    const std::string heaviestAfter =
        R"({"applicationThemeKind":"dark")" + heaviest.substr(light.size()) + "\n";
    const std::vector<Case> cases{
        {"ordinary settings", ordinaryBefore,
         [](SettingsStore& store) {
             store.setString("applicationThemeKind", "dark");
             store.setData("blob", QByteArray("\x00\x01\xff", 3));
             store.setInteger("count", 42);
             store.setNumber("ratio", 0.5);
             store.setString("exportImages", "{\"scale\":2,\"folder\":\"/tmp/\xc3\xa9\"}");
         },
         ordinaryAfter},
        {"a deep list, indented at the limit", atLimit.dump(),
         [&](SettingsStore& store) { store.setString("pad", padOf(atLimit)); },
         atLimit.dump(2) + "\n"},
        {"a deep list, indented one byte over the limit", overLimit.dump(),
         [&](SettingsStore& store) { store.setString("pad", padOf(overLimit)); },
         overLimit.dump() + "\n"},
        {"8,039 lists nested 254 deep", heaviest,
         [](SettingsStore& store) { store.setString("applicationThemeKind", "dark"); },
         heaviestAfter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const auto file = settingsFile(folder);
        writeSettings(file, c.before);
        auto store = SettingsStore::atFile(file);
        ASSERT_EQ(store.string("applicationThemeKind"), "light");
        const auto grown = peakGrowthOf([&] { c.change(store); });
        EXPECT_LT(grown, kSaveMemoryBound);
        const auto written = readText(file);
        EXPECT_LE(written.size(), SettingsStore::kMaxFileBytes);
        EXPECT_TRUE(written == c.after) << written.substr(0, 2000);
        const auto restarted = SettingsStore::atFile(file);
        EXPECT_TRUE(keptCopies(file).empty());
        EXPECT_EQ(restarted.string("applicationThemeKind"), store.string("applicationThemeKind"));
    }
}

// The folders on the way to the settings may be moved or swapped for a link while the program
// runs: what is read, set aside and written is the file in the folder that was judged, not
// whatever the way leads to by then.
TEST(SettingsStore, AFolderOnTheWaySwappedAfterItWasJudged_TheJudgedOneIsStillWritten) {
    namespace fs = std::filesystem;
    QTemporaryDir root;
    const fs::path config = fs::canonical(root.path().toStdString()) / "config";
    const fs::path appdir = config.parent_path() / "appdir";
    fs::create_directories(config / "orvane");
    fs::create_directories(appdir);
    ::chmod(config.c_str(), 0700);
    ::chmod(appdir.c_str(), 0700);
    writeSettings(config / "orvane" / "settings.json", "{ damaged");
    writeSettings(appdir / "settings.json", R"({"anotherProgram": true})");

    const auto place = orvane::platform::findSettingsPlace(config);
    ASSERT_FALSE(place.refusal) << place.refusal->text();
    ASSERT_EQ(place.file, config / "orvane" / "settings.json");
    // The way is swapped before the file is read.
    fs::rename(config / "orvane", config / "judged");
    fs::create_directory_symlink(appdir, config / "orvane");
    orvane::test::LogCapture log;
    auto store = SettingsStore::atFileIn(place.folder, place.name, place.file);
    store.setString("applicationThemeKind", "dark");

    EXPECT_EQ(readText(appdir / "settings.json"), R"({"anotherProgram": true})");
    EXPECT_EQ(std::distance(fs::directory_iterator(appdir), fs::directory_iterator()), 1);
    EXPECT_EQ(keptCopies(config / "judged" / "settings.json").size(), 1u);
    EXPECT_EQ(orvane::json::OrderedJson::parse(readText(config / "judged" / "settings.json")),
              orvane::json::OrderedJson::parse(R"({"applicationThemeKind": "dark"})"));
}

}  // namespace
