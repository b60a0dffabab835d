/*
 * Keeps a mutex-guarded set of paths that a test marks as existing, so exists, add and remove can
 * run on different threads.
 */
#include "support/FakeFileProbe.h"

namespace orvane::test {

bool FakeFileProbe::exists(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    return m_paths.count(path) > 0;
}

void FakeFileProbe::add(const std::string& path) {
    std::lock_guard lock(m_mutex);
    m_paths.insert(path);
}

void FakeFileProbe::remove(const std::string& path) {
    std::lock_guard lock(m_mutex);
    m_paths.erase(path);
}

}  // namespace orvane::test
