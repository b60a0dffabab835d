/*
 * Checks messageOfOpenedUrl against a table of URLs. It should answer the percent-decoded value of
 * the message parameter when the host is message and the path is exactly /send, matched with case.
 * It should answer nothing otherwise, including for text that is not a URL and for the empty
 * string.
 */
#include <gtest/gtest.h>

#include "app/MessageUrl.h"

namespace orvane {
namespace {

TEST(MessageUrl, TheMessageOfAUrlFromOutside) {
    struct Case {
        const char* url;
        std::optional<std::string> message;
    };
    // Only the first message key counts, and a bare first key gives nothing even when a later one
    // has a value. Any scheme passes, a plus stays a plus, and the host may carry a user, a port
    // or percent escapes.
    const std::vector<Case> cases{
        {"orvane://message/send?message=a&message=b", "a"},
        {"orvane://message/send?other=1&message=%7B%22event%22%3A%22signedIn%22%7D",
         R"({"event":"signedIn"})"},
        {"orvane://message/send?message=a+b", "a+b"},
        {"orvane://message/send?message=", ""},
        {"orvane://message/send?message=x#fragment", "x"},
        {"https://message/send?message=x", "x"},
        {"orvane://someone@message:8080/send?message=x", "x"},
        {"orvane://m%65ssage/send?message=x", "x"},
        {"orvane://Message/send?message=a", std::nullopt},
        {"orvane://message/Send?message=a", std::nullopt},
        {"orvane://message/send/?message=a", std::nullopt},
        {"orvane://message/send?message", std::nullopt},
        {"orvane://message/send?message&message=b", std::nullopt},
        {"orvane://message/send?Message=a", std::nullopt},
        {"orvane://message/send", std::nullopt},
        {"orvane://message/send#?message=x", std::nullopt},
        {"orvane:message/send?message=x", std::nullopt},
        {"orvane://message?message=x", std::nullopt},
        {"/message/send?message=x", std::nullopt},
        {"not a url", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(messageOfOpenedUrl(c.url), c.message) << c.url;
    }
}

}  // namespace
}  // namespace orvane
