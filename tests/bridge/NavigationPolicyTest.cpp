/*
 * Tests the bridge's navigation rules and its trust in page origins, mostly as tables of addresses
 * with expected answers. navigation::decide says whether the web view may load an address and, for
 * a message address, which message it carries. navigation::isWebAddress picks the addresses that
 * go to the default browser. TrustedOrigins::originOf normalises an address to scheme, lower-case
 * host and explicit port. A TrustedOrigins object trusts origins that are named to it, and the
 * service address it is given, as a fixed QUrl or as a function, widens or narrows what isTrusted
 * accepts.
 */
#include <gtest/gtest.h>

#include "bridge/NavigationPolicy.h"
#include "bridge/TrustedOrigins.h"

namespace orvane {
namespace {

TEST(NavigationPolicy, DecisionTable) {
    struct Case {
        const char* url;
        bool allow;
        // nullopt means no message was found; an empty string means "message=" was present but
        // empty, and the table keeps the two apart.
        std::optional<std::string> message;
    };
    const std::vector<Case> cases{
        {"https://service.test/page", true, std::nullopt},
        {"http://127.0.0.1:9/page", true, std::nullopt},
        {"about:blank", true, std::nullopt},
        {"data:text/html,<p>x</p>", true, std::nullopt},
        {"blob:https://service.test/1234", true, std::nullopt},
        // Web addresses that look like message URLs are ordinary pages.
        {"https://message/send?message=hi", true, std::nullopt},
        {"orvane://message/send?message=%7B%22a%22%3A1%7D", false, std::string(R"({"a":1})")},
        {"custom://message/send?x=1&message=first&message=second", false, std::string("first")},
        {"orvane://message/send?message&message=value", false, std::string("value")},
        {"orvane://message/send?message=", false, std::string("")},
        {"orvane://message/send?other=1", false, std::nullopt},
        {"orvane://message/send", false, std::nullopt},
        {"orvane://message/other?message=1", false, std::nullopt},
        {"orvane://exportImagesViewModel", false, std::nullopt},
        {"file:///etc/passwd", false, std::nullopt},
        {"mailto:someone@example.test", false, std::nullopt},
        {"javascript:alert(1)", false, std::nullopt},
        {"", true, std::nullopt},
    };
    for (const auto& c : cases) {
        // The expected message is the percent-decoded value, as the first message row pairs them.
        const auto decision = navigation::decide(QUrl(c.url));
        // Streaming the URL names the failing row, since every row shares these two checks.
        EXPECT_EQ(decision.allow, c.allow) << c.url;
        EXPECT_EQ(decision.message, c.message) << c.url;
    }
}

// Only http and https count; about:blank, ftp, file, mailto, javascript and the application's own
// scheme never leave for the default browser.
TEST(NavigationPolicy, OnlyWebAddressesGoToTheDefaultBrowser) {
    EXPECT_TRUE(navigation::isWebAddress(QUrl("https://example.test/a")));
    EXPECT_TRUE(navigation::isWebAddress(QUrl("http://example.test/a")));
    for (const char* url : {"file:///tmp/x", "orvane://joinImagesViewModel", "mailto:a@b.test",
                            "javascript:alert(1)", "about:blank", "ftp://example.test/"}) {
        EXPECT_FALSE(navigation::isWebAddress(QUrl(url))) << url;
    }
}

// originOf lower-cases the host, makes a default port explicit (https gives 443), and drops path
// and query. Addresses without a host origin, such as file and data, give an empty string.
TEST(TrustedOrigins, OriginsAndLoopback) {
    EXPECT_EQ(TrustedOrigins::originOf(QUrl("https://A.test/x?y")), "https://a.test:443");
    EXPECT_EQ(TrustedOrigins::originOf(QUrl("https://a.test:443/")), "https://a.test:443");
    EXPECT_EQ(TrustedOrigins::originOf(QUrl("http://127.0.0.1:8080/")), "http://127.0.0.1:8080");
    EXPECT_EQ(TrustedOrigins::originOf(QUrl("file:///x")), "");
    EXPECT_EQ(TrustedOrigins::originOf(QUrl("data:text/html,x")), "");

    // With no service address set, a loopback origin cannot be trusted, and neither can a file
    // address.
    TrustedOrigins origins;
    EXPECT_FALSE(origins.trust(QUrl("http://localhost:1/")));
    EXPECT_FALSE(origins.trust(QUrl("file:///x")));
    // trust returns whether it accepted the origin; the whole origin is then trusted, so another
    // path on it passes.
    EXPECT_TRUE(origins.trust(QUrl("https://a.test/start")));
    EXPECT_TRUE(origins.isTrusted(QUrl("https://a.test/other")));
    EXPECT_FALSE(origins.isTrusted(QUrl("https://b.test/")));
    origins.setServiceAddress(QUrl("http://[::1]:5000/v7"));
    EXPECT_TRUE(origins.trust(QUrl("http://localhost:1/")));
    EXPECT_TRUE(origins.isTrusted(QUrl("http://localhost:1/page")));
    EXPECT_FALSE(origins.trust(QUrl("http://10.0.0.1/")));
    // Moving the service off loopback withdraws trust from the loopback origin accepted earlier,
    // so loopback trust depends on the current service and is not stored for good.
    origins.setServiceAddress(QUrl("https://api.test/v7"));
    EXPECT_FALSE(origins.isTrusted(QUrl("http://localhost:1/page")));
}

TEST(TrustedOrigins, TheServiceAddressInEffectIsTrustedAndFollowed) {
    TrustedOrigins origins;
    EXPECT_FALSE(origins.isTrusted(QUrl("https://api.test/")));
    QUrl service("https://api.test/v7");
    // The lambda captures service by reference and is read at each check, so reassigning service
    // below changes what isTrusted answers without another call to setServiceAddress.
    origins.setServiceAddress([&] { return service; });
    EXPECT_TRUE(origins.isTrusted(QUrl("https://api.test/account")));
    // Another port of the same host shares its registrable domain.
    EXPECT_TRUE(origins.isTrusted(QUrl("https://api.test:8443/")));
    // The scheme is part of the origin: the service's own host over plain http is refused.
    EXPECT_FALSE(origins.isTrusted(QUrl("http://api.test/")));

    // The portal moves the service: its old origin is no longer the service's.
    service = QUrl("https://portal.test/base/v7");
    EXPECT_TRUE(origins.isTrusted(QUrl("https://portal.test/")));
    EXPECT_FALSE(origins.isTrusted(QUrl("https://api.test/account")));

    // A loopback service makes its own loopback http origin trusted, and no other.
    service = QUrl("http://127.0.0.1:8080/v7");
    EXPECT_TRUE(origins.isTrusted(QUrl("http://127.0.0.1:8080/library")));
    EXPECT_FALSE(origins.isTrusted(QUrl("http://127.0.0.1:8081/library")));
    EXPECT_FALSE(origins.isTrusted(QUrl("http://localhost:8080/library")));
}

// Each row builds a fresh TrustedOrigins, so no trust leaks between rows. Across the rows, https
// hosts anywhere under the service's registrable domain are trusted on any port and in any letter
// case. The domain is found against public suffixes such as co.uk, so b.co.uk is not a sibling of
// api.a.co.uk. Plain http, trailing dots and look-alike names are refused. Named origins never
// widen to a domain. IP and loopback services get their exact origin only.
TEST(TrustedOrigins, HttpsHostsOfTheServicesRegistrableDomainAreTrusted) {
    struct Case {
        const char* name;
        const char* service;
        // An empty string here skips the trust call in the loop below.
        const char* named;  // an origin the service named, or empty
        const char* page;
        bool trusted;
    };
    const char* api = "https://api.example.com/v7";
    const char* coUk = "https://api.a.co.uk/v7";
    const char* ip = "https://192.0.2.10:8443/v7";
    const std::vector<Case> cases{
        {"the service's own origin", api, "", "https://api.example.com/x", true},
        {"a sibling account host", api, "", "https://account.example.com/signout", true},
        {"the registrable domain itself", api, "", "https://example.com/", true},
        {"a child of a sibling", api, "", "https://eu.account.example.com/", true},
        {"a sibling on another port", api, "", "https://account.example.com:8443/", true},
        {"host names in capitals", api, "", "https://ACCOUNT.Example.COM/", true},
        {"a plain http sibling", api, "", "http://account.example.com/", false},
        {"the service's host over plain http", api, "", "http://api.example.com/", false},
        {"a look-alike under another suffix", api, "", "https://service.example.evil/", false},
        {"the domain as a label of another", api, "", "https://example.com.evil.test/", false},
        {"a name that merely ends alike", api, "", "https://notexample.com/", false},
        {"a third-party site", api, "", "https://example.org/", false},
        {"a host with a trailing dot", api, "", "https://account.example.com./", false},
        {"a public suffix's sibling", coUk, "", "https://b.co.uk/", false},
        {"a host under a public suffix's sibling", coUk, "", "https://api.b.co.uk/", false},
        {"the public suffix itself", coUk, "", "https://co.uk/", false},
        {"a sibling under a public suffix", coUk, "", "https://account.a.co.uk/", true},
        {"a sibling of a named origin", api, "https://library.cdn.example.net/start",
         "https://help.example.net/", false},
        {"a named origin on a private suffix", api, "https://ours.github.io/start",
         "https://theirs.github.io/", false},
        {"a named http origin names no domain", "http://127.0.0.1:5000/v7", "http://localhost:1/",
         "https://localhost:2/", false},
        {"an IP service: its exact origin", ip, "", "https://192.0.2.10:8443/library", true},
        {"an IP service: another port", ip, "", "https://192.0.2.10/library", false},
        // The suffix rule alone would give both the domain "0.10".
        {"an IP service: another address", ip, "", "https://198.51.0.10:8443/library", false},
        {"an IP service: a trailing dot", ip, "", "https://192.0.2.11.:8443/library", false},
        {"a hexadecimal address", "https://0x0a.0.0.1/v7", "", "https://0x0b.0.0.1/", false},
        {"an IPv6 service: another address", "https://[2001:db8::1]:8443/v7", "",
         "https://[2001:db8::2]:8443/", false},
        {"a loopback service: another port", "https://localhost:8443/v7", "",
         "https://localhost:9443/", false},
        {"a loopback service: a name below it", "https://a.localhost:8443/v7", "",
         "https://b.a.localhost:8443/", false},
        {"no service address", "", "", "https://account.example.com/", false},
        {"a data address", api, "", "data:text/html,x", false},
        {"a file address", api, "", "file:///example.com/x", false},
    };
    for (const auto& c : cases) {
        TrustedOrigins origins;
        // An empty service text gives an empty QUrl, which the "no service address" row expects to
        // trust nothing.
        origins.setServiceAddress(QUrl(c.service));
        // Tests the first character, so only a non-empty named origin is passed to trust.
        if (*c.named) {
            // A named origin must be accepted, or the row would not test what it names.
            EXPECT_TRUE(origins.trust(QUrl(c.named))) << c.name;
        }
        EXPECT_EQ(origins.isTrusted(QUrl(c.page)), c.trusted) << c.name;
    }
}

// A page the service names (its start page, an embedded page) is trusted as its own origin and no
// more: on shared hosting whose suffix the public list lacks, its registrable domain is every
// tenant's. The service's own domain still covers its sibling hosts.
TEST(TrustedOrigins, ANamedPageIsTrustedAsItsExactOriginOnly) {
    // A named origin keeps its scheme, host and port exactly. The same host on another port or
    // over http is refused, as are other hosts under its parent. The service's own registrable
    // domain still covers its siblings beside it.
    TrustedOrigins origins;
    origins.setServiceAddress(QUrl("https://api.example.com/v7"));
    // ASSERT rather than EXPECT: if either origin were refused, every row after it would check
    // nothing meaningful.
    ASSERT_TRUE(origins.trust(QUrl("https://orvane-lib.oss-cn-hangzhou.aliyuncs.com/index.html")));
    ASSERT_TRUE(origins.trust(QUrl("https://pages.example.net:8443/embed?x=1")));
    const struct {
        const char* page;
        bool trusted;
    } cases[] = {
        {"https://orvane-lib.oss-cn-hangzhou.aliyuncs.com/other", true},
        {"https://attacker.oss-cn-beijing.aliyuncs.com/", false},
        {"https://attacker.oss-cn-hangzhou.aliyuncs.com/", false},
        {"https://aliyuncs.com/", false},
        {"https://orvane-lib.oss-cn-hangzhou.aliyuncs.com:8443/", false},
        {"http://orvane-lib.oss-cn-hangzhou.aliyuncs.com/", false},
        {"https://pages.example.net:8443/other", true},
        {"https://pages.example.net/", false},
        {"https://help.example.net:8443/", false},
        {"https://api.example.com/x", true},
        {"https://account.example.com/signout", true},
        {"https://example.com/", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(origins.isTrusted(QUrl(c.page)), c.trusted) << c.page;
    }
}

// Domain coverage follows the callable too. After service moves, a sibling of the old domain is
// refused and one of the new domain accepted, with no further call.
TEST(TrustedOrigins, TheServicesDomainFollowsTheAddressInEffect) {
    TrustedOrigins origins;
    QUrl service("https://api.example.com/v7");
    origins.setServiceAddress([&] { return service; });
    EXPECT_TRUE(origins.isTrusted(QUrl("https://account.example.com/")));
    service = QUrl("https://api.portal.test/v7");
    EXPECT_FALSE(origins.isTrusted(QUrl("https://account.example.com/")));
    EXPECT_TRUE(origins.isTrusted(QUrl("https://account.portal.test/")));
}

}  // namespace
}  // namespace orvane
