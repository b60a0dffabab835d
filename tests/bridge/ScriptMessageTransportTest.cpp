#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/ScriptMessageTransport.h"

namespace orvane {
namespace {

TEST(ScriptMessageTransport, RestoresTheBodyAsThePageGaveIt) {
    const auto decoded = scriptmessage::decodeBody(
        R"({"method":"sa.b","n":[1,"nNaN","nInfinity","n-Infinity",null,true],"s":"s","o":{"k":"snNaN"}})");
    ASSERT_TRUE(decoded);
    const auto& body = decoded.value();
    EXPECT_EQ(body["method"], "a.b");
    EXPECT_EQ(body["n"][0], 1);
    EXPECT_TRUE(std::isnan(body["n"][1].get<double>()));
    EXPECT_EQ(body["n"][2].get<double>(), INFINITY);
    EXPECT_EQ(body["n"][3].get<double>(), -INFINITY);
    EXPECT_TRUE(body["n"][4].is_null());
    EXPECT_EQ(body["n"][5], true);
    EXPECT_EQ(body["s"], "");
    // A page text that reads like a marker stays a text.
    EXPECT_EQ(body["o"]["k"], "nNaN");
    EXPECT_EQ(scriptmessage::decodeBody(R"("stext")").value(), json::Json("text"));
    EXPECT_EQ(scriptmessage::decodeBody("12").value(), json::Json(12));
}

TEST(ScriptMessageTransport, RejectsTextsNotInItsForm) {
    for (const char* text : {R"("plain")", R"(["x"])", R"({"a":"nfoo"})", R"("")", "not json"}) {
        const auto body = scriptmessage::decodeBody(text);
        ASSERT_FALSE(body) << text;
        EXPECT_EQ(body.error(), "the page message is not in the transport's form");
    }
}

TEST(ScriptMessageTransport, NestingAndSizeHaveLimits) {
    const auto nested = [](std::size_t depth) {
        return QString::fromStdString(std::string(depth, '[') + "1" + std::string(depth, ']'));
    };
    // A transported text: "s, the characters, ": three bytes more than the characters take.
    const auto text = [](const QString& character, std::size_t count) {
        return QStringLiteral("\"s") + character.repeated(qsizetype(count)) + QStringLiteral("\"");
    };
    const QString euro(QChar(0x20AC));  // three bytes of UTF-8, one unit of UTF-16
    const std::string tooDeep = "the page message is nested deeper than 256 levels";
    const std::string tooLarge = "the page message is larger than 33554432 bytes";
    const std::size_t limit = scriptmessage::kMaxBodyBytes;
    struct Case {
        const char* name;
        QString text;
        std::optional<std::string> failure;
    };
    const std::vector<Case> cases{
        {"256 levels", nested(256), std::nullopt},
        {"257 levels", nested(257), tooDeep},
        {"30,000 levels", nested(30000), tooDeep},
        {"as deep in a dictionary", "{\"sa\":" + nested(255) + "}", std::nullopt},
        {"one deeper in a dictionary", "{\"sa\":" + nested(256) + "}", tooDeep},
        {"the largest text", text("a", limit - 3), std::nullopt},
        {"one byte more", text("a", limit - 2), tooLarge},
        {"three-byte characters, 2 bytes under the limit", text(euro, (limit - 3) / 3),
         std::nullopt},
        {"one more of them, 1 byte over", text(euro, (limit - 3) / 3 + 1), tooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto body = scriptmessage::decodeBody(c.text);
        EXPECT_EQ(body ? std::nullopt : std::optional(body.error()), c.failure);
    }
}

}  // namespace
}  // namespace orvane
