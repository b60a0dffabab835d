/*
 * Rations browser launches per page with a moving time mark.
 */
#include "bridge/LaunchAllowance.h"

#include <algorithm>

namespace orvane {

LaunchAllowance::Verdict LaunchAllowance::ask(Clock::time_point now) {
    if (now >= m_whole) {
        m_said = false;
    }
    const Clock::time_point from = std::max(now, m_whole);
    // Up to four steps of one second ahead is allowed: five launches at one instant push the mark
    // to now+5s, so a sixth is dropped.
    if (from - now <= (kAtOnce - 1) * kEach) {
        m_whole = from + kEach;
        return Verdict::launch;
    }
    if (m_said) {
        return Verdict::drop;
    }
    m_said = true;
    return Verdict::dropAndSay;
}

}  // namespace orvane
