/*
 * SeededRandomSource draws from an mt19937_64 under a mutex and maps each draw onto the range
 * without bias; SystemRandomSource seeds it from std::random_device.
 */
#include "platform/RandomSource.h"

namespace orvane::platform {

std::size_t SeededRandomSource::uniformIndex(std::size_t upperBound) {
    // Rejection sampling: draws that would favour low indices are repeated.
    std::lock_guard lock(m_mutex);
    const std::uint64_t bound = upperBound;
    // limit is chosen so that 0..limit holds a whole multiple of bound values. For bound 3,
    // UINT64_MAX % 3 is 0, so limit is UINT64_MAX - 1. A power-of-two bound gives UINT64_MAX and
    // never redraws.
    const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % bound + 1) % bound;
    std::uint64_t draw = m_engine();
    while (draw > limit) {
        draw = m_engine();
    }
    return static_cast<std::size_t>(draw % bound);
}

namespace {
std::uint64_t systemSeed() {
    std::random_device device;
    // Two draws, the first shifted up by 32 bits, fill the 64-bit seed.
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}
}  // namespace

SystemRandomSource::SystemRandomSource() : SeededRandomSource(systemSeed()) {}

}  // namespace orvane::platform
