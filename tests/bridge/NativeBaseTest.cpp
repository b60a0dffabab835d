/*
 * Tests the NativeBase helpers that sit between a page's request and its answer.
 * sanitizeJSONObject clears NaN values, getRequest picks out the request fields, and
 * jsonSerializeObject decodes params text into a handler's record within depth limits and logs
 * failures. createResponse builds the answer text from body, code, message and traces, plus a
 * whole-second time. Answers are compared after timeless replaces that time with T. Log output is
 * checked through LogCapture scoped to each case.
 */
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "bridge/BridgeTestSupport.h"
#include "bridge/LogCapture.h"
#include "bridge/NativeBase.h"
#include "bridge/ScriptMessageTransport.h"
#include "bridge/UrlConfig.h"
#include "bridge/WindowConfig.h"

namespace orvane {
namespace {

using Json = json::Json;

// A small optional result record, as the host operations answer.
struct Shape {
    // A minimal result record: decoding requires id, and the reader's finish decides whether the
    // record stands. This lets the answer tests cover bodies that are an optional record or a list
    // of records.
    std::string id;
    static std::optional<Shape> fromJson(const Json& value) {
        json::ObjectReader reader(value);
        Shape shape;
        shape.id = reader.required<std::string>("id");
        return reader.finish(shape);
    }
    json::OrderedJson toJson() const { return {{"id", id}}; }
};

// A missing text fails the expectation and is then treated as the empty string, so the test fails
// instead of throwing.
std::string timeless(const std::optional<std::string>& text) {
    EXPECT_TRUE(text.has_value());
    bool inRange = false;
    const auto now = test::nowSeconds();
    return test::withoutTimes({QString::fromStdString(text.value_or(""))}, now - 1, now + 1,
                              &inRange)
        .front();
}

// NaN becomes null at any depth, in arrays and objects alike. Infinity, booleans and null are
// kept. A bare NaN at the top also becomes null.
TEST(NativeBase, SanitizeTurnsEveryNaNIntoNullAndKeepsTheRest) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Json body{{"a", nan},
                    {"b", Json::array({1, nan, Json::array({nan, "x"})})},
                    {"c", {{"d", nan}, {"e", inf}, {"f", true}, {"g", nullptr}}}};
    const Json sanitized = sanitizeJSONObject(body);
    EXPECT_TRUE(sanitized["a"].is_null());
    EXPECT_EQ(sanitized["b"].dump(), R"([1,null,[null,"x"]])");
    EXPECT_TRUE(sanitized["c"]["d"].is_null());
    EXPECT_TRUE(std::isinf(sanitized["c"]["e"].get<double>()));
    EXPECT_EQ(sanitized["c"]["f"], true);
    EXPECT_TRUE(sanitized["c"]["g"].is_null());
    EXPECT_TRUE(sanitizeJSONObject(Json(nan)).is_null());
}

// Only method, params and callback are read, and extra keys are ignored. Missing fields stay
// empty, and callbackOrDefault then gives "console.log". An empty object is still a request, but
// an array is not.
TEST(NativeBase, GetRequestReadsTheThreeFields) {
    const auto full = getRequest(
        {{"method", "application.getZoom"}, {"params", "{}"}, {"callback", "a.b"}, {"x", 1}});
    ASSERT_TRUE(full);
    EXPECT_EQ(*full, (JsRequest{"application.getZoom", "{}", "a.b"}));
    const auto onlyMethod = getRequest({{"method", "application.getZoom"}});
    ASSERT_TRUE(onlyMethod);
    EXPECT_EQ(onlyMethod->callbackOrDefault(), "console.log");
    const auto empty = getRequest(Json::object());
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->method || empty->params || empty->callback);
    EXPECT_FALSE(getRequest(Json::array()));
}

// Absent params decode to nothing. "{}" is a valid WindowConfig, since all its fields are
// optional, but not a valid UrlConfig, which needs id and url. Text that does not parse, or is an
// array, gives no record. Unknown keys, even nested ones, are ignored. A vector of records decodes
// from a JSON list.
TEST(NativeBase, ParamsDecodeAsTheHandlersRecord) {
    EXPECT_FALSE(jsonSerializeObject<WindowConfig>(std::nullopt));
    EXPECT_TRUE(jsonSerializeObject<WindowConfig>(std::string("{}")));
    EXPECT_FALSE(jsonSerializeObject<UrlConfig>(std::string("{}")));
    EXPECT_FALSE(jsonSerializeObject<WindowConfig>(std::string("not json")));
    EXPECT_FALSE(jsonSerializeObject<WindowConfig>(std::string("[]")));
    const auto config =
        jsonSerializeObject<WindowConfig>(std::string(R"({"left":1,"extra":{"x":[]}})"));
    ASSERT_TRUE(config);
    EXPECT_EQ(config->left, 1.0);
    const auto list = jsonSerializeObject<std::vector<Shape>>(std::string(R"([{"id":"a"}])"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->front().id, "a");
}

// A page's params text is decoded as deep as a message may be, and no deeper: a handler that
// copies or walks the value must not run out of stack on text nested a hundred thousand deep.
TEST(NativeBase, ParamsNestAsDeepAsAMessageMay) {
    // Depth d gives d opening brackets followed by d closing ones; for example, 2 gives "[[]]".
    const auto nested = [](std::size_t depth) {
        return std::string(depth, '[') + std::string(depth, ']');
    };
    const std::size_t limit = scriptmessage::kMaxBodyDepth;
    struct Case {
        std::size_t depth;
        bool decoded;
    };
    // Exactly the limit decodes with no log line. One level deeper fails with a single line naming
    // 256 levels, and so does 100000, which is refused without running out of stack.
    for (const auto& [depth, decoded] :
         {Case{limit, true}, Case{limit + 1, false}, Case{100000, false}}) {
        SCOPED_TRACE(depth);
        // A capture per case means each case counts only its own log lines.
        test::LogCapture log;
        const auto value = jsonSerializeObject<Json>(nested(depth));
        EXPECT_EQ(value.has_value(), decoded);
        const auto messages = log.messages();
        if (decoded) {
            EXPECT_TRUE(messages.empty());
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].find(" fail to encode request: nested deeper than 256 levels"),
                      std::string::npos);
        }
    }
    test::LogCapture log;
    // A truncated array fails as a parse error, and 1e999, which is too large for a double, fails
    // as out of range. Each of the three failures logs one line.
    EXPECT_FALSE(jsonSerializeObject<Json>(std::string("[1,")));
    EXPECT_FALSE(jsonSerializeObject<Json>(std::string("[1e999]")));
    // What a page sends is logged only as far as a payload is.
    EXPECT_FALSE(jsonSerializeObject<Json>(std::string(5000, 'x')));
    const auto messages = log.messages();
    ASSERT_EQ(messages.size(), 3u);
    // rfind at position 0 tests for a prefix: the logged text is the first 1024 bytes, then an
    // ellipsis and the full size, 5000 bytes, then the error.
    EXPECT_EQ(messages[2].rfind(
                  std::string(1024, 'x') + "\u2026 (5000 bytes) fail to encode request: ", 0),
              0u);
    EXPECT_NE(messages[0].find("fail to encode request: [json.exception.parse_error"),
              std::string::npos);
    EXPECT_NE(messages[1].find("fail to encode request: [json.exception.out_of_range"),
              std::string::npos);
}

// Keys come out in the order body, code, message, traces, time. A null body or message is left out
// entirely, but an absent optional record is written as body null. traces is "" unless given.
TEST(NativeBase, AnswerShapes) {
    struct Case {
        const char* name;
        std::optional<std::string> text;
        const char* expected;
    };
    const std::vector<Case> cases{
        {"success without result", createResponse<std::string>(std::string(""), 200, "ok"),
         R"({"body":"","code":200,"message":"ok","traces":"","time":T})"},
        {"failure has no body", createResponse<std::string>(std::nullopt, -1, "fail to open"),
         R"({"code":-1,"message":"fail to open","traces":"","time":T})"},
        {"no message", createResponse<std::string>(std::nullopt, 200, std::nullopt),
         R"({"code":200,"traces":"","time":T})"},
        {"traces given", createResponse<std::string>(std::string("b"), 200, "ok", "t"),
         R"({"body":"b","code":200,"message":"ok","traces":"t","time":T})"},
        {"optional record present",
         createResponse<std::optional<Shape>>(std::optional<Shape>(Shape{"s1"}), 200, "ok"),
         R"({"body":{"id":"s1"},"code":200,"message":"ok","traces":"","time":T})"},
        {"optional record absent is null",
         createResponse<std::optional<Shape>>(std::optional<Shape>(), 200, "ok"),
         R"({"body":null,"code":200,"message":"ok","traces":"","time":T})"},
        {"list of records",
         createResponse<std::vector<Shape>>(std::vector<Shape>{{"a"}, {"b"}}, 200, "ok"),
         R"({"body":[{"id":"a"},{"id":"b"}],"code":200,"message":"ok","traces":"","time":T})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(timeless(c.text), c.expected) << c.name;
    }
}

// Invalid UTF-8 in the body, a NaN or an infinity makes createResponse return nothing. Unlike
// sanitizeJSONObject, it does not turn NaN into null.
TEST(NativeBase, AnswersThatCannotBeWrittenGiveNothing) {
    EXPECT_FALSE(createResponse<std::string>(std::string("\xff\xfe"), 200, "ok"));
    EXPECT_FALSE(createResponse<double>(std::numeric_limits<double>::quiet_NaN(), 200, "ok"));
    EXPECT_FALSE(createResponse<double>(std::numeric_limits<double>::infinity(), 200, "ok"));
}

// Both stamps must be whole seconds within the before and after readings, and the second must not
// be earlier than the first.
TEST(NativeBase, TimeIsWholeSecondsOfNow) {
    const auto before = test::nowSeconds();
    const auto first = json::decode<JsResponse<std::string>>(
        *createResponse<std::string>(std::string(""), 200, "ok"));
    const auto second = json::decode<JsResponse<std::string>>(
        *createResponse<std::string>(std::string(""), 200, "ok"));
    const auto after = test::nowSeconds();
    ASSERT_TRUE(first && second && first->time && second->time);
    EXPECT_GE(*first->time, before);
    EXPECT_LE(*second->time, after);
    EXPECT_LE(*first->time, *second->time);
}

}  // namespace
}  // namespace orvane
