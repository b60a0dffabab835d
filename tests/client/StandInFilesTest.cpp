#include <gtest/gtest.h>

#include "client/HttpTransfer.h"
#include "support/standin/StandIn.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using test::FileReply;

// The same 5000-letter body is used both as the content sent and as the bytes expected, so the two
// are compared letter for letter.
std::string content() {
    return test::letters(5000);
}

// The stand-in serves files as downloads will meet them.
TEST(StandInFiles, ServesWithAndWithoutLengthSlowlyAndWithErrors) {
    test::StandIn standIn;
    ASSERT_TRUE(standIn.isRunning());
    struct Case {
        const char* name;
        FileReply file;
        bool transferred;
        long status;
        std::string bytes;
    };
    // A cut-off transfer, with or without a length, is expected to give no value at all rather
    // than a partial body, so its status and bytes are never checked.
    const std::vector<Case> cases{
        {"with a length", FileReply{content()}, true, 200, content()},
        {"without a length", FileReply{.content = content(), .withLength = false}, true, 200,
         content()},
        {"slowly, in small chunks",
         FileReply{.content = content(), .chunkSize = 1000, .pause = 20ms}, true, 200, content()},
        {"an error status", FileReply{.content = "missing", .status = 404}, true, 404, "missing"},
        {"cut off with a length", FileReply{.content = content(), .breakAfter = 1200}, false, 0,
         ""},
        {"cut off without a length",
         FileReply{.content = content(), .withLength = false, .breakAfter = 1200}, false, 0, ""},
    };
    for (const auto& c : cases) {
        standIn.serveFile("/files/x.pptx", c.file);
        HttpRequest request;
        request.method = "GET";
        request.url = standIn.origin() + "/files/x.pptx";
        const auto reply = performTransfer(request);
        ASSERT_EQ(reply.hasValue(), c.transferred) << c.name;
        if (reply) {
            EXPECT_EQ(reply.value().status, c.status) << c.name;
            EXPECT_EQ(reply.value().bytes, c.bytes) << c.name;
        }
    }
}

}  // namespace
}  // namespace orvane
