#pragma once

#include <string>

namespace orvane::platform {

// "Does an item exist at this path": one seam, so tests can say which applications are installed.
class FileProbe {
public:
    virtual ~FileProbe() = default;
    virtual bool exists(const std::string& path) const = 0;
};

class SystemFileProbe final : public FileProbe {
public:
    bool exists(const std::string& path) const override;
};

}  // namespace orvane::platform
