/*
 * Checks how SVG path text is read into segments. A parameterised table feeds each text to SVGPath
 * and compares its segments with the expected list, and two direct tests drive PathReader one read
 * at a time. The table pins the reader's rules. Numbers after a command repeat it in groups of its
 * size, and a short leftover group is dropped. Number text the reader refuses ends the list.
 * Characters that are neither command letters nor numbers are skipped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/PathReader.h"
#include "ui/SVGPath.h"

namespace orvane {
namespace {

using T = PathSegmentType;

// One table row: the name becomes the test's suffix through the naming lambda below, and the text
// and expected segments go to the single parameterised test.
struct ReaderCase {
    const char* name;
    std::string text;
    std::vector<PathSegment> expected;
};

// The test framework prints the parameter on failure through this, so only the row's name shows
// rather than the struct's raw bytes.
std::ostream& operator<<(std::ostream& out, const ReaderCase& c) {
    return out << c.name;
}

class PathReaderExamples : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(PathReaderExamples, ReadsTheSegments) {
    // The path text is streamed after a mismatch, so the failing input shows next to the two
    // segment lists.
    EXPECT_EQ(SVGPath(GetParam().text).segments(), GetParam().expected) << GetParam().text;
}

// Worked rows: in "M10 20 30 40 50", M takes 10 20 and the repeat 30 40 becomes an absolute line,
// while the lone 50 lacks a pair and is dropped. In "A5 5 0 1120 20", each arc flag is one
// character, so "1120" splits into the flags 1 and 1 and then the number 20. In "L1 2 3e 4 5 6",
// the refused "3e" ends the list after the first line.
INSTANTIATE_TEST_SUITE_P(
    SVGPath, PathReaderExamples,
    ::testing::Values(
        ReaderCase{"PointsAfterMoveAreLines_LeftoverDropped",
                   "M10 20 30 40 50",
                   {{T::M, {10, 20}}, {T::L, {30, 40}}}},
        ReaderCase{
            "RelativeMoveContinuesWithRelativeLines", "m1 2 3 4", {{T::m, {1, 2}}, {T::l, {3, 4}}}},
        ReaderCase{"RepeatedLineGroups", "L1 2 3 4", {{T::L, {1, 2}}, {T::L, {3, 4}}}},
        ReaderCase{"QuadraticLeftoverDropped", "Q1 2 3 4 5", {{T::Q, {1, 2, 3, 4}}}},
        ReaderCase{"MoveShortOfOneGroup_NoSegment", "M 5", {}},
        ReaderCase{"ShortMoveSkipped_NextCommandRead", "M 5 L 1 2", {{T::L, {1, 2}}}},
        ReaderCase{"SeparatorsInAnyNumberCountAsOne", "M0,,,0", {{T::M, {0, 0}}}},
        ReaderCase{"SeparatorBeforeFirstNumber", "M,0,0", {{T::M, {0, 0}}}},
        ReaderCase{"PlusStartsNoNumber", "M+1 2", {}},
        ReaderCase{"CapitalEEndsANumber", "M1E5 2", {}},
        ReaderCase{"RelativeArc", "a25,25 -30 0,1 50,-25", {{T::a, {25, 25, -30, 0, 1, 50, -25}}}},
        ReaderCase{"ArcFlagsAreOneScalarEach", "A5 5 0 1120 20", {{T::A, {5, 5, 0, 1, 1, 20, 20}}}},
        ReaderCase{"ArcFlagOtherThanZeroOrOneEndsTheList", "A5 5 0 2 1 3 3", {}},
        ReaderCase{"SeveralArcsAfterOneLetter",
                   "A1 1 0 0 1 2 2 1 1 0 0 1 4 4",
                   {{T::A, {1, 1, 0, 0, 1, 2, 2}}, {T::A, {1, 1, 0, 0, 1, 4, 4}}}},
        ReaderCase{"NumbersAfterCloseAreSkipped",
                   "M0 0 Z 5 5 L1 1",
                   {{T::M, {0, 0}}, {T::z, {}}, {T::L, {1, 1}}}},
        ReaderCase{"NonAsciiSkippedLikeAnyOtherCharacter",
                   "\xE2\x82\xACM1 2 \xC3\xA9 L3 4",
                   {{T::M, {1, 2}}, {T::L, {3, 4}}}},
        ReaderCase{"NonBreakingSpaceIsNoSeparator",
                   "M1\xC2\xA0"
                   "2",
                   {}},
        ReaderCase{"MinusStartsTheNextNumber", "L10-20", {{T::L, {10, -20}}}},
        ReaderCase{"SecondPointStartsTheNextNumber", "L.5.5", {{T::L, {0.5, 0.5}}}},
        ReaderCase{"ExponentWithSign", "L1e-3 2", {{T::L, {0.001, 2}}}},
        ReaderCase{"ArcFlagsThenNumber", "a1 1 0 0120 5", {{T::a, {1, 1, 0, 0, 1, 20, 5}}}},
        ReaderCase{"BothCloseLetters",
                   "M0 0Z M1 1z",
                   {{T::M, {0, 0}}, {T::z, {}}, {T::M, {1, 1}}, {T::z, {}}}},
        ReaderCase{"EllipseLettersAreNoCommands", "E1 2 3 4 5 6 e1 2 3 4 5 6", {}},
        ReaderCase{"FirstSegmentNeedNotBeAMove", "L1 2", {{T::L, {1, 2}}}},
        ReaderCase{"EmptyText", "", {}}, ReaderCase{"NoCommandLetter", "12 34 ,.-", {}},
        ReaderCase{"NumberTextTheParserRefusesEndsTheList", "L1 2 3e 4 5 6", {{T::L, {1, 2}}}},
        ReaderCase{"InvalidUtf8IsSkipped", "M1 2\xFF\xFEL3 4", {{T::M, {1, 2}}, {T::L, {3, 4}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Capital E is not read as an exponent: the number stops before it and E stays current, so "M1E5
// 2" gives M only one number and yields no segment.
TEST(PathReader, NumberStopsBeforeCapitalE_WhichStaysCurrent) {
    PathReader reader(U"1E5");
    // advance is called once before any read, here and in the next test.
    reader.advance();
    EXPECT_EQ(reader.readNumbers(), std::vector<double>{1});
    EXPECT_EQ(reader.current(), U'E');
}

// The digits, signs, separators and the non-command letter x are all passed over until L. Nothing
// follows L, so current is empty and a second readCommand finds no command.
TEST(PathReader, ReadCommandSkipsEverythingUpToTheNextLetter) {
    PathReader reader(U"12 -.5 ,+x L");
    reader.advance();
    EXPECT_EQ(reader.readCommand(), PathSegmentType::L);
    EXPECT_EQ(reader.current(), std::nullopt);
    EXPECT_EQ(reader.readCommand(), std::nullopt);
}

}  // namespace
}  // namespace orvane
