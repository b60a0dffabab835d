#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "client/Client.h"
#include "client/ClientTestSupport.h"
#include "support/standin/StandIn.h"

namespace orvane {
namespace {

// Two threads send requests through one session while changing its shared state; every request
// must carry a whole header table with a session id that some thread set. Also run under
// ThreadSanitizer (the tsan preset), which must find no race.
TEST(SessionConcurrency, TwoThreadsShareTheSessionSafely) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    test::StandIn standIn;
    ASSERT_TRUE(standIn.isRunning());
    Client::Session session(test::sessionOptions(standIn.apiBase(), folder));

    constexpr int kRequestsPerThread = 12;
    auto work = [&](const std::string& name) {
        for (int i = 0; i < kRequestsPerThread; ++i) {
            session.setSessionId(name + "-" + std::to_string(i));
            session.setAppKey(name);
            session.setTimeOffset(i);
            session.setBaseUrl(standIn.apiBase());
            const auto bytes = session.send(Client::HttpMethod::get, "/portal", std::nullopt, 60);
            EXPECT_TRUE(bytes.has_value());
            EXPECT_FALSE(session.sessionId().empty());
            EXPECT_FALSE(session.appKey().empty());
            EXPECT_GE(session.timeOffset(), 0);
            EXPECT_EQ(session.url("/portal"), standIn.apiBase() + "/portal");
        }
    };
    std::thread first(work, "first");
    std::thread second(work, "second");
    first.join();
    second.join();

    std::set<std::string> ids;
    for (const auto* name : {"first", "second"}) {
        for (int i = 0; i < kRequestsPerThread; ++i) {
            ids.insert(std::string(name) + "-" + std::to_string(i));
        }
    }
    const std::vector<std::string> expected{"Host",          "Accept",          "Content-Type",
                                            "User-Agent",    "X-App-SessionId", "Accept-Language",
                                            "X-App-Version", "X-App-Platform"};
    // Replies are cached for a minute, so each request after the first may be answered from the
    // cache; at least one reached the stand-in, and every one that did is whole.
    const auto requests = standIn.requests();
    ASSERT_FALSE(requests.empty());
    for (const auto& request : requests) {
        EXPECT_EQ(request.headerNames(), expected);
        EXPECT_TRUE(ids.contains(request.header("X-App-SessionId").value_or("")))
            << request.header("X-App-SessionId").value_or("");
    }
}

}  // namespace
}  // namespace orvane
