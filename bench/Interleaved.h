#pragma once

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace orvane::bench {

// One side of a comparison: a name and one timed run, answering milliseconds, or a negative
// number when the run failed.
struct Side {
    std::string name;
    std::function<double()> run;
};

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Runs the two sides by turns, so that both see the same machine load: `warmups` untimed rounds,
// then `rounds` timed ones. Prints each side's runs and median, and as the last line the ratio of
// the medians, measured over reference. Answers the process exit status.
inline int compareInterleaved(const Side& reference, const Side& measured, int warmups,
                              int rounds) {
    std::vector<double> times[2];
    const Side* sides[2] = {&reference, &measured};
    for (int round = 0; round < warmups + rounds; ++round) {
        for (int side = 0; side < 2; ++side) {
            const double ms = sides[side]->run();
            if (ms < 0) {
                std::fprintf(stderr, "%s failed\n", sides[side]->name.c_str());
                return 1;
            }
            if (round >= warmups) {
                times[side].push_back(ms);
            }
        }
    }
    for (int side = 0; side < 2; ++side) {
        std::printf("%s: median %.1f ms (", sides[side]->name.c_str(), median(times[side]));
        for (std::size_t i = 0; i < times[side].size(); ++i) {
            std::printf(i ? " %.1f" : "%.1f", times[side][i]);
        }
        std::printf(")\n");
    }
    std::printf("ratio of medians (%s / %s): %.2f\n", measured.name.c_str(), reference.name.c_str(),
                median(times[1]) / median(times[0]));
    return 0;
}

}  // namespace orvane::bench
