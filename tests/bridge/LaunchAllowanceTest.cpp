#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/LaunchAllowance.h"

namespace orvane {
namespace {

// A page's asks, each "MILLISECONDS:VERDICT" after its first ask, where the verdict is L (launch),
// D (drop) or S (drop and say so): a few at once, then one a second; the first drop of a burst is
// said, and a burst ends only once the page has been quiet long enough to have its few at once
// again.
TEST(LaunchAllowance, AFewAtOnceThenOneASecondAndOneWordABurst) {
    struct Case {
        const char* name;
        const char* asks;
    };
    const std::vector<Case> cases{
        {"five at once", "0:L 0:L 0:L 0:L 0:L"},
        {"six at once: the sixth is said", "0:L 0:L 0:L 0:L 0:L 0:S"},
        {"a loop: one word for all it drops, one a second launched",
         "0:L 0:L 0:L 0:L 0:L 0:S 10:D 999:D 1000:L 1000:D 1500:D 2000:L 2001:D"},
        {"quiet long enough after a burst: a few at once again, and a new word",
         "0:L 0:L 0:L 0:L 0:L 0:S 5000:L 5000:L 5000:L 5000:L 5000:L 5000:S"},
        {"not quite quiet long enough: what has come back, and no new word",
         "0:L 0:L 0:L 0:L 0:L 0:S 4999:L 4999:L 4999:L 4999:L 4999:D"},
        {"one a second for ever", "0:L 1000:L 2000:L 3000:L 4000:L 5000:L 6000:L 7000:L 8000:L"},
        {"a page that asks now and then, faster than one a second",
         "0:L 300:L 600:L 900:L 1200:L 1500:L 1800:S"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LaunchAllowance allowance;
        const auto start = LaunchAllowance::Clock::now();
        std::istringstream asks(c.asks);
        std::string ask;
        while (asks >> ask) {
            const auto colon = ask.find(':');
            const auto at = std::chrono::milliseconds(std::stoi(ask.substr(0, colon)));
            const char verdict = ask.at(colon + 1);
            const auto expected = verdict == 'L'   ? LaunchAllowance::Verdict::launch
                                  : verdict == 'D' ? LaunchAllowance::Verdict::drop
                                                   : LaunchAllowance::Verdict::dropAndSay;
            EXPECT_EQ(allowance.ask(start + at), expected) << ask;
        }
    }
}

}  // namespace
}  // namespace orvane
