#include <regex>

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "client/Client.h"
#include "client/ClientTestSupport.h"
#include "client/HttpTransfer.h"
#include "support/TestPlatform.h"
#include "support/standin/SelfSignedCertificate.h"
#include "support/standin/StandIn.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using test::FileReply;
using test::Reply;
using test::letters;
using test::trickleForEver;
using test::StandIn;
using Method = Client::HttpMethod;
using Portal = std::vector<std::string>;

// Builds a bare GET whose limits stay as constructed, so each test sets only the limit it
// exercises.
HttpRequest get(const std::string& url) {
    HttpRequest request;
    request.method = "GET";
    request.url = url;
    return request;
}

TEST(TransferLimits, AReplyLongerThanTheLimitFailsTheTransfer) {
    StandIn standIn;
    ASSERT_TRUE(standIn.isRunning());
    // Each case from repliesAroundALimit says whether it stays within the limit. One that does
    // must arrive as exactly 1000 letters, and one that doesn't must fail with the text naming the
    // limit in bytes.
    for (const auto& c : test::repliesAroundALimit(1000)) {
        SCOPED_TRACE(c.name);
        standIn.serveFile("/reply", c.file);
        auto request = get(standIn.origin() + "/reply");
        // maximumBytes equals the helper's argument, which keeps the expected body and the error
        // text in step with it.
        request.limits.maximumBytes = 1000;
        const auto reply = performTransfer(request);
        ASSERT_EQ(reply.hasValue(), c.withinLimit);
        if (reply) {
            EXPECT_EQ(reply.value().bytes, letters(1000));
        } else {
            EXPECT_EQ(reply.error(), "the reply is larger than 1000 bytes");
        }
    }
}

TEST(TransferLimits, ADeadlineEndsAReplyThatNeverEnds) {
    StandIn standIn;
    struct Case {
        const char* name;
        FileReply file;
        std::chrono::milliseconds deadline;
        bool transferred;
    };
    // The slow case sends "ab" one byte per chunk with 20 ms pauses, five times over. That is ten
    // bytes and about 200 ms, far inside 30 s, and the result must read "ababababab". The endless
    // trickle has to be stopped by its 300 ms deadline.
    const std::vector<Case> cases{
        {"a slow reply that ends in time",
         FileReply{
             .content = "ab", .withLength = false, .chunkSize = 1, .pause = 20ms, .repeat = 5},
         30s, true},
        {"a reply that never ends", trickleForEver(), 300ms, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        standIn.serveFile("/reply", c.file);
        auto request = get(standIn.origin() + "/reply");
        request.limits.deadline = c.deadline;
        const auto reply = performTransfer(request);
        ASSERT_EQ(reply.hasValue(), c.transferred);
        if (reply) {
            EXPECT_EQ(reply.value().bytes, "ababababab");
        }
    }
}

// A transfer slower than the minimum rate for the stated time fails with a text that says so,
// well before its deadline; one safely above the rate completes however long it takes.
TEST(TransferLimits, ATransferBelowTheMinimumRateFails) {
    StandIn standIn;
    struct Case {
        const char* name;
        FileReply file;
        bool transferred;
    };
    const std::vector<Case> cases{
        {"a few bytes, then a stall",
         FileReply{.content = letters(1000), .chunkSize = 10, .stallAfter = 10}, false},
        {"a trickle far below the rate", trickleForEver(), false},
        // About 20,000 bytes a second for three seconds, three times the time allowed below the
        // rate.
        {"a steady reply above the rate",
         FileReply{.content = letters(60000), .chunkSize = 2000, .pause = 100ms}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        standIn.serveFile("/reply", c.file);
        auto request = get(standIn.origin() + "/reply");
        // Together, idle and minimumRate form the window: staying under 1000 bytes a second for a
        // whole second fails, as the error text below repeats. The 10 min deadline is too far off
        // to end any case first.
        request.limits.idle = 1s;
        request.limits.minimumRate = 1000;
        request.limits.deadline = 10min;
        const auto reply = performTransfer(request);
        // On a mismatch the error text is printed, to show which limit ended the transfer.
        ASSERT_EQ(reply.hasValue(), c.transferred) << (reply ? "" : reply.error());
        if (reply) {
            // Only the steady case can succeed, so the expected body is its 60000 letters.
            EXPECT_EQ(reply.value().bytes, letters(60000));
        } else {
            EXPECT_EQ(reply.error(), "the transfer was slower than 1000 bytes a second for 1 s");
        }
    }
}

// The service pipeline against a never-ending flood and a never-ending trickle: each request
// fails as a network error does, with its transport line, and gives no answer.
TEST(TransferLimits, ServiceRequestsFailOnAFloodOrATrickleLikeANetworkError) {
    test::TestPlatform platform;
    QTemporaryDir folder;
    StandIn standIn;
    struct Case {
        const char* name;
        FileReply file;
        std::chrono::milliseconds deadline;
        std::string why;
    };
    // The flood serves 1,048,576 letters without a length and must be cut by the service's byte
    // ceiling. The trickle's reason is matched by ".+", so any non-empty text after the prefix
    // passes.
    const std::vector<Case> cases{
        // A deadline no machine reaches first: the size limit is the service's own.
        {"a flood, cut at the service's own size limit",
         FileReply{.content = letters(1 << 20), .withLength = false, .repeat = 0}, 10min,
         "the reply is larger than 67108864 bytes"},
        {"a trickle, cut at the deadline", trickleForEver(), 500ms, ".+"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        standIn.serveFile("/v7/portal", c.file);
        auto options = test::sessionOptions(standIn.apiBase(), folder);
        options.limits.deadline = c.deadline;
        Client::Session session(options);
        Client client(session);
        // Capturing starts here, so the single message expected is the failure of this one
        // request.
        test::LogCapture log;
        EXPECT_FALSE(client.getResponse<Portal>(Method::get, "/portal", 0));
        const auto messages = log.messages();
        ASSERT_EQ(messages.size(), 1u);
        // regex_match must cover the whole message: the method and path first, then the reason.
        EXPECT_TRUE(std::regex_match(messages[0], std::regex("fail to get /portal: " + c.why)))
            << messages[0];
        // The cache must exist yet hold nothing for the portal address, so a failed request leaves
        // no cached answer behind.
        ASSERT_NE(session.cache(), nullptr);
        EXPECT_FALSE(session.cache()->lookup(standIn.apiBase() + "/portal"));
    }
}

// The session's own fields ("X-App-SessionId" and the other "X-App-" headers) go to the
// service's origin only: a redirect to another origin is followed without them, for the rest of
// the chain. Redirects within the origin keep them.
TEST(TransferLimits, SessionHeadersStayWithTheServicesOrigin) {
    test::TestPlatform platform;
    auto context = std::make_shared<test::FakeApplicationContext>();
    test::ScopedApplicationContext scope(context);
    QTemporaryDir folder;
    StandIn service;
    StandIn other;
    // The service's own port reached under the host name localhost. The case that uses it expects
    // the session fields to be dropped, so it counts as another origin.
    const auto byName = "http://localhost:" + std::to_string(service.port()) + "/v7";
    const std::vector<std::string> ordinary{"Accept", "Content-Type", "User-Agent",
                                            "Accept-Language"};
    const std::vector<std::string> sessionFields{
        "X-App-Version", "X-App-SessionId", "X-App-Platform", "X-App-Source", "X-App-Parameters"};
    struct Case {
        const char* name;
        Method method;
        std::string path;       // asked of the service
        std::string target;     // where the service sends it
        int status;             // of the redirect
        StandIn* reached;       // who answers in the end
        std::string reachedAt;  // the path it is asked
        bool withSessionFields;
    };
    const std::vector<Case> cases{
        {"another port", Method::get, "/portal", other.apiBase() + "/portal", 302, &other,
         "/v7/portal", false},
        {"another host name for the same port", Method::get, "/portal", byName + "/document", 302,
         &service, "/v7/document", false},
        {"another origin, a POST kept by 307", Method::post, "/session",
         other.apiBase() + "/session", 307, &other, "/v7/session", false},
        {"there and back again", Method::get, "/portal", other.apiBase() + "/back", 302, &service,
         "/v7/document", false},
        {"the same origin", Method::get, "/portal", service.apiBase() + "/document", 302, &service,
         "/v7/document", true},
        {"the same origin, a relative target", Method::get, "/portal", "/v7/document", 302,
         &service, "/v7/document", true},
    };
    // Set once before the loop, because only the "there and back again" case ever reaches it.
    other.setReply("/v7/back", Reply::redirect(service.apiBase() + "/document"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.setReply("/v7" + c.path, Reply::redirect(c.target, c.status));
        // Both logs are cleared so requestsTo sees only this case's requests. The expected count
        // of one then also shows that no hop was sent twice.
        service.clearRequests();
        other.clearRequests();
        Client::Session session(test::sessionOptions(service.apiBase(), folder));
        // A known session id lets the checks below tell the carried value apart from its absence.
        session.setSessionId("secret-session");
        Client client(session);
        if (c.method == Method::post) {
            // The POST carries an empty body object, which must still reach the final target as
            // "{}" after the 307.
            EXPECT_TRUE(client.getResponse<Client::Empty>(c.method, c.path,
                                                          std::optional(Client::Empty{}), 0));
        } else {
            EXPECT_TRUE(client.getResponse<Client::Empty>(c.method, c.path, 0));
        }
        const auto arrived = c.reached->requestsTo(c.reachedAt);
        ASSERT_EQ(arrived.size(), 1u);
        const auto& request = arrived.front();
        EXPECT_EQ(request.method, c.method == Method::post ? "POST" : "GET");
        if (c.method == Method::post) {
            EXPECT_EQ(request.body, "{}");
        }
        // Ordinary headers must survive every hop, whatever the origin.
        for (const auto& name : ordinary) {
            EXPECT_TRUE(request.header(name)) << name;
        }
        for (const auto& name : sessionFields) {
            EXPECT_EQ(request.header(name).has_value(), c.withSessionFields) << name;
        }
        if (c.withSessionFields) {
            EXPECT_EQ(request.header("X-App-SessionId"), "secret-session");
        }
        // The first request, to the service itself, carried them all.
        const auto first = service.requestsTo("/v7" + c.path);
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first.front().header("X-App-SessionId"), "secret-session");
    }
}

// Redirects keep to the scheme rule of the first address, and never go from https to http.
TEST(TransferLimits, RedirectsKeepToTheSchemeRule) {
    QTemporaryDir certificateFolder;
    const auto certificate =
        test::SelfSignedCertificate::make(certificateFolder.path().toStdString());
    ASSERT_TRUE(certificate);
    StandIn secure(StandIn::Options{.certificate = certificate->certificate,
                                    .privateKey = certificate->privateKey});
    StandIn plain;
    plain.serveFile("/target", FileReply{"plain"});
    secure.serveFile("/target", FileReply{"secure"});
    struct Case {
        const char* name;
        StandIn* from;
        std::string target;
        std::optional<std::string> bytes;  // none: refused
    };
    const std::vector<Case> cases{
        {"http of this machine to https", &plain, secure.origin() + "/target", "secure"},
        {"http of this machine to http of this machine", &plain, plain.origin() + "/target",
         "plain"},
        {"https to https", &secure, secure.origin() + "/target", "secure"},
        {"https to http, even of this machine", &secure, plain.origin() + "/target", std::nullopt},
        {"http to http of another machine", &plain, "http://192.0.2.1:9/target", std::nullopt},
        {"another scheme", &plain, "ftp://127.0.0.1/target", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the plain log is cleared, since the refusal check below looks at it alone.
        plain.clearRequests();
        // Each case overwrites /moved on its source, so a redirect left from an earlier case never
        // applies.
        c.from->setReply("/moved", Reply::redirect(c.target));
        auto request = get(c.from->origin() + "/moved");
        // Trusting the self-signed certificate lets the https cases succeed, so a refusal can only
        // come from the scheme rule.
        request.certificateAuthorities = certificate->certificate;
        const auto reply = performTransfer(request);
        ASSERT_EQ(reply.hasValue(), c.bytes.has_value()) << (reply ? "" : reply.error());
        if (reply) {
            EXPECT_EQ(reply.value().bytes, *c.bytes);
        } else if (c.from == &secure) {
            EXPECT_TRUE(plain.requests().empty());
        }
    }
}

}  // namespace
}  // namespace orvane
