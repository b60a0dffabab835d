/*
 * Checks isLoopbackHost against a table pairing each host with whether it must count as this
 * machine. The table covers the whole 127 range, ::1 and its IPv4-mapped forms, localhost in any
 * letter case, and the shortened numeric IPv4 forms, alongside look-alikes that must be refused.
 */
#include <gtest/gtest.h>

#include "platform/Loopback.h"

namespace {

// One row of the table: the host text as given, and the answer expected for it.
struct LoopbackCase {
    const char* host;
    bool loopback;
};

// Every check of "is this host this machine" answers from this table.
const std::vector<LoopbackCase> kLoopbackCases{
    {"127.0.0.1", true},
    {"127.0.0.0", true},
    {"127.255.255.254", true},
    {"127.12.34.56", true},
    {"::1", true},
    {"[::1]", true},
    {"0:0:0:0:0:0:0:1", true},
    {"::ffff:127.0.0.1", true},
    {"[::ffff:127.0.0.1]", true},
    {"[::ffff:7f00:1]", true},
    {"localhost", true},
    {"LocalHost", true},
    // The shortened and numeric forms a connection reads as 127.0.0.1.
    {"127.1", true},
    {"0x7f.1", true},
    {"0177.0.0.1", true},
    {"2130706433", true},
    {"128.0.0.1", false},
    {"126.255.255.255", false},
    {"0.0.0.0", false},
    {"10.0.0.1", false},
    {"::", false},
    {"::2", false},
    {"::ffff:128.0.0.1", false},
    {"::ffff:10.0.0.1", false},
    {"localhost.evil.example", false},
    {"evil.localhost", false},
    {"localhost.", false},
    {"127.0.0.1.evil.example", false},
    {"127.0.0.1 evil.example", false},
    {"0x7f.1x", false},
    {"127.0.0.256", false},
    {"", false},
};

TEST(Loopback, HostTable) {
    for (const auto& c : kLoopbackCases) {
        // Printing the host between quotes names the failing row and makes empty or space-holding
        // hosts visible.
        EXPECT_EQ(orvane::platform::isLoopbackHost(c.host), c.loopback) << '"' << c.host << '"';
    }
}

}  // namespace
