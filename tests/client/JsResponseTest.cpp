/*
 * Checks how JsResponse<std::string> is read from and written to JSON. When decoding, absent or
 * null fields become empty optionals and unknown keys are ignored. A field of the wrong type
 * rejects the whole reply, and so does one bad item in actions or a time outside the whole numbers
 * 0 to 4294967295. When writing, only present fields appear, in the order body, code, message,
 * traces, time, and body is written as null only when nullWhenBodyAbsent is set.
 */
#include <gtest/gtest.h>

#include "client/JsResponse.h"

namespace orvane {
namespace {

TEST(JsResponse, DecodeTable) {
    struct Case {
        const char* name;
        const char* text;
        bool decodes;
    };
    const std::vector<Case> cases{
        {"only code", R"({"code":0})", true},
        {"every field",
         R"({"body":"x","code":200,"message":"ok","traces":"","time":4294967295,)"
         R"("actions":[{"type":"syncTime"}]})",
         true},
        {"nulls are absent", R"({"body":null,"code":null,"actions":null})", true},
        {"unknown keys", R"({"code":1,"extra":[1]})", true},
        {"negative time", R"({"time":-1})", false},
        {"fractional time", R"({"time":1.5})", false},
        {"time above 32 bits", R"({"time":4294967296})", false},
        {"time as text", R"({"time":"1"})", false},
        {"body of another type", R"({"body":{"a":1}})", false},
        {"one bad action spoils all", R"({"actions":[{"type":"none"},{"type":"Logout"}]})", false},
        {"code fractional", R"({"code":200.5})", false},
    };
    for (const auto& c : cases) {
        // has_value() only tells whether decoding succeeded; the row name is streamed so that a
        // failing row can be identified.
        EXPECT_EQ(json::decode<JsResponse<std::string>>(c.text).has_value(), c.decodes) << c.name;
    }
    const auto onlyCode = json::decode<JsResponse<std::string>>(R"({"code":0})");
    ASSERT_TRUE(onlyCode);
    EXPECT_EQ(onlyCode->code, 0);
    // With only code given, every other optional stays empty rather than taking a default value.
    EXPECT_FALSE(onlyCode->body || onlyCode->message || onlyCode->time || onlyCode->actions);
}

TEST(JsResponse, WritesPresentFieldsAndNullBodyOnlyWhenAsked) {
    JsResponse<std::string> success;
    success.body = "";
    success.code = 200;
    success.message = "ok";
    success.traces = "";
    success.time = 1700000000;
    // body and traces are written even though they hold empty strings, because presence, not
    // content, decides what is written.
    EXPECT_EQ(success.toJson().dump(),
              R"({"body":"","code":200,"message":"ok","traces":"","time":1700000000})");

    JsResponse<std::string> failure;
    failure.code = -1;
    failure.message = "fail";
    // With no body the key is left out entirely.
    EXPECT_EQ(failure.toJson().dump(), R"({"code":-1,"message":"fail"})");
    failure.nullWhenBodyAbsent = true;
    // The flag puts "body":null in the place body takes in the success case, ahead of code.
    EXPECT_EQ(failure.toJson().dump(), R"({"body":null,"code":-1,"message":"fail"})");
}

}  // namespace
}  // namespace orvane
