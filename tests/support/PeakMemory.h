#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace orvane::test {

// A size of this process from /proc/self/status ("VmHWM:", "VmRSS:"), in bytes; 0 when absent.
inline std::uint64_t processMemoryField(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field)) {
            return std::stoull(line.substr(field.size())) * 1024;
        }
    }
    return 0;
}

// Starts a new peak: the highest resident memory from now on is read by peakResidentMemory().
// What a piece of work builds, however briefly, shows in the peak, while the allocator's count
// after it only shows what it kept.
inline bool resetPeakResidentMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

inline std::uint64_t peakResidentMemory() {
    return processMemoryField("VmHWM:");
}

}  // namespace orvane::test
