/*
 * Runs Client's whole request path against a local StandIn HTTP service. It covers the headers
 * sent, data placed in the body or the query, decoding of replies, the response cache and its
 * folder, TLS verification, redirect rules, and what is logged on each failure. The
 * RequestPipeline fixture owns a TestPlatform, a temporary folder and a running StandIn. Each test
 * builds its own Session and a Client over it, then reads back what the service recorded. Failures
 * are checked through a LogCapture created just before the calls whose lines the test inspects.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "client/Client.h"
#include "client/ClientTestSupport.h"
#include "client/HttpTransfer.h"
#include "support/LogCapture.h"
#include "support/TestPlatform.h"
#include "support/standin/SelfSignedCertificate.h"
#include "support/standin/StandIn.h"

namespace orvane {
namespace {

using test::Reply;
using test::StandIn;
using Method = Client::HttpMethod;
using Portal = std::vector<std::string>;

// Request data whose JSON form is given as is.
struct JsonData {
    // Wraps a ready-made OrderedJson as request data, which the client reads through toJson().
    json::OrderedJson value;
    json::OrderedJson toJson() const { return value; }
};

// The header names a request carried, leaving out what the transfer adds itself.
std::vector<std::string> namedHeaders(const test::RecordedRequest& request) {
    std::vector<std::string> names;
    for (const auto& name : request.headerNames()) {
        // Host and Content-Length are dropped because the transfer adds them itself. The rest are
        // compared in order, so an extra, missing or reordered header fails the test.
        if (name != "Host" && name != "Content-Length") {
            names.push_back(name);
        }
    }
    return names;
}

// The members are built in declaration order, so the platform exists before the folder and the
// service start.
class RequestPipeline : public ::testing::Test {
protected:
    // Every test runs with LC_ALL set to en_GB.UTF-8, while the requests below are still expected
    // to carry Accept-Language en-US.
    RequestPipeline() {
        ::setenv("LC_ALL", "en_GB.UTF-8", 1);
        EXPECT_TRUE(folder.isValid());
        EXPECT_TRUE(standIn.isRunning());
    }

    Client::Session::Options options() const {
        // Session options built by test::sessionOptions from this service's API base and the
        // temporary folder.
        return test::sessionOptions(standIn.apiBase(), folder);
    }

    test::TestPlatform platform;
    QTemporaryDir folder;
    StandIn standIn;
};

TEST_F(RequestPipeline, GetAndPostCarryExactlyTheNamedHeaders) {
    struct Case {
        const char* name;
        bool withApplication;
        std::vector<std::string> expected;
    };
    // The two rows differ only in whether an application context is installed. With one,
    // X-App-Source and X-App-Parameters follow the seven common headers, and X-App-Platform reads
    // macOS/Keynote instead of macOS/Unknown.
    const std::vector<Case> cases{
        {"without an application",
         false,
         {"Accept", "Content-Type", "User-Agent", "Accept-Language", "X-App-Version",
          "X-App-SessionId", "X-App-Platform"}},
        {"with an application",
         true,
         {"Accept", "Content-Type", "User-Agent", "Accept-Language", "X-App-Version",
          "X-App-SessionId", "X-App-Platform", "X-App-Source", "X-App-Parameters"}},
    };
    for (const auto& c : cases) {
        auto context = std::make_shared<test::FakeApplicationContext>();
        context->selection.keynoteSelected = true;
        // A null context means no application is installed for this row; the scope holds only for
        // the row.
        test::ScopedApplicationContext scope(c.withApplication ? context : nullptr);
        standIn.clearRequests();
        Client::Session session(options());
        Client client(session);
        // One GET and one POST per row, so both methods are checked against the same header list.
        EXPECT_TRUE(client.getResponse<Portal>(Method::get, "/portal", 0)) << c.name;
        EXPECT_TRUE(client.getResponse<Client::Empty>(Method::post, "/user/logout", 0)) << c.name;

        const auto requests = standIn.requests();
        ASSERT_EQ(requests.size(), 2u) << c.name;
        for (const auto& request : requests) {
            EXPECT_EQ(namedHeaders(request), c.expected) << c.name << " " << request.method;
            // User-Agent and X-App-SessionId are present in the list even though their values are
            // empty.
            EXPECT_EQ(request.header("User-Agent"), "") << c.name;
            EXPECT_EQ(request.header("X-App-SessionId"), "") << c.name;
            EXPECT_EQ(request.header("Accept"), "application/json");
            EXPECT_EQ(request.header("Content-Type"), "application/json; charset=utf-8");
            EXPECT_EQ(request.header("Accept-Language"), "en-US");
            EXPECT_EQ(request.header("X-App-Version"), "1.0.0");
            EXPECT_EQ(request.header("X-App-Platform"),
                      c.withApplication ? "macOS/Keynote" : "macOS/Unknown");
        }
        EXPECT_EQ(requests[0].method, "GET");
        EXPECT_EQ(requests[0].path, "/v7/portal");
        EXPECT_EQ(requests[1].method, "POST");
        EXPECT_EQ(requests[1].path, "/v7/user/logout");
        if (c.withApplication) {
            // Only the first request, the GET, has these values checked; the header list above
            // covers both requests.
            EXPECT_EQ(requests[0].header("X-App-Source"), "orvane");
            EXPECT_EQ(requests[0].header("X-App-Parameters"),
                      R"({"clientId":"CLIENT-ID","campaignSource":"orvane",)"
                      R"("campaignName":"orvane.app","campaignMedium":""})");
        }
    }
}

TEST_F(RequestPipeline, DataBecomesABodyOrAQueryByMethod) {
    Client::Session session(options());
    Client client(session);
    const JsonData data{{{"name", "a b"}, {"tags", {"x", "y"}}}};
    const std::string body = R"({"name":"a b","tags":["x","y"]})";
    const std::string query = "name=a%20b&tags%5B%5D=x&tags%5B%5D=y";
    struct Case {
        Method method;
        const char* sent;
        bool asQuery;
    };
    // GET and DELETE carry the data as the query, with no body. POST, PUT and PATCH send it as
    // compact JSON in the body, with no query at all.
    const std::vector<Case> cases{
        {Method::get, "GET", true},      {Method::delete_, "DELETE", true},
        {Method::post, "POST", false},   {Method::put, "PUT", false},
        {Method::patch, "PATCH", false},
    };
    for (const auto& c : cases) {
        standIn.clearRequests();
        // Expiry 0 keeps the cache out of the way, so every row reaches the service.
        client.getResponse<Client::Empty>(c.method, "/document", std::optional(data), 0);
        const auto requests = standIn.requests();
        ASSERT_EQ(requests.size(), 1u) << c.sent;
        EXPECT_EQ(requests[0].method, c.sent);
        EXPECT_EQ(requests[0].path, "/v7/document");
        EXPECT_EQ(requests[0].hasQuery, c.asQuery) << c.sent;
        EXPECT_EQ(requests[0].rawQuery, c.asQuery ? query : "") << c.sent;
        EXPECT_EQ(requests[0].body, c.asQuery ? "" : body) << c.sent;
    }
}

TEST_F(RequestPipeline, WorkedQueryExamplesReachTheServiceByteForByte) {
    Client::Session session(options());
    Client client(session);
    struct Case {
        const char* name;
        const char* uri;
        std::optional<json::OrderedJson> data;
        const char* path;
        std::optional<std::string> query;  // none: no "?" at all
    };
    // These are the same rows as the URL test, checked as the service received them. An empty
    // object sends a bare '?' (hasQuery true, rawQuery empty), while no data sends no '?'.
    const std::vector<Case> cases{
        {"help document", "/document", json::OrderedJson{{"id", "a b"}, {"lang", "en-US"}},
         "/v7/document", "id=a%20b&lang=en-US"},
        {"arrays and booleans", "/x",
         json::OrderedJson{{"tags", {"x", "y"}}, {"page", 2}, {"flag", true}}, "/v7/x",
         "flag=true&page=2&tags%5B%5D=x&tags%5B%5D=y"},
        {"nesting and order", "/x",
         json::OrderedJson{{"b", 1},
                           {"B", 2},
                           {"a", {{"k", "v"}}},
                           {"z", json::OrderedJson::array({json::OrderedJson::array({1, 2})})},
                           {"e", json::OrderedJson::array()}},
         "/v7/x", "B=2&a%5Bk%5D=v&b=1&z%5B%5D%5B%5D=1&z%5B%5D%5B%5D=2"},
        {"empty object", "/x", json::OrderedJson::object(), "/v7/x", ""},
        {"no data", "/x", std::nullopt, "/v7/x", std::nullopt},
    };
    for (const auto& c : cases) {
        standIn.clearRequests();
        const auto data = c.data ? std::optional(JsonData{*c.data}) : std::nullopt;
        client.getResponse<Client::Empty>(Method::get, c.uri, data, 0);
        const auto requests = standIn.requests();
        ASSERT_EQ(requests.size(), 1u) << c.name;
        EXPECT_EQ(requests[0].path, c.path) << c.name;
        EXPECT_EQ(requests[0].hasQuery, c.query.has_value()) << c.name;
        EXPECT_EQ(requests[0].rawQuery, c.query.value_or("")) << c.name;
    }
}

TEST_F(RequestPipeline, LogoutIsSentWithoutBodyOrQuery) {
    Client::Session session(options());
    Client client(session);
    const auto answer = client.getResponse<Client::Empty>(Method::post, "/user/logout", 0);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->code, 0);
    const auto requests = standIn.requestsTo("/v7/user/logout");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].hasQuery);
    EXPECT_EQ(requests[0].body, "");
    // A POST with no data still states a zero length rather than leaving the length out.
    EXPECT_EQ(requests[0].header("Content-Length"), "0");
}

TEST_F(RequestPipeline, ThePortalAnswerIsDecoded) {
    Client::Session session(options());
    Client client(session);
    const auto answer = client.getResponse<Portal>(Method::get, "/portal", 0);
    ASSERT_TRUE(answer);
    // The StandIn portal answers with a one-item list holding its own origin.
    EXPECT_EQ(answer->body, Portal{standIn.origin()});
    EXPECT_EQ(answer->code, 0);
    EXPECT_EQ(answer->message, "ok");
}

TEST_F(RequestPipeline, AClosedPortLogsTheTransportLineAndGivesNoAnswer) {
    StandIn closed;
    const auto base = closed.apiBase();
    // The address comes from a service that is then stopped, so nothing listens there when the
    // request is made.
    closed.stop();
    test::LogCapture log;
    Client::Session session(test::sessionOptions(base, folder));
    Client client(session);
    EXPECT_FALSE(client.getResponse<Portal>(Method::get, "/portal", 0));
    const auto messages = log.messages();
    // A transport failure gives no answer and logs exactly one line that names the path.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(std::regex_match(messages[0], std::regex("fail to get /portal: .+")))
        << messages[0];
}

TEST_F(RequestPipeline, AnHtmlErrorPageLogsTheDecodeLineAndIsCachedAllTheSame) {
    const std::string page = "<html><body>Internal error</body></html>";
    standIn.setReply("/v7/portal", Reply::html(page, 500));
    Client::Session session(options());
    Client client(session);
    test::LogCapture log;
    // A 500 with an HTML page fails to decode. With expiry 60 the raw page is still stored, so the
    // cache keeps whatever came back without checking that it decodes.
    EXPECT_FALSE(client.getResponse<Portal>(Method::get, "/portal", 60));
    const auto messages = log.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(std::regex_match(messages[0], std::regex("fail to decode response: .+")))
        << messages[0];
    ASSERT_NE(session.cache(), nullptr);
    // The cache key is the full request URL, API base included.
    EXPECT_EQ(session.cache()->lookup(standIn.apiBase() + "/portal"), page);
}

TEST_F(RequestPipeline, AnAnswerOfAnotherShapeGivesNoAnswer) {
    // A well-formed envelope whose body is an object, not a list of texts, fails with one fixed
    // decode line.
    standIn.setReply("/v7/portal", Reply::envelope({{"not", "a list"}}));
    Client::Session session(options());
    Client client(session);
    test::LogCapture log;
    EXPECT_FALSE(client.getResponse<Portal>(Method::get, "/portal", 0));
    EXPECT_EQ(log.messages(),
              std::vector<std::string>{"fail to decode response: the reply is not an answer of the "
                                       "expected form"});
}

TEST_F(RequestPipeline, APositiveExpiryAnswersTheSameUrlFromTheCache) {
    Client::Session session(options());
    Client client(session);
    // The cache key holds the URL only, and a POST body is not part of the URL. The second POST
    // with n:2 is therefore answered from the first reply, and one request reaches the service.
    const auto first = client.getResponse<Client::Empty>(Method::post, "/session",
                                                         std::optional(JsonData{{{"n", 1}}}), 60);
    const auto second = client.getResponse<Client::Empty>(Method::post, "/session",
                                                          std::optional(JsonData{{{"n", 2}}}), 60);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->toJson(), first->toJson());
    EXPECT_EQ(standIn.requests().size(), 1u);

    // Another query is another address.
    client.getResponse<Client::Empty>(Method::get, "/document",
                                      std::optional(JsonData{{{"id", "a"}}}), 60);
    client.getResponse<Client::Empty>(Method::get, "/document",
                                      std::optional(JsonData{{{"id", "b"}}}), 60);
    // The repeated id=a has the same URL as the first call and is served from the cache, so two
    // requests reach the service.
    client.getResponse<Client::Empty>(Method::get, "/document",
                                      std::optional(JsonData{{{"id", "a"}}}), 60);
    EXPECT_EQ(standIn.requestsTo("/v7/document").size(), 2u);
}

TEST_F(RequestPipeline, ExpiryZeroSendsEveryRequestAndWritesNothingToDisk) {
    Client::Session session(options());
    Client client(session);
    EXPECT_TRUE(client.getResponse<Portal>(Method::get, "/portal", 0));
    EXPECT_TRUE(client.getResponse<Portal>(Method::get, "/portal", 0));
    EXPECT_EQ(standIn.requestsTo("/v7/portal").size(), 2u);
    ASSERT_NE(session.cache(), nullptr);
    // Expiry 0 neither reads nor writes the cache: both requests were sent, and nothing is stored
    // in memory or on disk.
    EXPECT_EQ(session.cache()->diskBytes(), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(session.cache()->folder()));
}

TEST_F(RequestPipeline, WithoutACacheEveryRequestRunsAndDecodes) {
    auto settings = options();
    settings.withCache = false;
    Client::Session session(settings);
    Client client(session);
    // With withCache false, cache() is null and the expiry of 60 has no effect.
    EXPECT_EQ(session.cache(), nullptr);
    EXPECT_TRUE(client.getResponse<Portal>(Method::get, "/portal", 60));
    EXPECT_TRUE(client.getResponse<Portal>(Method::get, "/portal", 60));
    EXPECT_EQ(standIn.requestsTo("/v7/portal").size(), 2u);
}

TEST_F(RequestPipeline, ACacheFolderThatCannotBeMadeLeavesRequestsWorking) {
    auto settings = options();
    const auto blocker = folder.filePath("file").toStdString();
    // A plain file where a folder is needed means the cache folder cannot be made; the session
    // then runs without a cache instead of failing.
    std::ofstream(blocker) << "x";
    settings.cache.folder = std::filesystem::path(blocker) / "cache";
    Client::Session session(settings);
    Client client(session);
    EXPECT_EQ(session.cache(), nullptr);
    EXPECT_TRUE(client.getResponse<Portal>(Method::get, "/portal", 0));
}

// A documents folder that everyone may change is no place for the service's answers: nothing is
// made there, the session works without a response cache (every request goes to the service),
// and one line of the log says why.
TEST_F(RequestPipeline, ADocumentsFolderOthersMayChangeLeavesTheSessionWithoutACache) {
    const std::filesystem::path userHome = folder.filePath("home").toStdString();
    const auto documents = userHome / "Documents";
    std::filesystem::create_directories(documents);
    // Mode 0777 lets every user change the folder, and that is what makes the session refuse it.
    ASSERT_EQ(::chmod(documents.c_str(), 0777), 0);
    const std::string homeBefore = std::getenv("HOME");
    ::setenv("HOME", userHome.c_str(), 1);
    // Restores HOME when the test ends, including when an assertion returns early.
    struct PutBack {
        std::string home;
        ~PutBack() { ::setenv("HOME", home.c_str(), 1); }
    } putBack{homeBefore};
    auto settings = options();
    // With no cache folder given, the session chooses one from HOME; the log line checked below
    // names the Documents folder made above.
    settings.cache.folder.reset();
    test::LogCapture log;
    {
        // The session lives only inside this block, so it is gone before the folder is checked for
        // contents.
        Client::Session session(settings);
        EXPECT_EQ(session.cache(), nullptr);
        Client client(session);
        EXPECT_TRUE(client.getResponse<Portal>(Method::get, "/portal", 60));
        EXPECT_TRUE(client.getResponse<Portal>(Method::get, "/portal", 60));
        EXPECT_EQ(standIn.requestsTo("/v7/portal").size(), 2u);
    }
    EXPECT_TRUE(std::filesystem::is_empty(documents));
    std::vector<std::string> said;
    // Only log lines naming the Documents path count; other lines may appear.
    for (const auto& message : log.messages()) {
        if (message.find(documents.string()) != std::string::npos) {
            said.push_back(message);
        }
    }
    ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(log.messages());
    EXPECT_NE(said.front().find("without a response cache"), std::string::npos) << said.front();
    EXPECT_NE(said.front().find("chmod "), std::string::npos) << said.front();
}

TEST_F(RequestPipeline, ASelfSignedHttpsServiceIsRefused) {
    // The certificate is made in the temporary folder and served over HTTPS on 127.0.0.1.
    const auto certificate = test::SelfSignedCertificate::make(folder.path().toStdString());
    ASSERT_TRUE(certificate);
    StandIn::Options https;
    https.certificate = certificate->certificate;
    https.privateKey = certificate->privateKey;
    StandIn secure(https);
    ASSERT_TRUE(secure.isRunning());
    ASSERT_TRUE(secure.apiBase().starts_with("https://127.0.0.1:"));

    test::LogCapture log;
    Client::Session session(test::sessionOptions(secure.apiBase(), folder));
    Client client(session);
    EXPECT_FALSE(client.getResponse<Portal>(Method::get, "/portal", 0));
    // The service records nothing, so the refusal comes before any request is received.
    EXPECT_TRUE(secure.requests().empty());
    const auto messages = log.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].starts_with("fail to get /portal: ")) << messages[0];

    // The same service is reached once its certificate is trusted: verification is what refused it.
    auto trusting = test::sessionOptions(secure.apiBase(), folder);
    // Adding the certificate as an authority is the only change between the two sessions.
    trusting.certificateAuthorities = certificate->certificate;
    Client::Session trusted(trusting);
    Client trustedClient(trusted);
    const auto answer = trustedClient.getResponse<Portal>(Method::get, "/portal", 0);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, Portal{secure.origin()});
}

TEST_F(RequestPipeline, OnlyHttpAndHttpsToPermittedAddressesAreFollowed) {
    struct Case {
        const char* name;
        std::string location;
        bool answered;
    };
    // Only the first row, a redirect to this service's own address, is followed. Plain http
    // elsewhere, a file URL, and ftp even to this machine are refused, so only the first request
    // is recorded.
    const std::vector<Case> cases{
        {"another path on this machine", standIn.apiBase() + "/ribbon/library/buttons", true},
        {"plain http elsewhere", "http://192.0.2.1/v7/portal", false},
        {"a file", "file:///etc/passwd", false},
        {"ftp on this machine", "ftp://127.0.0.1:" + std::to_string(standIn.port()) + "/x", false},
    };
    for (const auto& c : cases) {
        standIn.clearRequests();
        standIn.setReply("/v7/portal", Reply::redirect(c.location));
        Client::Session session(options());
        Client client(session);
        test::LogCapture log;
        const auto answer = client.getResponse<Client::Empty>(Method::get, "/portal", 0);
        EXPECT_EQ(answer.has_value(), c.answered) << c.name;
        const auto messages = log.messages();
        if (!c.answered) {
            ASSERT_EQ(messages.size(), 1u) << c.name;
            EXPECT_TRUE(messages[0].starts_with("fail to get /portal: ")) << messages[0];
            EXPECT_EQ(standIn.requests().size(), 1u) << c.name;
        }
    }
}

TEST_F(RequestPipeline, A303TurnsThePostIntoAGetAndEndlessRedirectsStop) {
    standIn.setReply("/v7/session", Reply::redirect(standIn.apiBase() + "/portal", 303));
    Client::Session session(options());
    Client client(session);
    EXPECT_TRUE(client.getResponse<Portal>(Method::post, "/session",
                                           std::optional(JsonData{{{"n", 1}}}), 0));
    const auto requests = standIn.requests();
    ASSERT_EQ(requests.size(), 2u);
    // A 303 after a POST makes the second request a GET with no body.
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].body, "");

    standIn.clearRequests();
    // The portal now redirects to itself. The service sees the first request plus one per redirect
    // followed, kMaximumRedirects + 1 in all, and then one line is logged.
    standIn.setReply("/v7/portal", Reply::redirect(standIn.apiBase() + "/portal"));
    test::LogCapture log;
    EXPECT_FALSE(client.getResponse<Portal>(Method::get, "/portal", 0));
    EXPECT_EQ(standIn.requests().size(), static_cast<std::size_t>(kMaximumRedirects + 1));
    EXPECT_EQ(log.messages(), std::vector<std::string>{"fail to get /portal: too many redirects"});
}

TEST_F(RequestPipeline, PlainHttpToAnotherMachineIsNeverSent) {
    // A plain http base on another machine is refused before anything is sent, with its own log
    // line.
    Client::Session session(test::sessionOptions("http://192.0.2.1/v7", folder));
    Client client(session);
    test::LogCapture log;
    EXPECT_FALSE(client.getResponse<Portal>(Method::get, "/portal", 0));
    EXPECT_EQ(log.messages(),
              std::vector<std::string>{
                  "fail to get /portal: plain http is only allowed to this machine"});
}

TEST_F(RequestPipeline, SessionIdsAndKeysNeverReachTheLog) {
    // The body is a text, not a list, so decoding fails. The log must still hold no part of the
    // session id or the app key, although the id does go out in its header.
    standIn.setReply("/v7/portal", Reply::json(R"({"body":"secret-session-id"})"));
    Client::Session session(options());
    Client client(session);
    session.setSessionId("secret-session-id");
    session.setAppKey("secret-app-key");
    test::LogCapture log;
    EXPECT_FALSE(client.getResponse<Portal>(Method::get, "/portal", 0));
    EXPECT_EQ(standIn.requests().at(0).header("X-App-SessionId"), "secret-session-id");
    const auto text = log.text();
    EXPECT_NE(text.find("fail to decode response"), std::string::npos);
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
}

}  // namespace
}  // namespace orvane
