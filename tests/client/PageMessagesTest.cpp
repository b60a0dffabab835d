/*
 * Feeds JSON page messages to the client's handleMessage and counts what each one causes: account
 * window closes, logout requests seen by the StandIn server, library and client-web reloads, and
 * URLs opened through the platform workspace. Before each case the fixture's request log and shell
 * counters are reset. After handling, pending work is drained before the counters are read,
 * because the window closes only after the message has been handled. A message has no effect at
 * all if its event is in the wrong case, if its closeWindow is not a boolean, or if it is not a
 * JSON object. The record test checks that a decoded message writes back only its known, present
 * fields.
 */
#include <gtest/gtest.h>

#include "client/ClientMessage.h"
#include "client/FakeClientShell.h"

namespace orvane {
namespace {

using test::ClientOnStandIn;

using PageMessages = ClientOnStandIn;

TEST_F(PageMessages, EachMessageHasItsEffects) {
    struct Case {
        const char* message;
        int closes;
        std::size_t logouts;
        int libraryReloads;
        int clientWebReloads;
        std::vector<std::string> opened;
    };
    // Columns: message, window closes, logout requests, library reloads, client-web reloads, URLs
    // opened. kickedOff with closeWindow true expects 2 closes, one from the sign-out handling and
    // one from closeWindow. gotoUrl opens only an https URL that parses, given as text under
    // body.url. A space in it, a file, javascript or smb scheme, or a missing or non-text url
    // opens nothing, yet its closeWindow still applies.
    const std::vector<Case> cases{
        {R"({"event":"signedOut"})", 1, 1, 1, 0, {}},
        {R"({"event":"kickedOff"})", 1, 1, 1, 0, {}},
        {R"({"event":"signedOut","body":"a text"})", 1, 1, 1, 0, {}},
        {R"({"event":"kickedOff","body":42,"closeWindow":true})", 2, 1, 1, 0, {}},
        {R"({"event":"profileUpdated","closeWindow":true})", 1, 0, 1, 1, {}},
        {R"({"event":"bindingChanged","closeWindow":false})", 0, 0, 1, 1, {}},
        {R"({"event":"bindingChanged","extra":{"a":1}})", 0, 0, 1, 1, {}},
        {R"({"event":"subscriptionUpdated","closeWindow":true})", 1, 0, 0, 0, {}},
        {R"({"event":"signedIn"})", 0, 0, 0, 0, {}},
        {R"({"event":"unknown","closeWindow":null})", 0, 0, 0, 0, {}},
        {R"({"event":"gotoUrl","body":{"url":"https://example.test/a?b=1"}})",
         0,
         0,
         0,
         0,
         {"https://example.test/a?b=1"}},
        {R"({"event":"gotoUrl","body":{"url":"https://example.test/not a url"}})", 0, 0, 0, 0, {}},
        {R"({"event":"gotoUrl","closeWindow":true})", 1, 0, 0, 0, {}},
        {R"({"event":"gotoUrl","body":{}})", 0, 0, 0, 0, {}},
        {R"({"event":"gotoUrl","body":{"url":42}})", 0, 0, 0, 0, {}},
        {R"({"event":"gotoUrl","body":"https://example.test/a"})", 0, 0, 0, 0, {}},
        {R"({"event":"gotoUrl","body":{"url":"file:///etc/passwd"}})", 0, 0, 0, 0, {}},
        {R"x({"event":"gotoUrl","body":{"url":"javascript:alert(1)"},"closeWindow":true})x",
         1,
         0,
         0,
         0,
         {}},
        {R"({"event":"gotoUrl","body":{"url":"smb://host/share"}})", 0, 0, 0, 0, {}},
        // Ignored entirely, "closeWindow" included.
        {R"({"event":"SignedOut","closeWindow":true})", 0, 0, 0, 0, {}},
        {R"({"closeWindow":true})", 0, 0, 0, 0, {}},
        {R"({"event":"signedOut","closeWindow":"yes"})", 0, 0, 0, 0, {}},
        {R"(["signedOut"])", 0, 0, 0, 0, {}},
        {"signedOut", 0, 0, 0, 0, {}},
        {"", 0, 0, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        standIn.clearRequests();
        shell.reset();
        // The workspace keeps every URL opened in earlier cases, so only those added after this
        // index belong to the current case.
        const auto openedBefore = platform.workspace.urls().size();
        client->handleMessage(c.message);
        // The account window closes after the message has been handled.
        if (c.closes > 0) {
            EXPECT_EQ(shell.userWindowCloses, 0);
        }
        // Runs the deferred work, including any pending window close, so the counts below are
        // final.
        test::drain();
        EXPECT_EQ(shell.userWindowCloses, c.closes);
        EXPECT_EQ(count("/v7/user/logout"), c.logouts);
        EXPECT_EQ(shell.libraryReloads, c.libraryReloads);
        EXPECT_EQ(shell.clientWebReloads, c.clientWebReloads);
        // No message, valid or not, reloads the browser view.
        EXPECT_EQ(shell.browserReloads, 0);
        const auto opened = platform.workspace.urls();
        EXPECT_EQ(std::vector<std::string>(opened.begin() + openedBefore, opened.end()), c.opened);
    }
}

// Decoding ignores the unknown key "x" and keeps the three known fields. Writing gives event,
// body, closeWindow in that order, and leaves out an unset body and closeWindow entirely.
TEST(PageMessageRecord, DecodesStrictlyAndWritesPresentFields) {
    const auto message = json::decode<Client::Message<Client::GotoUrlBody>>(
        R"({"event":"gotoUrl","body":{"url":"https://a.test"},"closeWindow":false,"x":1})");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->event, Client::MessageKind::gotoUrl);
    EXPECT_EQ(message->body->url, "https://a.test");
    EXPECT_EQ(message->closeWindow, false);
    EXPECT_EQ(json::write(*message).dump(),
              R"({"event":"gotoUrl","body":{"url":"https://a.test"},"closeWindow":false})");
    Client::Message<Client::Empty> bare;
    bare.event = Client::MessageKind::signedIn;
    EXPECT_EQ(json::write(bare).dump(), R"({"event":"signedIn"})");
}

}  // namespace
}  // namespace orvane
