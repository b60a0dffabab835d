#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <random>

namespace orvane::platform {

// Uniform, unbiased draws. The system source is seeded from the operating system; tests seed their
// own so that generated script texts are fixed.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // An index drawn uniformly from 0 up to (not including) upperBound; upperBound > 0.
    virtual std::size_t uniformIndex(std::size_t upperBound) = 0;
};

class SeededRandomSource : public RandomSource {
public:
    explicit SeededRandomSource(std::uint64_t seed) : m_engine(seed) {}
    std::size_t uniformIndex(std::size_t upperBound) override;

private:
    std::mutex m_mutex;  // scripts are built on any thread
    std::mt19937_64 m_engine;
};

class SystemRandomSource final : public SeededRandomSource {
public:
    SystemRandomSource();
};

}  // namespace orvane::platform
