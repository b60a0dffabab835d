#pragma once

#include <mutex>
#include <set>
#include <string>

#include "platform/FileProbe.h"

namespace orvane::test {

// Says that exactly the paths it was given exist.
class FakeFileProbe final : public platform::FileProbe {
public:
    bool exists(const std::string& path) const override;
    void add(const std::string& path);
    void remove(const std::string& path);

private:
    mutable std::mutex m_mutex;
    std::set<std::string> m_paths;
};

}  // namespace orvane::test
