// The file fetcher's queue under a page that queues thousands of downloads: with 100 to 10,000
// fetches waiting behind four held transfers, the time per fetch to ask for one more, and the time
// per fetch until every waiting fetch has completed once the page's cancellation is set (and the
// transfers held by another page end). A queue
// whose steps walk everything that waits grows with the number waiting; the figures should stay
// flat.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "client/ContentFetcher.h"
#include "support/standin/StandIn.h"

namespace {

using Clock = std::chrono::steady_clock;

double microseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::micro>(duration).count();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    using namespace orvane;
    test::StandIn standIn;
    constexpr int kMore = 200;
    std::printf("%8s %22s %22s\n", "waiting", "ask one more (us)", "cancel, per fetch (us)");
    int round = 0;
    for (const int waiting : {100, 1000, 3000, 10000}) {
        QTemporaryDir folder;
        ContentFetcher::Options options;
        options.folder = folder.path().toStdString();
        options.maximumTransfers = 4;
        ContentFetcher fetcher(options);
        const auto page = std::make_shared<DownloadCancellation>();
        std::atomic<int> completed{0};
        const auto count = [&completed](const FetchOutcome&) { ++completed; };
        // Another page's, holding every transfer.
        const auto other = std::make_shared<DownloadCancellation>();

        std::vector<std::string> held;
        for (int i = 0; i < 4; ++i) {
            held.push_back("/held/" + std::to_string(round) + "-" + std::to_string(i) + ".pptx");
            standIn.holdRequests(held.back());
            fetcher.getContent(standIn.origin() + held.back(), nullptr, nullptr, other);
        }
        for (const auto& path : held) {
            if (!standIn.waitForHeld(path, 1, std::chrono::seconds(30))) {
                std::fprintf(stderr, "the held transfers did not start\n");
                return 1;
            }
        }
        const auto url = [&](const char* kind, int i) {
            return standIn.origin() + "/files/" + std::to_string(round) + "/" + kind +
                   std::to_string(i) + ".pptx";
        };
        for (int i = 0; i < waiting; ++i) {
            fetcher.getContent(url("w", i), nullptr, count, page);
        }
        const auto asking = Clock::now();
        for (int i = 0; i < kMore; ++i) {
            fetcher.getContent(url("m", i), nullptr, count, page);
        }
        const double askPerFetch = microseconds(Clock::now() - asking) / kMore;

        const int total = waiting + kMore;
        const auto cancelling = Clock::now();
        page->cancel();
        // The other page's transfers end: a queue that still holds the cancelled fetches now
        // runs them.
        for (const auto& path : held) {
            standIn.releaseHeld(path);
        }
        while (completed.load() < total) {
            std::this_thread::yield();
        }
        const double cancelPerFetch = microseconds(Clock::now() - cancelling) / total;
        std::printf("%8d %22.2f %22.2f\n", waiting, askPerFetch, cancelPerFetch);
        std::fflush(stdout);
        ++round;
    }
    return 0;
}
