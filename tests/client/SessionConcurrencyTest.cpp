#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "client/ApplicationContext.h"
#include "client/Client.h"
#include "client/ClientTestSupport.h"
#include "client/TrackManager.h"
#include "support/standin/StandIn.h"

namespace orvane {
namespace {

// The tracking record each thread sets before its request: the request's "X-App-Source" and
// "X-App-Parameters" are what its own header table write took from it.
thread_local TrackManager t_track;

// An application whose tracking record is the calling thread's own.
class PerThreadContext final : public ApplicationContext {
public:
    HostSelection hostSelection() const override { return {}; }
    std::string hostVersion(ApplicationKind) const override { return {}; }
    std::string powerPointVersionYear() const override { return {}; }
    const TrackManager& trackManager() const override { return t_track; }
};

// Several threads send requests through one session at the same time (the stand-in answers each
// request only when every thread's request has arrived) while changing its shared state. Every
// request carries a whole header table, the tracking values that its own call wrote and a
// session id that some thread set. Expiry 0: no request is answered from the cache. Also run under
// ThreadSanitizer (the tsan preset), which must find no race.
TEST(SessionConcurrency, ConcurrentRequestsEachCarryTheirOwnCallsValues) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    test::StandIn standIn;
    ASSERT_TRUE(standIn.isRunning());
    test::ScopedApplicationContext scope(std::make_shared<PerThreadContext>());
    Client::Session session(test::sessionOptions(standIn.apiBase(), folder));

    constexpr std::size_t kThreads = 4;
    constexpr int kRounds = 6;
    standIn.holdRequests("/v7/portal", kThreads);
    auto work = [&](const std::string& name) {
        for (int i = 0; i < kRounds; ++i) {
            const auto call = name + "-" + std::to_string(i);
            t_track = TrackManager{call, call, "orvane.app", ""};
            session.setSessionId(call);
            session.setAppKey(name);
            session.setTimeOffset(i);
            session.setBaseUrl(standIn.apiBase());
            const auto bytes = session.send(Client::HttpMethod::get, "/portal",
                                            json::OrderedJson{{"call", call}}, 0);
            EXPECT_TRUE(bytes.has_value()) << call;
            EXPECT_FALSE(session.sessionId().empty());
            EXPECT_FALSE(session.appKey().empty());
            EXPECT_GE(session.timeOffset(), 0);
            EXPECT_EQ(session.url("/portal"), standIn.apiBase() + "/portal");
        }
    };
    std::vector<std::jthread> threads;
    for (std::size_t t = 0; t < kThreads; ++t) {
        threads.emplace_back(work, "thread" + std::to_string(t));
    }
    for (auto& thread : threads) {
        thread.join();
    }

    // Each round the threads' requests were all in flight together.
    EXPECT_EQ(standIn.heldGroups("/v7/portal"), static_cast<std::size_t>(kRounds));
    std::set<std::string> calls;
    for (std::size_t t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kRounds; ++i) {
            calls.insert("thread" + std::to_string(t) + "-" + std::to_string(i));
        }
    }
    const std::vector<std::string> expected{"Host",
                                            "Accept",
                                            "Content-Type",
                                            "User-Agent",
                                            "X-App-SessionId",
                                            "Accept-Language",
                                            "X-App-Version",
                                            "X-App-Platform",
                                            "X-App-Source",
                                            "X-App-Parameters"};
    const auto requests = standIn.requests();
    ASSERT_EQ(requests.size(), kThreads * kRounds);
    std::set<std::string> answered;
    for (const auto& request : requests) {
        ASSERT_TRUE(request.rawQuery.starts_with("call=")) << request.rawQuery;
        const auto call = request.rawQuery.substr(5);
        answered.insert(call);
        EXPECT_EQ(request.headerNames(), expected) << call;
        EXPECT_EQ(request.header("X-App-Source"), call);
        EXPECT_EQ(request.header("X-App-Parameters"),
                  R"({"clientId":")" + call + R"(","campaignSource":")" + call +
                      R"(","campaignName":"orvane.app","campaignMedium":""})");
        EXPECT_TRUE(calls.contains(request.header("X-App-SessionId").value_or("")))
            << request.header("X-App-SessionId").value_or("");
    }
    EXPECT_EQ(answered, calls);
}

}  // namespace
}  // namespace orvane
