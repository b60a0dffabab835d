/*
 * Checks how Client::Session::url joins the base URL with a path and turns request data into a
 * query string, and checks the helpers that build and percent-encode each query item. Only a JSON
 * object produces a query. Its members are ordered by key bytes, nested objects and arrays become
 * bracketed names, and empty containers vanish. No data, an array or a text adds nothing after the
 * path. The sessions here have no response cache and are never sent a request.
 */
#include <gtest/gtest.h>

#include "client/Client.h"
#include "client/QueryEncoding.h"

namespace orvane {
namespace {

// Request data whose JSON form is given as is.
struct JsonData {
    // Wraps any OrderedJson as request data, which the session reads through toJson().
    json::OrderedJson value;
    json::OrderedJson toJson() const { return value; }
};

// Options for a session with no response cache; only baseUrl and withCache are set.
Client::Session::Options offline(const std::string& baseUrl) {
    Client::Session::Options options;
    options.baseUrl = baseUrl;
    options.withCache = false;
    return options;
}

TEST(QueryEncoding, WorkedExamplesGiveTheExactUrls) {
    Client::Session session(offline("https://service.example/api/v7"));
    const std::string base = "https://service.example/api/v7";
    struct Case {
        const char* name;
        const char* uri;
        std::optional<json::OrderedJson> data;
        std::string expected;
    };
    // Worked example: {b:1,B:2,a:{k:v},z:[[1,2]],e:[]} orders to B, a, b, e, z. a becomes a[k]=v,
    // z's inner array gives z[][]=1 and z[][]=2, and the empty e disappears. The brackets are then
    // encoded as %5B and %5D. An object with no surviving members still leaves a trailing '?',
    // while absent data leaves none.
    const std::vector<Case> cases{
        {"help document without source", "/document",
         json::OrderedJson{{"id", "a b"}, {"lang", "en-US"}},
         base + "/document?id=a%20b&lang=en-US"},
        {"arrays and booleans", "/x",
         json::OrderedJson{{"tags", {"x", "y"}}, {"page", 2}, {"flag", true}},
         base + "/x?flag=true&page=2&tags%5B%5D=x&tags%5B%5D=y"},
        {"nesting and order", "/x",
         json::OrderedJson{{"b", 1},
                           {"B", 2},
                           {"a", {{"k", "v"}}},
                           {"z", json::OrderedJson::array({json::OrderedJson::array({1, 2})})},
                           {"e", json::OrderedJson::array()}},
         base + "/x?B=2&a%5Bk%5D=v&b=1&z%5B%5D%5B%5D=1&z%5B%5D%5B%5D=2"},
        {"empty object", "/x", json::OrderedJson::object(), base + "/x?"},
        {"every member disappears", "/x",
         json::OrderedJson{{"e", json::OrderedJson::array()}, {"o", json::OrderedJson::object()}},
         base + "/x?"},
        {"no data", "/x", std::nullopt, base + "/x"},
        {"an array", "/x", json::OrderedJson::array({1, 2}), base + "/x"},
        {"a text", "/x", json::OrderedJson("text"), base + "/x"},
    };
    for (const auto& c : cases) {
        // Converts each row's plain JSON to JsonData and keeps absence as nullopt, so the case
        // without a '?' is exercised.
        const auto data = c.data ? std::optional(JsonData{*c.data}) : std::nullopt;
        EXPECT_EQ(session.url(c.uri, data), c.expected) << c.name;
    }
    // Client::Empty acts as an empty object: the '?' is written with nothing after it.
    EXPECT_EQ(session.url("/x", std::optional(Client::Empty{})), base + "/x?");
}

TEST(QueryEncoding, PathsJoinWithOneSlashAndEncodeWhatAPathDoesNotAllow) {
    Client::Session session(offline("https://service.example/api/v7/"));
    // A base ending in a slash joins with one slash, whether or not the path starts with one.
    EXPECT_EQ(session.url("/portal"), "https://service.example/api/v7/portal");
    EXPECT_EQ(session.url("portal"), "https://service.example/api/v7/portal");
    EXPECT_EQ(session.url("/ribbon/library/buttons"),
              "https://service.example/api/v7/ribbon/library/buttons");
    // Space, brackets and '%' are percent-encoded in the path, while '/' is kept as a separator.
    EXPECT_EQ(session.url("/a b/[c]%"), "https://service.example/api/v7/a%20b/%5Bc%5D%25");
}

TEST(QueryEncoding, TheBaseQueryKeepsItsItemsFirst) {
    Client::Session session(offline("https://service.example/v7?k=1&m=%20"));
    // Items already in the base URL's query stay first and as given, %20 included; the data's
    // items follow after '&'.
    EXPECT_EQ(session.url("/x", std::optional(JsonData{{{"a", "b"}}})),
              "https://service.example/v7/x?k=1&m=%20&a=b");
    EXPECT_EQ(session.url("/x", std::optional(Client::Empty{})),
              "https://service.example/v7/x?k=1&m=%20");
    // With nothing to add, the base's own query is kept and no extra '?' or '&' is appended.
    EXPECT_EQ(session.url("/x"), "https://service.example/v7/x?k=1&m=%20");
}

TEST(QueryEncoding, ComponentsOfEachKindOfValue) {
    struct Case {
        const char* name;
        json::Json value;
        std::vector<QueryPair> expected;
    };
    // Each value is rendered under the name K. Arrays add [] to the name per level, and objects
    // add [member]. Whole numbers held as floating point lose the point, so 2.0 gives "2". Null
    // gives an empty value. Texts come out unencoded, because encoding is a separate step.
    const std::vector<Case> cases{
        {"text unchanged", "a+b c", {{"K", "a+b c"}}},
        {"whole numbers without a point",
         json::Json::array({2, -15, 2.0, -3.0}),
         {{"K[]", "2"}, {"K[]", "-15"}, {"K[]", "2"}, {"K[]", "-3"}}},
        {"a fraction", 2.5, {{"K", "2.5"}}},
        {"booleans", json::Json::array({true, false}), {{"K[]", "true"}, {"K[]", "false"}}},
        {"null is an empty value", nullptr, {{"K", ""}}},
        {"three texts keep their order",
         json::Json::array({"c", "a", "b"}),
         {{"K[]", "c"}, {"K[]", "a"}, {"K[]", "b"}}},
        {"an object in an array", json::Json::array({{{"n", 1}}}), {{"K[][n]", "1"}}},
        {"empty containers give nothing",
         json::Json::array({json::Json::array(), json::Json::object()}),
         {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(queryComponents("K", c.value), c.expected) << c.name;
    }
}

TEST(QueryEncoding, PercentEncodingOfNamesAndValues) {
    struct Case {
        const char* text;
        const char* name;
        const char* value;
    };
    // Columns: input, encoded as a name, encoded as a value. The two differ only in '=': a value
    // keeps it and a name turns it into %3D. '&', '#', '%', quotes, angle brackets, square
    // brackets and space are encoded in both. '+' and the other listed sub-delimiters stay as they
    // are, and each UTF-8 byte is encoded on its own.
    const std::vector<Case> cases{
        {"a b", "a%20b", "a%20b"},
        {"[x]", "%5Bx%5D", "%5Bx%5D"},
        {"1+1", "1+1", "1+1"},
        {"a&b=c", "a%26b%3Dc", "a%26b=c"},
        {"/?:@!$'()*,;", "/?:@!$'()*,;", "/?:@!$'()*,;"},
        {"-._~", "-._~", "-._~"},
        {"#%\"<>", "%23%25%22%3C%3E", "%23%25%22%3C%3E"},
        {"\xC3\xA9", "%C3%A9", "%C3%A9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(percentEncodeQueryName(c.text), c.name) << c.text;
        EXPECT_EQ(percentEncodeQueryValue(c.text), c.value) << c.text;
    }
}

}  // namespace
}  // namespace orvane
