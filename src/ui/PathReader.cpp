/*
 * Turns path text into segments. readSegments finds the next command letter with readCommand,
 * gathers the numbers after it with readNumbers (or readArcNumbers for arcs), and cuts them into
 * groups of valuesPerGroup values, one segment per group. Every method moves one shared cursor
 * through advance, so each step starts on the scalar where the last one stopped. The reader starts
 * with no current scalar: call advance once before reading, or readCommand sees the end at once
 * and readSegments returns none.
 */
#include "ui/PathReader.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <utility>

namespace orvane {

namespace {

// Commas and whitespace are skipped alike, so "1,2" and "1 2" read the same.
bool isSeparator(char32_t c) {
    return c == U'\n' || c == U'\r' || c == U'\t' || c == U' ' || c == U',';
}

bool isDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

// "+" deliberately starts nothing: page data never signs positive numbers.
bool startsNumber(char32_t c) {
    return isDigit(c) || c == U'-' || c == U'.';
}

// The number text holds only digits, "-", "." and "e", so it is plain ASCII. Parsed in the C
// locale: the data always writes "." as its decimal point, whatever the user's locale says.
std::optional<double> parseNumber(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    // from_chars must use up the whole text: for "1e" it stops before the "e", so stop differs
    // from end and the number is refused.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

PathReader::PathReader(std::u32string input) : m_input(std::move(input)) {}

std::optional<char32_t> PathReader::advance() {
    m_previous = m_current;
    if (m_iterator < m_input.size()) {
        m_current = m_input[m_iterator++];
    } else {
        m_current.reset();
    }
    return m_current;
}

std::optional<PathSegmentType> PathReader::commandType() const {
    if (!m_current) {
        return std::nullopt;
    }
    // Z and z both give z.
    switch (*m_current) {
        case U'M':
            return PathSegmentType::M;
        case U'L':
            return PathSegmentType::L;
        case U'C':
            return PathSegmentType::C;
        case U'Q':
            return PathSegmentType::Q;
        case U'A':
            return PathSegmentType::A;
        case U'H':
            return PathSegmentType::H;
        case U'V':
            return PathSegmentType::V;
        case U'S':
            return PathSegmentType::S;
        case U'T':
            return PathSegmentType::T;
        case U'm':
            return PathSegmentType::m;
        case U'l':
            return PathSegmentType::l;
        case U'c':
            return PathSegmentType::c;
        case U'q':
            return PathSegmentType::q;
        case U'a':
            return PathSegmentType::a;
        case U'h':
            return PathSegmentType::h;
        case U'v':
            return PathSegmentType::v;
        case U's':
            return PathSegmentType::s;
        case U't':
            return PathSegmentType::t;
        case U'Z':
        case U'z':
            return PathSegmentType::z;
        default:
            return std::nullopt;
    }
}

std::optional<PathSegmentType> PathReader::readCommand() {
    while (m_current) {
        if (const auto type = commandType()) {
            // Steps past the letter so that its numbers are read next; any other scalar is
            // dropped, so "x L 1 2" reads as "L 1 2".
            advance();
            return type;
        }
        advance();
    }
    return std::nullopt;
}

void PathReader::skipSeparators() {
    while (m_current && isSeparator(*m_current)) {
        advance();
    }
}

std::optional<double> PathReader::readNumber() {
    if (!m_current || !startsNumber(*m_current)) {
        return std::nullopt;
    }
    std::string text(1, static_cast<char>(*m_current));
    bool hasPoint = *m_current == U'.';
    advance();
    // On "1-2.5.5", "1" is taken and "-" ends it because it does not follow "e"; the next number
    // is "-2.5", and the second "." starts ".5". In "1e-3" the "-" follows "e" and stays.
    while (m_current) {
        const char32_t c = *m_current;
        if (isDigit(c) || c == U'e') {
            text += static_cast<char>(c);
        } else if (c == U'-' && text.back() == 'e') {
            text += '-';
        } else if (c == U'.' && !hasPoint) {
            hasPoint = true;
            text += '.';
        } else {
            break;
        }
        advance();
    }
    // A refused text such as "-" or "1e" gives none, though its scalars are already used up, and
    // readNumbers stops there.
    return parseNumber(text);
}

std::vector<double> PathReader::readNumbers() {
    std::vector<double> numbers;
    skipSeparators();
    // Stops at the first scalar that starts no number and leaves the reader on it for readCommand.
    while (const auto number = readNumber()) {
        numbers.push_back(*number);
        skipSeparators();
    }
    return numbers;
}

std::vector<double> PathReader::readArcNumbers() {
    std::vector<double> numbers;
    for (std::size_t index = 0;; ++index) {
        skipSeparators();
        if (!m_current) {
            return numbers;
        }
        // Each arc takes seven values, so positions 3 and 4 of every group, also in a second arc,
        // are flags: "2 2 0 11 3 4" reads as 2, 2, 0, 1, 1, 3, 4.
        const std::size_t position = index % 7;
        if (position == 3 || position == 4) {
            // A flag is exactly one scalar, so "11" is two flags.
            const char32_t flag = *m_current;
            advance();
            // Any other scalar ends the numbers, already used up.
            if (flag != U'0' && flag != U'1') {
                return numbers;
            }
            numbers.push_back(flag == U'1' ? 1.0 : 0.0);
        } else {
            const auto number = readNumber();
            if (!number) {
                return numbers;
            }
            numbers.push_back(*number);
        }
    }
}

std::optional<std::vector<PathSegment>> PathReader::readSegments() {
    const auto type = readCommand();
    if (!type) {
        return std::nullopt;
    }
    // A closing command takes no values: one segment with empty data.
    if (*type == PathSegmentType::z || *type == PathSegmentType::E || *type == PathSegmentType::e) {
        return std::vector<PathSegment>{PathSegment{*type, {}}};
    }
    const bool isArc = *type == PathSegmentType::A || *type == PathSegmentType::a;
    const std::vector<double> numbers = isArc ? readArcNumbers() : readNumbers();
    const std::size_t size = valuesPerGroup(*type);
    std::vector<PathSegment> segments;
    if (size == 0) {
        return segments;
    }
    // Numbers too few for a whole group are dropped: "L 1 2 3" gives one L segment with 1 and 2.
    for (std::size_t first = 0; first + size <= numbers.size(); first += size) {
        // For "M 1 2 3 4" the segments are M with 1, 2 and L with 3, 4.
        PathSegmentType groupType = *type;
        // Points after a move are lines to them.
        if (first > 0 && *type == PathSegmentType::M) {
            groupType = PathSegmentType::L;
        } else if (first > 0 && *type == PathSegmentType::m) {
            groupType = PathSegmentType::l;
        }
        segments.push_back(PathSegment{
            groupType,
            std::vector<double>(numbers.begin() + static_cast<std::ptrdiff_t>(first),
                                numbers.begin() + static_cast<std::ptrdiff_t>(first + size))});
    }
    return segments;
}

}  // namespace orvane
