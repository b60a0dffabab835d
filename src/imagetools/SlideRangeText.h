#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QString>

namespace orvane {

// The slide numbers a user types for an image tool: items separated by single commas, each a
// number or two numbers joined by one hyphen ("1,3-5,9"), with white space allowed only around
// the whole text. Pure functions, any thread.
class SlideRangeText {
public:
    // The pattern a range text must match as a whole once trimmed.
    static constexpr const char* arrayStringPattern =
        R"(^((\d+,)|(\d+\-\d+,))*((\d+)|(\d+\-\d+))$)";

    // No text may ask for more numbers than this, ranges expanded and repeats counted; such a text
    // is refused like one that breaks the pattern, so that "1-999999999" cannot stall the tool.
    static constexpr std::size_t maximumCount = 10000;

    // The text without white space and line breaks at either end.
    static QString trimmed(const QString& text);
    // Whether the trimmed text matches the pattern (only ASCII digits count as digits).
    static bool matches(const QString& trimmedText);
    // The numbers of a trimmed text: every range first (both ends included, in either order), in
    // the order of the text, then the single numbers in the order of the text, each number once,
    // first occurrence kept. None when the text does not match the pattern, a number does not fit
    // a 32-bit slide number, or the expansion would exceed maximumCount.
    static std::optional<std::vector<std::int64_t>> parse(const QString& trimmedText);
};

}  // namespace orvane
