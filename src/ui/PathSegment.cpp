/*
 * Gives how many numbers one segment of each command takes, upper and lower case alike: 2 for M, L
 * and T, 4 for Q and S, 6 for C and E, 7 for A, 1 for H and V, and 0 for z. readSegments cuts a
 * command's numbers into groups of this size.
 */
#include "ui/PathSegment.h"

namespace orvane {

std::size_t valuesPerGroup(PathSegmentType type) {
    switch (type) {
        case PathSegmentType::M:
        case PathSegmentType::L:
        case PathSegmentType::T:
        case PathSegmentType::m:
        case PathSegmentType::l:
        case PathSegmentType::t:
            return 2;
        case PathSegmentType::C:
        case PathSegmentType::c:
        case PathSegmentType::E:
        case PathSegmentType::e:
            return 6;
        case PathSegmentType::Q:
        case PathSegmentType::S:
        case PathSegmentType::q:
        case PathSegmentType::s:
            return 4;
        case PathSegmentType::A:
        case PathSegmentType::a:
            return 7;
        case PathSegmentType::H:
        case PathSegmentType::V:
        case PathSegmentType::h:
        case PathSegmentType::v:
            return 1;
        case PathSegmentType::z:
            return 0;
    }
    // Reached only for a value outside the enumerators.
    return 0;
}

}  // namespace orvane
