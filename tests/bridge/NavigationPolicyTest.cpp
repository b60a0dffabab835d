#include <gtest/gtest.h>

#include "bridge/NavigationPolicy.h"
#include "bridge/TrustedOrigins.h"

namespace orvane {
namespace {

TEST(NavigationPolicy, DecisionTable) {
    struct Case {
        const char* url;
        bool allow;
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
        const auto decision = navigation::decide(QUrl(c.url));
        EXPECT_EQ(decision.allow, c.allow) << c.url;
        EXPECT_EQ(decision.message, c.message) << c.url;
    }
}

TEST(NavigationPolicy, OnlyWebAddressesGoToTheDefaultBrowser) {
    EXPECT_TRUE(navigation::isWebAddress(QUrl("https://example.test/a")));
    EXPECT_TRUE(navigation::isWebAddress(QUrl("http://example.test/a")));
    for (const char* url : {"file:///tmp/x", "orvane://joinImagesViewModel", "mailto:a@b.test",
                            "javascript:alert(1)", "about:blank", "ftp://example.test/"}) {
        EXPECT_FALSE(navigation::isWebAddress(QUrl(url))) << url;
    }
}

TEST(TrustedOrigins, OriginsAndLoopback) {
    EXPECT_EQ(TrustedOrigins::originOf(QUrl("https://A.test/x?y")), "https://a.test:443");
    EXPECT_EQ(TrustedOrigins::originOf(QUrl("https://a.test:443/")), "https://a.test:443");
    EXPECT_EQ(TrustedOrigins::originOf(QUrl("http://127.0.0.1:8080/")), "http://127.0.0.1:8080");
    EXPECT_EQ(TrustedOrigins::originOf(QUrl("file:///x")), "");
    EXPECT_EQ(TrustedOrigins::originOf(QUrl("data:text/html,x")), "");

    TrustedOrigins origins;
    EXPECT_FALSE(origins.trust(QUrl("http://localhost:1/")));
    EXPECT_FALSE(origins.trust(QUrl("file:///x")));
    EXPECT_TRUE(origins.trust(QUrl("https://a.test/start")));
    EXPECT_TRUE(origins.isTrusted(QUrl("https://a.test/other")));
    EXPECT_FALSE(origins.isTrusted(QUrl("https://b.test/")));
    origins.setServiceAddress(QUrl("http://[::1]:5000/v7"));
    EXPECT_TRUE(origins.trust(QUrl("http://localhost:1/")));
    EXPECT_TRUE(origins.isTrusted(QUrl("http://localhost:1/page")));
    EXPECT_FALSE(origins.trust(QUrl("http://10.0.0.1/")));
    origins.setServiceAddress(QUrl("https://api.test/v7"));
    EXPECT_FALSE(origins.isTrusted(QUrl("http://localhost:1/page")));
}

TEST(TrustedOrigins, TheServiceAddressInEffectIsTrustedAndFollowed) {
    TrustedOrigins origins;
    EXPECT_FALSE(origins.isTrusted(QUrl("https://api.test/")));
    QUrl service("https://api.test/v7");
    origins.setServiceAddress([&] { return service; });
    EXPECT_TRUE(origins.isTrusted(QUrl("https://api.test/account")));
    EXPECT_FALSE(origins.isTrusted(QUrl("https://api.test:8443/")));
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

}  // namespace
}  // namespace orvane
