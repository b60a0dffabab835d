#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ui/PathSegment.h"

namespace orvane {

// Reads icon path data, one command at a time, over the text's Unicode scalars. It has no error
// state: whatever it cannot use it skips, and it goes on at the next command letter. Every step
// uses up at least one scalar, so reading ends after at most as many steps as the text is long.
// Belongs to one caller; shares nothing.
class PathReader {
public:
    explicit PathReader(std::u32string input);

    // None at the end of the text; otherwise the segments of the next command, possibly none.
    std::optional<std::vector<PathSegment>> readSegments();
    // The numbers after a command letter.
    std::vector<double> readNumbers();
    // The same for arcs, with the two one-scalar flags read at their positions.
    std::vector<double> readArcNumbers();
    void skipSeparators();
    // Moves on one scalar and returns the new current one (none at the end).
    std::optional<char32_t> advance();
    // The command under the reader, and moves past its letter; skips anything before it.
    std::optional<PathSegmentType> readCommand();
    // The command the current scalar names, without moving.
    std::optional<PathSegmentType> commandType() const;

    std::optional<char32_t> current() const { return m_current; }

private:
    // One number at the current scalar; none when no number starts there or the text is refused.
    std::optional<double> readNumber();

    std::u32string m_input;
    std::size_t m_iterator = 0;
    std::optional<char32_t> m_current;
    std::optional<char32_t> m_previous;
};

}  // namespace orvane
