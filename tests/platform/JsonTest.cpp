/*
 * Tests the JSON layer: strict decoding of records into typed fields, parsing with a depth limit
 * that reports why text is refused, writing records back, and enum raw values. Two records with
 * the same fields are checked against one table of texts. Sample reads by hand through
 * ObjectReader and writes with putOptional. ListedSample gets both directions from its field list.
 * They must agree on whether each text decodes and on what they write back. Fruit gets its raw
 * texts from an EnumText specialization, which decoding and the raw-value helpers use.
 */
#include <gtest/gtest.h>

#include "platform/Json.h"

namespace orvane {
namespace {

enum class Fruit { apple, bigPear };
}  // namespace

template <>
struct EnumText<Fruit> {
    // The raw texts must match exactly: "big pear" holds a space, and "Apple" or "Big pear" match
    // no case.
    static constexpr std::array cases{std::pair{Fruit::apple, "apple"},
                                      std::pair{Fruit::bigPear, "big pear"}};
};

namespace {

struct Sample {
    std::string name;
    std::int32_t count = 0;
    std::optional<double> ratio;
    std::optional<Fruit> fruit;
    std::optional<std::vector<std::uint32_t>> ids;

    static std::optional<Sample> fromJson(const json::Json& value) {
        json::ObjectReader reader(value);
        Sample sample;
        sample.name = reader.required<std::string>("name");
        sample.count = reader.required<std::int32_t>("count");
        sample.ratio = reader.optional<double>("ratio");
        sample.fruit = reader.optional<Fruit>("fruit");
        sample.ids = reader.optional<std::vector<std::uint32_t>>("ids");
        // Per the table below, a single failed read, even of an optional field such as
        // "ratio":"x", leaves no record at all.
        return reader.finish(sample);
    }

    json::OrderedJson toJson() const {
        json::OrderedJson object;
        object["name"] = name;
        object["count"] = count;
        // An empty optional writes no key, so a record read without ratio or ids writes neither
        // back.
        json::putOptional(object, "ratio", ratio);
        json::putOptional(object, "fruit", fruit);
        json::putOptional(object, "ids", ids);
        return object;
    }
};

// The same record described once by its field list: it must read and write exactly as the
// hand-written one does.
struct ListedSample {
    std::string name;
    std::int32_t count = 0;
    std::optional<double> ratio;
    std::optional<Fruit> fruit;
    std::optional<std::vector<std::uint32_t>> ids;

    static constexpr auto jsonFields() {
        return std::tuple{
            json::field("name", &ListedSample::name), json::field("count", &ListedSample::count),
            json::field("ratio", &ListedSample::ratio), json::field("fruit", &ListedSample::fruit),
            json::field("ids", &ListedSample::ids)};
    }
    // The table calls decode and toJson on this type just as on Sample, and this macro supplies
    // both from jsonFields.
    ORVANE_JSON_RECORD(ListedSample)
};

TEST(Json, StrictRecords_DecodeTable) {
    struct Case {
        const char* name;
        const char* text;
        bool decodes;
    };
    // The integer cases: count 10.0 is whole and fits, 10.5 is not whole, and 3000000000 is past
    // the int32 maximum of 2147483647. Each ids item must be a non-negative number.
    const std::vector<Case> cases{
        {"required only", R"({"name":"a","count":1})", true},
        {"all fields", R"({"name":"a","count":1,"ratio":0.5,"fruit":"big pear","ids":[1,2]})",
         true},
        {"unknown keys ignored", R"({"name":"a","count":1,"extra":{"x":[]}})", true},
        {"null optional is absent", R"({"name":"a","count":1,"ratio":null})", true},
        {"whole real for integer", R"({"name":"a","count":10.0})", true},
        {"integer for real", R"({"name":"a","count":1,"ratio":2})", true},
        {"missing required", R"({"name":"a"})", false},
        {"null required", R"({"name":null,"count":1})", false},
        {"fraction for integer", R"({"name":"a","count":10.5})", false},
        {"text for integer", R"({"name":"a","count":"10"})", false},
        {"out of range integer", R"({"name":"a","count":3000000000})", false},
        {"negative for unsigned", R"({"name":"a","count":1,"ids":[-1]})", false},
        {"wrong type in optional fails all", R"({"name":"a","count":1,"ratio":"x"})", false},
        {"enum raw value is exact", R"({"name":"a","count":1,"fruit":"Apple"})", false},
        {"enum unknown", R"({"name":"a","count":1,"fruit":"kiwi"})", false},
        {"bad array item", R"({"name":"a","count":1,"ids":[1,"2"]})", false},
        {"not an object", R"([1,2])", false},
        {"not JSON", R"({"name":)", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(json::decode<Sample>(c.text).has_value(), c.decodes) << c.name;
        const auto listed = json::decode<ListedSample>(c.text);
        EXPECT_EQ(listed.has_value(), c.decodes) << "field list: " << c.name;
        if (listed) {
            // Comparing the dumps checks that both types write the same keys in the same order and
            // leave out the same absent optionals.
            EXPECT_EQ(listed->toJson().dump(), json::decode<Sample>(c.text)->toJson().dump())
                << c.name;
        }
    }
}

TEST(Json, BoundedParse_TellsWhyTextIsRefused) {
    const auto nested = [](int depth) {
        // nested(2) gives "[[]]", which is two levels deep.
        return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']');
    };
    struct Case {
        const char* name;
        std::string text;
        std::optional<json::ParseFailure> failure;
    };
    const std::vector<Case> cases{
        {"as deep as the limit", nested(4), std::nullopt},
        {"one deeper", nested(5), json::ParseFailure::tooDeep},
        {"too deep and broken", nested(5) + "]", json::ParseFailure::tooDeep},
        {"the largest double", R"({"a":1.7976931348623157e308})", std::nullopt},
        {"a number past it", R"({"a":1.8e308})", json::ParseFailure::numberOutOfRange},
        {"one far below it", R"([-1e999])", json::ParseFailure::numberOutOfRange},
        {"not JSON", R"({"a":})", json::ParseFailure::notJson},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With a limit of 4, nested(4) parses and nested(5) is too deep. The broken text with a
        // stray "]" is still reported as too deep. 1.7976931348623157e308 is the largest double;
        // 1.8e308 and -1e999 overflow it.
        const auto parsed = json::parse(c.text, 4);
        // A parse that succeeds maps to nullopt, so one comparison covers both success and each
        // failure kind.
        EXPECT_EQ(parsed ? std::nullopt : std::optional(parsed.error()), c.failure);
    }
}

TEST(Json, Records_WrittenInFieldOrderWithoutAbsentOptionals) {
    const auto sample = json::decode<Sample>(R"({"fruit":"big pear","count":3,"name":"n"})");
    ASSERT_TRUE(sample);
    // The input order is fruit, count, name. The output follows the field order name, count, fruit
    // and drops the absent ratio and ids.
    EXPECT_EQ(sample->toJson().dump(), R"({"name":"n","count":3,"fruit":"big pear"})");
    const auto listed = json::decode<ListedSample>(R"({"fruit":"big pear","count":3,"name":"n"})");
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->toJson().dump(), R"({"name":"n","count":3,"fruit":"big pear"})");
}

TEST(Json, EnumRawValues_RoundTrip) {
    EXPECT_EQ(rawValue(Fruit::bigPear), "big pear");
    EXPECT_EQ(fromRawValue<Fruit>("big pear"), Fruit::bigPear);
    EXPECT_FALSE(fromRawValue<Fruit>("Big pear"));
    // The key joins the prefix and the raw value with a dot, with the raw value's first letter
    // capitalized.
    EXPECT_EQ(displayKey("Fruit", Fruit::bigPear), "Fruit.Big pear");
}

}  // namespace
}  // namespace orvane
