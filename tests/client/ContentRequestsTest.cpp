#include <gtest/gtest.h>

#include "client/FakeClientShell.h"
#include "client/HttpTransfer.h"

namespace orvane {
namespace {

using test::ClientOnStandIn;
using test::Reply;
using Json = nlohmann::ordered_json;

using ContentRequests = ClientOnStandIn;

// Builds a help request for one fixed id in en-US; when source is left empty, the query the tests
// expect carries no source parameter.
DocumentModel help(std::optional<std::string> source = std::nullopt) {
    return DocumentModel{"ExportImagesViewModel", std::move(source), "en-US"};
}

// A reply counts as answered if it is a success envelope or an error code with no actions, and
// then no browser address is opened.
TEST_F(ContentRequests, HelpDocument_AnsweredOpensNothingAndSendsTheQuery) {
    const std::vector<std::pair<const char*, Reply>> cases{
        {"success", Reply::envelope("")},
        {"an error code without actions", Reply::envelope("", 500, "failed")},
    };
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        standIn.clearRequests();
        standIn.setReply("/v7/document", reply);
        client->openDocument("/document", help("macOS/Unknown"));
        // openDocument finishes its work asynchronously, so the checks only hold after drain.
        test::drain();
        ASSERT_EQ(count("/v7/document"), 1U);
        EXPECT_EQ(standIn.requestsTo("/v7/document").front().rawQuery,
                  "id=ExportImagesViewModel&lang=en-US&source=macOS/Unknown");
        EXPECT_TRUE(platform.workspace.urls().empty());
    }
}

// If no usable answer comes back, the client opens the same path and query it would have sent,
// under the session's base URL.
TEST_F(ContentRequests, HelpDocument_UnansweredOpensTheSameAddressInTheBrowser) {
    const std::vector<std::pair<const char*, std::optional<Reply>>> cases{
        {"unreachable service", std::nullopt},
        {"an answer that does not decode", Reply::html("<p>help</p>")},
    };
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        // Workspace addresses build up across iterations and are never reset, so the test compares
        // against the count taken before this case.
        const auto before = platform.workspace.urls().size();
        if (reply) {
            session->setBaseUrl(standIn.apiBase());
            standIn.setReply("/v7/document", *reply);
        } else {
            session->setBaseUrl("http://127.0.0.1:1/v7");
        }
        client->openDocument("/document", help());
        test::drain();
        const auto opened = platform.workspace.urls();
        ASSERT_EQ(opened.size(), before + 1);
        // No source was given, so the browser address ends after lang, the same as the query.
        EXPECT_EQ(opened.back(),
                  session->baseUrl() + "/document?id=ExportImagesViewModel&lang=en-US");
    }
}

// A gotoUrl action in the answer decides the address, and the only thing opened is its data value.
TEST_F(ContentRequests, HelpDocument_AnsweredWithGotoUrlOpensTheActionsAddress) {
    standIn.setReply(
        "/v7/document",
        Reply::json(
            R"({"body":"","code":0,"actions":[{"type":"gotoUrl","data":"https://help.test/page"}]})"));
    client->openDocument("/document", help());
    test::drain();
    EXPECT_EQ(platform.workspace.urls(), std::vector<std::string>{"https://help.test/page"});
}

TEST_F(ContentRequests, HelpDocument_TheStandInOpensAHelpPageOfItsOwn) {
    client->openDocument("/document", help("macOS/Unknown"));
    test::drain();

    const std::string page =
        standIn.origin() + "/help?id=ExportImagesViewModel&lang=en-US&source=macOS/Unknown";
    EXPECT_EQ(platform.workspace.urls(), std::vector<std::string>{page});
    HttpRequest request;
    request.method = "GET";
    request.url = page;
    const auto reply = performTransfer(request);
    ASSERT_TRUE(reply.hasValue());
    EXPECT_EQ(reply.value().status, 200);
    EXPECT_NE(reply.value().bytes.find("<h1>Orvane help</h1>"), std::string::npos);
}

TEST_F(ContentRequests, Logout_ClosesTheAccountWindowTellsTheServiceAndReloads) {
    for (const bool reachable : {true, false}) {
        SCOPED_TRACE(reachable ? "reachable" : "unreachable");
        standIn.clearRequests();
        // Resetting the shell makes the counts and the call order apply to this iteration alone.
        shell.reset();
        session->setBaseUrl(reachable ? standIn.apiBase() : "http://127.0.0.1:1/v7");
        client->logout();
        // The logout request shows up only when the service can be reached, yet the rest of logout
        // runs either way.
        EXPECT_EQ(count("/v7/user/logout"), reachable ? 1U : 0U);
        // This is checked before drain, so the library reload happens synchronously inside
        // logout().
        EXPECT_EQ(shell.libraryReloads, 1);
        test::drain();
        // Closing the user window is queued, and it only shows after drain, after the reload.
        EXPECT_EQ(shell.userWindowCloses, 1);
        EXPECT_EQ(shell.calls, (std::vector<std::string>{"reloadLibrary", "closeUserWindow"}));
    }
}

// A button with no label decodes with an empty label and writes back without that key. An action
// type of "Open" is rejected, and then the whole list fails to decode.
TEST_F(ContentRequests, RibbonButtons_DecodeWithAbsentFields) {
    standIn.setReply("/v7/ribbon/library/buttons",
                     Reply::envelope(Json::array({{{"action", {{"type", "none"}}}}})));
    const auto buttons = client->ribbonButtons();
    ASSERT_TRUE(buttons);
    ASSERT_EQ(buttons->size(), 1U);
    EXPECT_FALSE(buttons->front().label);
    EXPECT_EQ(json::write(buttons->front()).dump(), R"({"action":{"type":"none"}})");

    standIn.setReply("/v7/ribbon/library/buttons",
                     Reply::envelope(Json::array({{{"action", {{"type", "Open"}}}}})));
    EXPECT_FALSE(client->ribbonButtons());
}

}  // namespace
}  // namespace orvane
