/*
 * Checks the JSON records that carry design-command settings. json::decode maps each record's
 * fields and phrase-valued enums, toJson writes them back, and allCases and rawValue expose each
 * enum's cases in a fixed order. Decoding gives nullopt on any mismatch. For the dock record,
 * json::lastDecodeError also gives the reason.
 */
#include <gtest/gtest.h>

#include "host/DesignCommandRecords.h"

namespace orvane {
namespace {

// A thin wrapper, so each expectation reads as the target type and the JSON text.
template <class T>
std::optional<T> decoded(const char* text) {
    return json::decode<T>(text);
}

TEST(DesignCommandRecords, DecodeTable) {
    // An enum decodes only from its exact phrase: another verb, a bare word or different capitals
    // all fail. A missing required member fails too, as does a string where a boolean is expected.
    EXPECT_EQ(decoded<AlignmentConfig>(R"({"alignmentCmd":"align lefts","relativeTo":true})"),
              (AlignmentConfig{AlignMode::left, true}));
    EXPECT_FALSE(decoded<AlignmentConfig>(R"({"alignmentCmd":"align centers"})"));
    EXPECT_FALSE(decoded<AlignmentConfig>(R"({"alignmentCmd":"left","relativeTo":true})"));
    EXPECT_FALSE(decoded<AlignmentConfig>(R"({"alignmentCmd":"Align lefts","relativeTo":true})"));
    EXPECT_FALSE(decoded<AlignmentConfig>(R"({"alignmentCmd":"align lefts","relativeTo":"true"})"));
    EXPECT_EQ(decoded<DistributeConfig>(
                  R"({"distributeCmd":"distribute vertically","relativeTo":false})"),
              (DistributeConfig{DistributeMode::vertically, false}));
    EXPECT_EQ(decoded<ZOrderConfig>(R"({"zOrderMode":"group shapes"})"),
              ZOrderConfig{ZOrderMode::groupShapes});
    EXPECT_EQ(decoded<ResizeConfig>(R"({"resizeShapeMode":"exchange"})"),
              ResizeConfig{PowerPointResizeMode::exchange});
    EXPECT_EQ(decoded<ExchangeConfig>(R"({"exchangeKind":"exchangeSize"})"),
              ExchangeConfig{ExchangeMode::exchangeSize});
    // rotation must be an integer: -90 decodes, but 1.5 is rejected.
    EXPECT_EQ(decoded<RotateConfig>(R"({"rotation":-90})"), RotateConfig{-90});
    EXPECT_FALSE(decoded<RotateConfig>(R"({"rotation":1.5})"));
    EXPECT_EQ(decoded<FlipConfig>(R"({"msoFlipCmd":"flip vertical"})"),
              FlipConfig{FlipMode::msoFlipVertical});
    EXPECT_FALSE(decoded<FlipConfig>(R"({"msoFlipCmd":1})"));
    // The phrase 'auto size unset' maps to msoAutoSizeMixed and leaves the second member nullopt.
    // An empty object gives the default record.
    EXPECT_EQ(decoded<ShapeAutoSizeConfig>(R"({"msoAutoSizeType":"auto size unset"})"),
              (ShapeAutoSizeConfig{MsoAutoSize::msoAutoSizeMixed, std::nullopt}));
    EXPECT_EQ(decoded<ShapeAutoSizeConfig>("{}"), ShapeAutoSizeConfig{});
    // Margin members are optional: an absent or null member becomes nullopt. A string in place of
    // a number fails the whole record.
    EXPECT_EQ(decoded<ShapeMarginsConfig>(R"({"left":12.5,"bottom":null})"),
              (ShapeMarginsConfig{12.5, std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(decoded<ShapeMarginsConfig>("{}"), ShapeMarginsConfig{});
    EXPECT_FALSE(decoded<ShapeMarginsConfig>(R"({"left":"1"})"));
}

TEST(DesignCommandRecords, DockModeIsAnObjectWithOneKnownMember) {
    struct Case {
        const char* name;
        const char* text;
        std::optional<DockMode> mode;
        const char* error;
    };
    // The dock value is an object keyed by the case name, and the member's own content is ignored.
    // Unknown keys beside one known key are not counted. Zero or two known keys set the error
    // text, while other shapes fail without a message being checked.
    const std::vector<Case> cases{
        {"top", R"({"dockShapeOrientation":{"top":{}}})", DockMode::top, ""},
        {"member content ignored", R"({"dockShapeOrientation":{"bottom":{"x":1}}})",
         DockMode::bottom, ""},
        {"unknown member ignored", R"({"dockShapeOrientation":{"left":{},"middle":{}}})",
         DockMode::left, ""},
        {"two cases", R"({"dockShapeOrientation":{"left":{},"right":{}}})", std::nullopt,
         "Invalid number of keys found, expected one."},
        {"no case", R"({"dockShapeOrientation":{}})", std::nullopt,
         "Invalid number of keys found, expected one."},
        {"text", R"({"dockShapeOrientation":"left"})", std::nullopt, nullptr},
        {"member not an object", R"({"dockShapeOrientation":{"left":true}})", std::nullopt,
         nullptr},
        {"member null", R"({"dockShapeOrientation":{"left":null}})", std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        const auto config = decoded<DockShapeConfig>(c.text);
        EXPECT_EQ(config ? std::optional(config->dockShapeOrientation) : std::nullopt, c.mode)
            << c.name;
        // A null or empty error means the message is not checked for that case.
        if (c.error != nullptr && *c.error != '\0') {
            EXPECT_EQ(json::lastDecodeError(), c.error) << c.name;
        }
    }
}

TEST(DesignCommandRecords, WrittenInTheirJsonForms) {
    // Only members that hold a value are written, so the margins record prints just top. The
    // double keeps its .0, while the integer rotation has none.
    EXPECT_EQ(DockShapeConfig{DockMode::right}.toJson().dump(),
              R"({"dockShapeOrientation":{"right":{}}})");
    EXPECT_EQ((AlignmentConfig{AlignMode::middle, false}.toJson().dump()),
              R"({"alignmentCmd":"align middles","relativeTo":false})");
    EXPECT_EQ((ShapeMarginsConfig{{}, 2.0, {}, {}}.toJson().dump()), R"({"top":2.0})");
    EXPECT_EQ(RotateConfig{-90}.toJson().dump(), R"({"rotation":-90})");
}

TEST(DesignCommandRecords, CaseOrderIsThePhraseOrder) {
    // allCases follows declaration order, so index 4 of AlignMode is middle and index 5 of the
    // resize mode is exchange.
    EXPECT_EQ(allCases<AlignMode>()[4], AlignMode::middle);
    EXPECT_EQ(rawValue(ZOrderMode::msoBringInFrontOfText), "bring shape in front of text");
    EXPECT_EQ(rawValue(MsoAutoSize::msoAutoSizeTextToFitShape), "text to fit shape");
    EXPECT_EQ(allCases<PowerPointResizeMode>()[5], PowerPointResizeMode::exchange);
}

}  // namespace
}  // namespace orvane
