#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>

#include "bridge/BridgeTestSupport.h"
#include "platform/StandardPaths.h"
#include "support/LogCapture.h"
#include "support/ScopedEnvironment.h"
#include "support/TestPlatform.h"
#include "webbridge/BridgePage.h"
#include "webbridge/BrowserViewModel.h"
#include "webbridge/Native.h"
#include "webbridge/PageProfile.h"
#include "webbridge/PageServer.h"
#include "webbridge/WebViewModel.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

constexpr int kWaitMs = 30000;

// A page that keeps a value in every store a page has, and reads them back. Its functions set
// `result` once done: IndexedDB answers later.
const char* const kKeepingPage = R"(<!doctype html><html><head><title>keep</title><script>
function withDatabase(use) {
  const open = indexedDB.open('keep', 1);
  open.onupgradeneeded = () => open.result.createObjectStore('values');
  open.onerror = () => { window.result = 'indexed=error'; };
  open.onsuccess = () => use(open.result);
}
function write() {
  document.cookie = 'kept=yes; max-age=86400; path=/';
  document.cookie = 'session=yes; path=/';
  localStorage.setItem('kept', 'yes');
  sessionStorage.setItem('kept', 'yes');
  withDatabase(database => {
    const transaction = database.transaction('values', 'readwrite');
    transaction.objectStore('values').put('yes', 'kept');
    transaction.oncomplete = () => { database.close(); window.result = 'written'; };
  });
}
function read() {
  const found = ['cookies=' + document.cookie, 'local=' + localStorage.getItem('kept'),
                 'session=' + sessionStorage.getItem('kept')];
  withDatabase(database => {
    const get = database.transaction('values').objectStore('values').get('kept');
    get.onsuccess = () => {
      database.close();
      found.push('indexed=' + get.result);
      window.result = found.join(' ');
    };
  });
}
</script></head><body>keep</body></html>)";

QVariant evaluate(QWebEnginePage& page, const QString& script) {
    QVariant result;
    bool done = false;
    page.runJavaScript(script, QWebEngineScript::MainWorld, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    EXPECT_TRUE(test::waitInLoop([&] { return done; }, kWaitMs)) << script.toStdString();
    return result;
}

// Waits for the end of this navigation, not of one that was under way before.
bool loadAndWait(QWebEnginePage& page, const QUrl& url) {
    std::optional<bool> loaded;
    const auto connection = QObject::connect(
        &page, &QWebEnginePage::loadingChanged, &page, [&](const QWebEngineLoadingInfo& info) {
            if (!loaded && info.status() != QWebEngineLoadingInfo::LoadStartedStatus &&
                info.url().matches(url, QUrl::StripTrailingSlash)) {
                loaded = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
            }
        });
    page.load(url);
    test::waitInLoop([&] { return loaded.has_value(); }, kWaitMs);
    QObject::disconnect(connection);
    return loaded.value_or(false);
}

// Calls the keeping page's write() or read() and answers what it set as its result.
std::string keep(QWebEnginePage& page, const char* step) {
    evaluate(page, QString::fromLatin1(step) + "(); 1");
    QString result;
    EXPECT_TRUE(test::waitInLoop(
        [&] {
            result = evaluate(page, "window.result === undefined ? '' : window.result").toString();
            return !result.isEmpty();
        },
        kWaitMs))
        << step;
    return result.toStdString();
}

unsigned modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Where the engine keeps a profile's storage under a data folder, for this program.
fs::path storageUnder(const fs::path& data) {
    return data / QCoreApplication::applicationName().toStdString() / "QtWebEngine" /
           PageProfile::kName;
}

TEST(PageProfile, EveryPageRunsInTheOneProfileKeptInPrivateFolders) {
    test::TestPlatform platform;
    Native native;
    BrowserViewModel library{native, "libraries"};
    BrowserViewModel& window = native.ensureWebBrowser("user");
    WebViewModel web(native);
    auto& windowPage = static_cast<BridgePage&>(window.page());
    windowPage.openDeveloperTools();

    QWebEngineProfile* profile = PageProfile::shared();
    EXPECT_EQ(static_cast<BridgePage&>(library.page()).enginePage()->profile(), profile);
    EXPECT_EQ(windowPage.enginePage()->profile(), profile);
    EXPECT_EQ(web.page().enginePage()->profile(), profile);
    ASSERT_NE(windowPage.enginePage()->devToolsPage(), nullptr);
    EXPECT_EQ(windowPage.enginePage()->devToolsPage()->profile(), profile);

    EXPECT_FALSE(profile->isOffTheRecord());
    EXPECT_EQ(profile->persistentCookiesPolicy(), QWebEngineProfile::AllowPersistentCookies);
    EXPECT_EQ(profile->httpCacheType(), QWebEngineProfile::DiskHttpCache);
    const fs::path storage = storageUnder(platform::dataDirectory());
    const fs::path cache = platform::cachesDirectory() / "orvane" / PageProfile::kName;
    EXPECT_EQ(profile->persistentStoragePath().toStdString(), storage.string());
    EXPECT_EQ(profile->cachePath().toStdString(), cache.string());
    EXPECT_EQ(modeOf(storage), 0700U);
    EXPECT_EQ(modeOf(cache), 0700U);
    // The folders on the way are made private too, and none of them is a link.
    for (const fs::path& folder : {storage.parent_path(), storage.parent_path().parent_path()}) {
        EXPECT_EQ(modeOf(folder), 0700U) << folder;
    }
}

constexpr const char* kStepVariable = "ORVANE_TEST_PAGE_STORAGE_STEP";
constexpr const char* kPageVariable = "ORVANE_TEST_PAGE_STORAGE_URL";
constexpr const char* kResultPrefix = "page storage: ";

// One run of the program as the parent test starts it: a browser window's page does the step on
// the parent's page, and the program ends as the application does, deleting its pages and then
// the Qt application object.
void runStorageStep(const char* step) {
    test::TestPlatform platform;
    Native native;
    BrowserViewModel& window = native.ensureWebBrowser("user");
    QWebEnginePage& page = *static_cast<BridgePage&>(window.page()).enginePage();
    ASSERT_TRUE(loadAndWait(page, QUrl(QString::fromLocal8Bit(std::getenv(kPageVariable)))));
    std::cout << kResultPrefix << keep(page, step) << std::endl;
}

// Two runs of this program share one home: what a page keeps in the first is there in the second.
// Cookies with an expiry, local storage and IndexedDB stay; a cookie without an expiry and
// session storage end with the run.
TEST(PageProfile, WhatPagesKeepInOneRunIsReadInTheNext) {
    if (const char* step = std::getenv(kStepVariable)) {
        runStorageStep(step);
        return;
    }
    QTemporaryDir home;
    test::PageServer server;
    server.page("/keep", kKeepingPage);
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter =
        QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name());
    const auto run = [&](const char* step) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ORVANE_TEST_HOME", home.path());
        environment.insert(kStepVariable, step);
        environment.insert(kPageVariable, server.url("/keep").toString());
        program.setProcessEnvironment(environment);
        program.start(QCoreApplication::applicationFilePath(), {filter});
        EXPECT_TRUE(program.waitForFinished(300000)) << step;
        const QString output = QString::fromUtf8(program.readAllStandardOutput());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << step;
        EXPECT_EQ(program.exitCode(), 0) << step << "\n" << output.toStdString();
        for (const QString& line : output.split('\n')) {
            if (line.startsWith(kResultPrefix)) {
                return line.mid(int(std::string(kResultPrefix).size())).toStdString();
            }
        }
        return std::string("no result");
    };

    ASSERT_EQ(run("write"), "written");
    EXPECT_EQ(run("read"), "cookies=kept=yes local=yes session=null indexed=yes");

    const fs::path root = home.path().toStdString();
    EXPECT_EQ(modeOf(storageUnder(root / "data")), 0700U);
    EXPECT_EQ(modeOf(root / "cache" / "orvane" / PageProfile::kName), 0700U);
}

// What a folder holds: every entry with its kind and, for files, their size and a short start.
std::map<fs::path, std::string> contentsOf(const fs::path& folder) {
    std::map<fs::path, std::string> result;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string content = entry.is_symlink() ? "link" : entry.is_directory() ? "folder" : "";
        if (entry.is_regular_file()) {
            std::ifstream file(entry.path());
            std::string start(32, '\0');
            start.resize(std::size_t(file.read(start.data(), 32).gcount()));
            content = std::to_string(entry.file_size()) + " bytes: " + start;
        }
        result[fs::relative(entry.path(), folder)] = content;
    }
    return result;
}

// What a folder found there holds, not through a link to it: nothing when there is none.
std::map<fs::path, std::string> heldIn(const fs::path& folder) {
    return fs::is_directory(fs::symlink_status(folder)) ? contentsOf(folder)
                                                        : std::map<fs::path, std::string>{};
}

constexpr uid_t kOtherUser = 65534;

struct FolderCase {
    const char* name;
    // Lays out the data and caches folders before the profile is made.
    std::function<void(const fs::path& data, const fs::path& caches, const fs::path& victim)>
        arrange;
    // Whether a private folder can be had for the storage and for the cache.
    bool storage;
    bool cache;
    bool needsRoot = false;
    // The folder the log names as the one that stood in the way of each, where none can be had.
    std::function<fs::path(const fs::path& data, const fs::path& caches)> storageRefused = {};
    std::function<fs::path(const fs::path& data, const fs::path& caches)> cacheRefused = {};
};

// Each case makes a profile in folders laid out beforehand and has a page keep values in it:
// where no private folder can be had the profile keeps that part in memory, says so once, and
// never writes through a link or into a folder that is not the user's own.
TEST(PageProfile, FoldersThatAreNotPrivate_ArePassedOverAndNothingIsWrittenThrough) {
    const auto link = [](const fs::path& at, const fs::path& to) {
        fs::create_directories(at.parent_path());
        fs::create_directory_symlink(to, at);
    };
    const auto cacheUnder = [](const fs::path& caches) {
        return caches / "orvane" / PageProfile::kName;
    };
    const auto applicationData = [](const fs::path& data, const fs::path&) {
        return data / QCoreApplication::applicationName().toStdString();
    };
    const std::vector<FolderCase> cases{
        {"fresh folders", [](const fs::path&, const fs::path&, const fs::path&) {}, true, true},
        {"the storage folder the user's own, others could only look into it: closed",
         [](const fs::path& data, const fs::path&, const fs::path&) {
             fs::create_directories(storageUnder(data));
             ::chmod(storageUnder(data).c_str(), 0755);
         },
         true, true},
        {"the storage folder the user's own, anyone may change it, with a link in it",
         [&](const fs::path& data, const fs::path&, const fs::path& victim) {
             link(storageUnder(data) / "Local Storage", victim);
             ::chmod(storageUnder(data).c_str(), 0777);
         },
         false, true, false,
         [](const fs::path& data, const fs::path&) { return storageUnder(data); }},
        {"the cache folder the user's own, anyone may change it, with a link in it",
         [&](const fs::path&, const fs::path& caches, const fs::path& victim) {
             link(cacheUnder(caches) / "Cache", victim);
             ::chmod(cacheUnder(caches).c_str(), 0777);
         },
         true,
         false,
         false,
         {},
         [&](const fs::path&, const fs::path& caches) { return cacheUnder(caches); }},
        {"a link where the storage folder goes",
         [&](const fs::path& data, const fs::path&, const fs::path& victim) {
             link(storageUnder(data), victim);
         },
         false, true, false,
         [](const fs::path& data, const fs::path&) { return storageUnder(data); }},
        {"a link where the application's data folder goes",
         [&](const fs::path& data, const fs::path&, const fs::path& victim) {
             link(data / QCoreApplication::applicationName().toStdString(), victim);
         },
         false, true, false, applicationData},
        {"a folder on the way that anyone may change",
         [](const fs::path& data, const fs::path&, const fs::path&) {
             fs::create_directories(storageUnder(data));
             ::chmod(storageUnder(data).parent_path().c_str(), 0777);
         },
         false, true, false,
         [](const fs::path& data, const fs::path&) { return storageUnder(data).parent_path(); }},
        {"a data folder anyone may rename in",
         [](const fs::path& data, const fs::path&, const fs::path&) {
             ::chmod(data.c_str(), 0777);
         },
         false, true, false, [](const fs::path& data, const fs::path&) { return data; }},
        {"the storage folder someone else's",
         [](const fs::path& data, const fs::path&, const fs::path&) {
             fs::create_directories(storageUnder(data));
             ::chmod(storageUnder(data).c_str(), 0700);
             EXPECT_EQ(::lchown(storageUnder(data).c_str(), kOtherUser, kOtherUser), 0);
         },
         false, true, true,
         [](const fs::path& data, const fs::path&) { return storageUnder(data); }},
        {"a link where the cache folder goes",
         [&](const fs::path&, const fs::path& caches, const fs::path& victim) {
             link(cacheUnder(caches), victim);
         },
         true,
         false,
         false,
         {},
         [&](const fs::path&, const fs::path& caches) { return cacheUnder(caches); }},
        {"links where both folders go",
         [&](const fs::path& data, const fs::path& caches, const fs::path& victim) {
             link(data / QCoreApplication::applicationName().toStdString(), victim);
             link(cacheUnder(caches), victim);
         },
         false, false, false, applicationData,
         [&](const fs::path&, const fs::path& caches) { return cacheUnder(caches); }},
    };
    test::PageServer server;
    server.page("/keep", kKeepingPage);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0) {
            continue;
        }
        QTemporaryDir home;
        const fs::path data = fs::path(home.path().toStdString()) / "data";
        const fs::path caches = fs::path(home.path().toStdString()) / "cache";
        const fs::path victim = fs::path(home.path().toStdString()) / "victim";
        fs::create_directories(data);
        fs::create_directories(caches);
        fs::create_directories(victim / "Documents");
        std::ofstream(victim / "a.txt") << "theirs";
        test::ScopedEnvironment dataHome("XDG_DATA_HOME", data.c_str());
        test::ScopedEnvironment cacheHome("XDG_CACHE_HOME", caches.c_str());
        c.arrange(data, caches, victim);
        const auto before = contentsOf(victim);
        const auto storageBefore = heldIn(storageUnder(data));
        const auto cacheBefore = heldIn(cacheUnder(caches));

        test::LogCapture log;
        std::unique_ptr<QWebEngineProfile> profile = PageProfile::make();
        auto page = std::make_unique<QWebEnginePage>(profile.get());
        ASSERT_TRUE(loadAndWait(*page, server.url("/keep")));
        EXPECT_EQ(keep(*page, "write"), "written");
        page.reset();

        // Each line names the folder in the way, and why, after what it always said.
        std::vector<std::string> expectedLog;
        if (!c.storage) {
            expectedLog.push_back(
                "keep the pages' cookies and storage for this run only: no private folder for "
                "them under " +
                data.string() + " (" + c.storageRefused(data, caches).string() + ": ");
        }
        if (!c.cache) {
            expectedLog.push_back(
                "keep the pages' cache in memory: no private folder for it under " +
                caches.string() + " (" + c.cacheRefused(data, caches).string() + ": ");
        }
        const auto messages = log.messages();
        ASSERT_EQ(messages.size(), expectedLog.size());
        for (std::size_t i = 0; i < messages.size(); ++i) {
            EXPECT_TRUE(messages[i].starts_with(expectedLog[i]) && messages[i].ends_with(")") &&
                        messages[i].find("; ") != std::string::npos)
                << messages[i];
        }
        EXPECT_EQ(profile->isOffTheRecord(), !c.storage);
        EXPECT_EQ(profile->httpCacheType(), c.storage && c.cache
                                                ? QWebEngineProfile::DiskHttpCache
                                                : QWebEngineProfile::MemoryHttpCache);
        if (c.cache) {
            EXPECT_EQ(modeOf(cacheUnder(caches)), 0700U);
        }
        if (c.storage) {
            EXPECT_EQ(profile->persistentStoragePath().toStdString(), storageUnder(data).string());
            EXPECT_EQ(modeOf(storageUnder(data)), 0700U);
        } else {
            // What the engine makes for the run off the record goes to the private cache folder,
            // or nowhere.
            EXPECT_EQ(profile->persistentStoragePath().toStdString(),
                      c.cache ? cacheUnder(caches).string() : "/dev/null");
        }
        if (c.storage && c.cache) {
            EXPECT_EQ(profile->cachePath().toStdString(), cacheUnder(caches).string());
        }
        profile.reset();
        EXPECT_EQ(contentsOf(victim), before);
        // A folder passed over holds what it held.
        if (!c.storage) {
            EXPECT_EQ(heldIn(storageUnder(data)), storageBefore);
        }
        if (!c.cache) {
            EXPECT_EQ(heldIn(cacheUnder(caches)), cacheBefore);
        }
    }
}

}  // namespace
}  // namespace orvane
