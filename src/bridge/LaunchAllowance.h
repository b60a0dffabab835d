#pragma once

#include <chrono>

namespace orvane {

// How many web addresses one page may hand to the default browser without the user: a few at
// once, then one a second, which is more than any page needs; past that they are dropped, so that
// a page that asks for windows in a loop cannot start the browser (or queue its alerts) without
// end. The first drop of a burst is to be said; the burst is over once the page has been quiet
// long enough to have its few at once again. Main thread only.
class LaunchAllowance {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int kAtOnce = 5;
    static constexpr Clock::duration kEach = std::chrono::seconds(1);

    enum class Verdict { launch, drop, dropAndSay };

    Verdict ask(Clock::time_point now);

private:
    // When the page will have its few at once again: each launch moves it one step later, from now
    // at the earliest.
    Clock::time_point m_whole{};
    bool m_said = false;
};

}  // namespace orvane
