/*
 * Tests for Client::Session and its helpers. They cover where the response cache folder goes and
 * its mode, and how a base URL comes from a given portal or ORVANE_SERVICE_URL. They also check
 * the default and per-request header tables, the locale-to-Accept-Language mapping, platform
 * names, HttpMethod names, the JSON form of Client::Empty, and which plain-http hosts
 * serviceurl::isPermitted accepts. Each test sets the environment it depends on through
 * ScopedEnvironment, and application hosts are supplied by installing a FakeApplicationContext
 * with ScopedApplicationContext. The last test sends a real transfer to a local StandIn server
 * over an IPv4-mapped IPv6 address.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "client/Client.h"
#include "client/ClientTestSupport.h"
#include "client/HttpTransfer.h"
#include "client/RequestHeaders.h"
#include "client/ServiceUrl.h"
#include "support/LogCapture.h"
#include "support/ScopedEnvironment.h"
#include "support/standin/StandIn.h"

namespace orvane {
namespace {

using HeaderTable = Client::Session::HeaderTable;

using test::ScopedEnvironment;

// Options with a fixed base URL and caching turned off, so the header tests build sessions without
// creating any cache folder; the cache test below uses default options, under which a cache is
// made.
Client::Session::Options offline() {
    Client::Session::Options options;
    options.baseUrl = "https://service.example/v7";
    options.withCache = false;
    return options;
}

// The response cache is kept in the documents folder; where there is none and none can be made
// (a file in its place), in the cache's own folder in the caches folder instead. Either is made
// owner-only; where the one to use cannot be had so, there is no cache, and one line says why.
TEST(Session, TheResponseCacheIsKeptWhereTheRuleAllows) {
    namespace fs = std::filesystem;
    // The expected outcome of one arrangement: the cache folder relative to the temporary home, or
    // the single log line when no cache results. The word HOME in that line is replaced by the
    // real home path before comparing.
    struct Case {
        const char* name;
        std::function<void(const fs::path& home)> arrange;
        // The cache's folder in the home; none for no cache.
        std::optional<fs::path> folder;
        // The line logged, none for none.
        std::optional<std::string> line;
    };
    // Puts a regular file where the documents folder would go, so that folder cannot be created;
    // its text is read back at the end to show the session left the file untouched.
    const auto documentsFile = [](const fs::path& home) {
        std::ofstream(home / "Documents") << "the user's";
    };
    const std::vector<Case> cases{
        {"a documents folder",
         [](const fs::path& home) { fs::create_directory(home / "Documents"); },
         "Documents/Orvane.Cache", std::nullopt},
        {"no documents folder: one is made", [](const fs::path&) {}, "Documents/Orvane.Cache",
         std::nullopt},
        {"a file where the documents folder would be", documentsFile, "cache/Orvane", std::nullopt},
        {"a file where the documents folder would be, a link in the caches folder's place",
         [&](const fs::path& home) {
             // The fallback location cache/Orvane is a directory link to victim; the check after
             // each case requires victim to stay empty, so nothing may be created through the
             // link.
             documentsFile(home);
             fs::create_directories(home / "cache");
             fs::create_directory(home / "victim");
             fs::create_directory_symlink(home / "victim", home / "cache/Orvane");
         },
         std::nullopt,
         "work without a response cache: no private folder for it (HOME/cache/Orvane: it is a "
         "link, and the program's own folders are never reached through one; move it aside)"},
        {"a documents folder everyone may change",
         [](const fs::path& home) {
             // Mode 0777 makes the documents folder writable by group and others, so it is
             // refused. The expected line stops after the path and is compared only as a prefix.
             fs::create_directory(home / "Documents");
             ::chmod((home / "Documents").c_str(), 0777);
         },
         std::nullopt, "work without a response cache: no private folder for it (HOME/Documents: "},
    };
    // Each case gets a fresh QTemporaryDir as its home, so earlier arrangements cannot leak into
    // later ones.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const fs::path home = root.path().toStdString();
        // HOME, XDG_CACHE_HOME and XDG_CONFIG_HOME all point inside the temporary home, so the
        // session never sees the real user's folders; the fallback cache path becomes
        // home/cache/Orvane.
        ScopedEnvironment homeVariable("HOME", home.c_str());
        ScopedEnvironment caches("XDG_CACHE_HOME", (home / "cache").c_str());
        ScopedEnvironment config("XDG_CONFIG_HOME", (home / "config").c_str());
        c.arrange(home);
        // With umask 002 a folder created with default permissions would be 0775, so the 0700
        // check below passes only if the session sets the mode itself. The mask is restored right
        // after construction, before any assertion can return early.
        const mode_t previous = ::umask(002);
        // Capture starts before the session is built, because the folder choice and its log line
        // happen in the constructor.
        test::LogCapture log;
        Client::Session::Options options;
        options.baseUrl = "https://service.example/v7";
        const Client::Session session(options);
        ::umask(previous);
        const auto messages = log.messages();
        if (c.folder) {
            ASSERT_NE(session.cache(), nullptr);
            EXPECT_EQ(session.cache()->folder(), home / *c.folder);
            struct stat info {};
            // lstat does not follow links, so a link at the cache path fails S_ISDIR. Masking with
            // 07777 keeps the setuid, setgid and sticky bits, which must also be clear.
            ASSERT_EQ(::lstat((home / *c.folder).c_str(), &info), 0);
            EXPECT_TRUE(S_ISDIR(info.st_mode));
            EXPECT_EQ(info.st_mode & 07777, 0700u);
            EXPECT_EQ(messages, std::vector<std::string>{});
        } else {
            EXPECT_EQ(session.cache(), nullptr);
            ASSERT_EQ(messages.size(), 1u);
            std::string line = *c.line;
            // Fills in the placeholder, for example "HOME/cache/Orvane" with home /tmp/q1 becomes
            // "/tmp/q1/cache/Orvane".
            line.replace(line.find("HOME"), 4, home.string());
            EXPECT_TRUE(messages.front().starts_with(line)) << messages.front();
        }
        // victim is absent in the cases that never make it and must be empty in the one that does.
        EXPECT_TRUE(!fs::exists(home / "victim") || fs::is_empty(home / "victim"));
        // symlink_status keeps a Documents link from being followed; the content check runs only
        // when Documents is the regular file written by documentsFile.
        if (fs::is_regular_file(fs::symlink_status(home / "Documents"))) {
            std::ifstream in(home / "Documents");
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's");
        }
    }
}

TEST(Session, MakeBaseUrlTable) {
    ScopedEnvironment service("ORVANE_SERVICE_URL", nullptr);
    const std::string fallback = Client::Session::defaultUrl() + "v7";
    ASSERT_TRUE(fallback.starts_with("https://")) << fallback;
    struct Case {
        const char* name;
        std::optional<std::string> portal;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"absent", std::nullopt, fallback},
        {"empty", "", fallback},
        {"not a URL", "no url at all", fallback},
        {"https with a path", "https://content.example/api", "https://content.example/api/v7"},
        {"https with a trailing slash", "https://content.example/api/",
         "https://content.example/api/v7"},
        {"https root", "https://content.example", "https://content.example/v7"},
        {"a query stays after the path", "https://content.example/api?k=1",
         "https://content.example/api/v7?k=1"},
        {"http to this machine", "http://127.0.0.1:8080", "http://127.0.0.1:8080/v7"},
        {"http to localhost", "http://localhost:9/x", "http://localhost:9/x/v7"},
        {"http elsewhere is not used", "http://content.example/api", fallback},
        {"another scheme is not used", "ftp://content.example/api", fallback},
        {"a relative path is not used", "/api", fallback},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Client::Session::makeBaseUrl(c.portal), c.expected) << c.name;
    }
}

// The environment value is accepted only when its URL is permitted. An accepted value gains a
// trailing slash and also feeds makeBaseUrl with no portal and a session whose options leave
// baseUrl unset. A non-local http value is ignored, and the built-in URL comes back.
TEST(Session, DefaultUrlIsHttpsAndTheEnvironmentReplacesItWhenPermitted) {
    std::string builtIn;
    {
        ScopedEnvironment service("ORVANE_SERVICE_URL", nullptr);
        builtIn = Client::Session::defaultUrl();
        EXPECT_TRUE(builtIn.starts_with("https://")) << builtIn;
    }
    {
        ScopedEnvironment service("ORVANE_SERVICE_URL", "http://127.0.0.1:4567");
        EXPECT_EQ(Client::Session::defaultUrl(), "http://127.0.0.1:4567/");
        EXPECT_EQ(Client::Session::makeBaseUrl(std::nullopt), "http://127.0.0.1:4567/v7");
        Client::Session::Options options;
        options.withCache = false;
        EXPECT_EQ(Client::Session(options).baseUrl(), "http://127.0.0.1:4567/v7");
    }
    {
        ScopedEnvironment service("ORVANE_SERVICE_URL", "http://content.example");
        EXPECT_EQ(Client::Session::defaultUrl(), builtIn);
    }
}

// A fresh session holds exactly three headers in this order, with an empty User-Agent and no
// session-id header yet.
TEST(Session, FreshHeaderTableHoldsTheThreeDefaults) {
    Client::Session session(offline());
    EXPECT_EQ(session.headers(), (HeaderTable{{"Accept", "application/json"},
                                              {"Content-Type", "application/json; charset=utf-8"},
                                              {"User-Agent", ""}}));
    EXPECT_EQ(session.sessionId(), "");
    EXPECT_EQ(session.appKey(), "");
    EXPECT_EQ(session.timeOffset(), 0);
}

// Setting an absent id appends X-App-SessionId with an empty value. Later calls replace that value
// in place rather than appending again, so the table stays at 3 defaults plus 1.
TEST(Session, SetSessionIdWritesItsHeaderAndAbsentMeansEmpty) {
    Client::Session session(offline());
    session.setSessionId(std::nullopt);
    EXPECT_EQ(session.sessionId(), "");
    EXPECT_EQ(session.headers().back(),
              (std::pair<std::string, std::string>{"X-App-SessionId", ""}));
    session.setSessionId("s-1");
    session.setSessionId("s-2");
    EXPECT_EQ(session.sessionId(), "s-2");
    EXPECT_EQ(session.headers().size(), 4u);
    EXPECT_EQ(session.headers().back().second, "s-2");
}

// Negative offsets keep their sign, and 5,000,000,000 exceeds 2,147,483,647, so the test requires
// the offset to round-trip through a type wider than 32 bits.
TEST(Session, TimeOffsetKeepsItsSignWhenTheServiceIsBehind) {
    Client::Session session(offline());
    session.setTimeOffset(-120);
    EXPECT_EQ(session.timeOffset(), -120);
    session.setTimeOffset(5'000'000'000);
    EXPECT_EQ(session.timeOffset(), 5'000'000'000);
}

// With no session id set, requestHeaders adds X-App-SessionId after X-App-Version. With no
// application the platform is macOS/Unknown, and LC_ALL fr_FR.UTF-8 becomes fr-FR.
TEST(Session, RequestHeadersWithoutAnApplicationWriteSevenFields) {
    ScopedEnvironment language("LC_ALL", "fr_FR.UTF-8");
    Client::Session session(offline());
    EXPECT_EQ(session.requestHeaders(),
              (HeaderTable{{"Accept", "application/json"},
                           {"Content-Type", "application/json; charset=utf-8"},
                           {"User-Agent", ""},
                           {"Accept-Language", "fr-FR"},
                           {"X-App-Version", "1.0.0"},
                           {"X-App-SessionId", ""},
                           {"X-App-Platform", "macOS/Unknown"}}));
}

// Because setSessionId already placed the session id in the stored table, it appears right after
// User-Agent here, unlike the previous test. An application context adds X-App-Source and
// X-App-Parameters, and the platform takes the fake's version year.
TEST(Session, RequestHeadersWithAnApplicationAddTheTrackingFields) {
    ScopedEnvironment language("LC_ALL", "ja_JP.UTF-8");
    auto context = std::make_shared<test::FakeApplicationContext>();
    context->selection.pptSelected = true;
    test::ScopedApplicationContext scope(context);
    Client::Session session(offline());
    session.setSessionId("abc");
    EXPECT_EQ(
        session.requestHeaders(),
        (HeaderTable{{"Accept", "application/json"},
                     {"Content-Type", "application/json; charset=utf-8"},
                     {"User-Agent", ""},
                     {"X-App-SessionId", "abc"},
                     {"Accept-Language", "ja-JP"},
                     {"X-App-Version", "1.0.0"},
                     {"X-App-Platform", "macOS/PowerPoint2019"},
                     {"X-App-Source", "orvane"},
                     {"X-App-Parameters", R"({"clientId":"CLIENT-ID","campaignSource":"orvane",)"
                                          R"("campaignName":"orvane.app","campaignMedium":""})"}}));
}

// Separators may be "_" or "-", and ".encoding" or "@modifier" suffixes are ignored. Chinese maps
// by script, with only Hant giving zh-Hant, so zh-TW still gives zh-Hans. pt and en map to one
// fixed region each. nl and sr-Cyrl keep their short forms, and empty, C, C.UTF-8 and POSIX give
// "en".
TEST(Session, AcceptLanguageTable) {
    const std::vector<std::pair<const char*, const char*>> cases{
        {"zh-Hant-TW", "zh-Hant"},
        {"zh_Hant_HK.UTF-8", "zh-Hant"},
        {"zh-CN", "zh-Hans"},
        {"zh-TW", "zh-Hans"},
        {"zh_Hans_CN", "zh-Hans"},
        {"pt-BR", "pt-PT"},
        {"en-GB", "en-US"},
        {"en_US.UTF-8", "en-US"},
        {"fr_CA", "fr-FR"},
        {"es", "es-ES"},
        {"de_AT@euro", "de-DE"},
        {"it_IT", "it-IT"},
        {"ja_JP", "ja-JP"},
        {"ko-KR", "ko-KR"},
        {"ru_RU.KOI8-R", "ru-RU"},
        {"sr-Cyrl-RS", "sr-Cyrl"},
        {"nl-NL", "nl"},
        {"nl", "nl"},
        {"", "en"},
        {"C", "en"},
        {"C.UTF-8", "en"},
        {"POSIX", "en"},
    };
    for (const auto& [locale, tag] : cases) {
        EXPECT_EQ(acceptLanguage(locale), tag) << locale;
    }
}

// LC_ALL outranks LC_MESSAGES, which outranks LANG. With LC_ALL unset, de_DE wins over ko_KR; once
// the second LC_ALL object sets it_IT, that wins.
TEST(Session, AcceptLanguageReadsTheUsersLocaleVariablesInOrder) {
    ScopedEnvironment all("LC_ALL", nullptr);
    ScopedEnvironment messages("LC_MESSAGES", "de_DE.UTF-8");
    ScopedEnvironment lang("LANG", "ko_KR.UTF-8");
    EXPECT_EQ(acceptLanguage(), "de-DE");
    ScopedEnvironment allSet("LC_ALL", "it_IT.UTF-8");
    EXPECT_EQ(acceptLanguage(), "it-IT");
}

// HostSelection flags are given positionally. The first alone gives Keynote without a year, the
// second alone gives PowerPoint, and the third alone or none gives Unknown. The year text is
// appended as it stands, so "Unknown" gives PowerPointUnknown and "" gives bare PowerPoint. With
// both of the first two set, PowerPoint is chosen.
TEST(Session, PlatformNameTable) {
    struct Case {
        const char* name;
        std::optional<HostSelection> selection;  // none: no application
        const char* year;
        const char* expected;
    };
    const std::vector<Case> cases{
        {"no application", std::nullopt, "2021", "macOS/Unknown"},
        {"PowerPoint 2021", HostSelection{false, true, false}, "2021", "macOS/PowerPoint2021"},
        {"PowerPoint whose version cannot be read", HostSelection{false, true, false}, "Unknown",
         "macOS/PowerPointUnknown"},
        {"PowerPoint with an empty answer", HostSelection{false, true, false}, "",
         "macOS/PowerPoint"},
        {"Keynote", HostSelection{true, false, false}, "2021", "macOS/Keynote"},
        {"no host", HostSelection{false, false, true}, "2021", "macOS/Unknown"},
        {"no flag set", HostSelection{}, "2021", "macOS/Unknown"},
        {"the later step wins", HostSelection{true, true, false}, "2016", "macOS/PowerPoint2016"},
    };
    for (const auto& c : cases) {
        std::shared_ptr<test::FakeApplicationContext> context;
        if (c.selection) {
            context = std::make_shared<test::FakeApplicationContext>();
            context->selection = *c.selection;
            context->versionYear = c.year;
        }
        // An empty pointer is installed when the case has no selection, which stands for no
        // application at all.
        test::ScopedApplicationContext scope(context);
        EXPECT_EQ(platformName(), c.expected) << c.name;
    }
}

// allCases lists the methods in this order; raw values are upper case and case names lower case.
// The raw value of header is "HEADER", and fromRawValue matches exactly and by case, so "HEAD" and
// "get" give nothing.
TEST(Session, HttpMethodRawValuesAndCaseNames) {
    std::vector<std::string> raw;
    std::vector<std::string> names;
    for (const auto method : allCases<Client::HttpMethod>()) {
        raw.emplace_back(rawValue(method));
        names.emplace_back(caseName(method));
    }
    EXPECT_EQ(raw, (std::vector<std::string>{"CONNECT", "DELETE", "GET", "HEADER", "OPTIONS",
                                             "PATCH", "POST", "PUT", "TRACE"}));
    EXPECT_EQ(names, (std::vector<std::string>{"connect", "delete", "get", "header", "options",
                                               "patch", "post", "put", "trace"}));
    EXPECT_EQ(fromRawValue<Client::HttpMethod>("HEADER"), Client::HttpMethod::header);
    EXPECT_EQ(fromRawValue<Client::HttpMethod>("HEAD"), std::nullopt);
    EXPECT_EQ(fromRawValue<Client::HttpMethod>("get"), std::nullopt);
}

// Empty always writes an empty object and decodes from any JSON value, null included; inside
// JsResponse the body [1] still yields a present Empty.
TEST(Session, EmptyWritesAnEmptyObjectAndReadsAnyValue) {
    EXPECT_EQ(json::write(Client::Empty{}).dump(), "{}");
    for (const char* text : {R"({"a":1})", "[1,2]", R"("text")", "3.5", "true", "null"}) {
        EXPECT_TRUE(json::decode<Client::Empty>(text).has_value()) << text;
    }
    const auto answer = json::decode<JsResponse<Client::Empty>>(R"({"body":[1],"code":0})");
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->body.has_value());
}

// What counts as this machine for plain http, the same as the bridge's check.
TEST(ServiceUrl, PlainHttpGoesToEveryFormOfThisMachineOnly) {
    const std::vector<std::pair<const char*, bool>> cases{
        {"http://127.0.0.1:8080/v7", true},
        {"http://127.1:8080/v7", true},
        {"http://0x7f.1:8080/v7", true},
        {"http://[::1]:8080/v7", true},
        {"http://[::ffff:127.0.0.1]:8080/v7", true},
        {"http://localhost:8080/v7", true},
        {"http://LOCALHOST:8080/v7", true},
        {"http://128.0.0.1:8080/v7", false},
        {"http://[::ffff:128.0.0.1]:8080/v7", false},
        {"http://localhost.evil.example:8080/v7", false},
        {"https://localhost.evil.example/v7", true},
    };
    for (const auto& [url, permitted] : cases) {
        EXPECT_EQ(serviceurl::isPermitted(std::string_view(url)), permitted) << url;
    }

    // A mapped address of this machine reaches the stand-in (where the machine speaks IPv6).
    test::StandIn standIn;
    const auto mapped = "http://[::ffff:127.0.0.1]:" + std::to_string(standIn.port()) + "/v7";
    standIn.serveFile("/v7/x", test::FileReply{"here"});
    HttpRequest request;
    request.method = "GET";
    request.url = mapped + "/x";
    const auto reply = performTransfer(request);
    if (!reply && standIn.requests().empty() &&
        reply.error() != "plain http is only allowed to this machine") {
        GTEST_SKIP() << "no IPv6 here: " << reply.error();
    }
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(reply.value().bytes, "here");
}

}  // namespace
}  // namespace orvane
