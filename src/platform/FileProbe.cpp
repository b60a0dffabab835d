/*
 * Checks existence through std::filesystem; any error while looking counts as not existing.
 */
#include "platform/FileProbe.h"

#include <filesystem>

namespace orvane::platform {

bool SystemFileProbe::exists(const std::string& path) const {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

}  // namespace orvane::platform
