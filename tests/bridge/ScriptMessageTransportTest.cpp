#include <cmath>

#include <gtest/gtest.h>

#include "bridge/ScriptMessageTransport.h"

namespace orvane {
namespace {

TEST(ScriptMessageTransport, RestoresTheBodyAsThePageGaveIt) {
    const auto body = scriptmessage::decodeBody(
        R"({"method":"sa.b","n":[1,"nNaN","nInfinity","n-Infinity",null,true],"s":"s","o":{"k":"snNaN"}})");
    ASSERT_TRUE(body);
    EXPECT_EQ((*body)["method"], "a.b");
    EXPECT_EQ((*body)["n"][0], 1);
    EXPECT_TRUE(std::isnan((*body)["n"][1].get<double>()));
    EXPECT_EQ((*body)["n"][2].get<double>(), INFINITY);
    EXPECT_EQ((*body)["n"][3].get<double>(), -INFINITY);
    EXPECT_TRUE((*body)["n"][4].is_null());
    EXPECT_EQ((*body)["n"][5], true);
    EXPECT_EQ((*body)["s"], "");
    // A page text that reads like a marker stays a text.
    EXPECT_EQ((*body)["o"]["k"], "nNaN");
    EXPECT_EQ(scriptmessage::decodeBody(R"("stext")"), json::Json("text"));
    EXPECT_EQ(scriptmessage::decodeBody("12"), json::Json(12));
}

TEST(ScriptMessageTransport, RejectsTextsNotInItsForm) {
    for (const char* text : {R"("plain")", R"(["x"])", R"({"a":"nfoo"})", R"("")", "not json"}) {
        EXPECT_FALSE(scriptmessage::decodeBody(text)) << text;
    }
}

}  // namespace
}  // namespace orvane
