/*
 * Checks the three SlideRangeKind cases: each one's raw value, localization key and script word,
 * their order in allCases, that only the exact raw value parses back, and that JSON holds a kind
 * as its raw value string. The script words are the ones the host slide queries insert.
 */
#include <gtest/gtest.h>

#include "host/SlideRangeKind.h"
#include "platform/Json.h"
#include "platform/Localization.h"

namespace orvane {
namespace {

TEST(SlideRangeKind, CasesCarryTheirRawValueLabelAndScriptWordInDeclarationOrder) {
    struct Case {
        SlideRangeKind kind;
        const char* raw;
        const char* key;
        const char* word;
    };
    const std::vector<Case> cases{
        {SlideRangeKind::allSlides, "allSlides", "SlideRangeKind.AllSlides", "all-slides"},
        {SlideRangeKind::selectedSlides, "selectedSlides", "SlideRangeKind.SelectedSlides",
         "selected-slides"},
        {SlideRangeKind::arraySlides, "arraySlides", "SlideRangeKind.ArraySlides", "array-slides"},
    };
    // allCases must list the kinds in declaration order, and the size check keeps the indexed loop
    // in bounds.
    const auto all = allCases<SlideRangeKind>();
    ASSERT_EQ(all.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(all[i], c.kind) << c.raw;
        EXPECT_EQ(rawValue(c.kind), c.raw);
        EXPECT_EQ(fromRawValue<SlideRangeKind>(c.raw), c.kind);
        EXPECT_EQ(localizationKey(c.kind), c.key);
        EXPECT_EQ(scriptWord(c.kind), c.word);
        // Every label has an English text of its own, not the bare key.
        EXPECT_NE(platform::localized(c.key), c.key);
    }
}

// Matching is exact: different case, hyphens, a leading space and the empty string all give
// nullopt.
TEST(SlideRangeKind, OnlyTheExactRawValueMakesAKind) {
    EXPECT_EQ(fromRawValue<SlideRangeKind>("allSlides"), SlideRangeKind::allSlides);
    for (const char* text : {"AllSlides", "all-slides", "allslides", " allSlides", ""}) {
        EXPECT_EQ(fromRawValue<SlideRangeKind>(text), std::nullopt) << text;
    }
}

TEST(SlideRangeKind, IsCodedAsItsRawValueText) {
    EXPECT_EQ(json::write(SlideRangeKind::selectedSlides), json::OrderedJson("selectedSlides"));
    EXPECT_EQ(json::decode<SlideRangeKind>(R"("arraySlides")"), SlideRangeKind::arraySlides);
    // JSON decoding uses the same exact match, and a number is not accepted as a kind.
    EXPECT_EQ(json::decode<SlideRangeKind>(R"("ArraySlides")"), std::nullopt);
    EXPECT_EQ(json::decode<SlideRangeKind>("1"), std::nullopt);
}

}  // namespace
}  // namespace orvane
