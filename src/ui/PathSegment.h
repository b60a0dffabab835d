#pragma once

#include <cstddef>
#include <vector>

namespace orvane {

// The commands of icon path data. Upper case is absolute, lower case relative to the current
// point; `E` and `e` (an arc given by its bounding rectangle) are drawn but never read from text.
enum class PathSegmentType { M, L, C, Q, A, z, H, V, S, T, m, l, c, q, a, h, v, s, t, E, e };

// How many values one segment of the type carries.
std::size_t valuesPerGroup(PathSegmentType type);

// One command with its values, as many as valuesPerGroup gives (none for `z`).
struct PathSegment {
    PathSegmentType type = PathSegmentType::z;
    std::vector<double> data;

    friend bool operator==(const PathSegment&, const PathSegment&) = default;
};

}  // namespace orvane
