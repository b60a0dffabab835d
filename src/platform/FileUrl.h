#pragma once

#include <filesystem>
#include <string>

namespace orvane::platform {

// "file://" and the absolute path with each byte outside the unreserved characters and "/"
// percent-encoded. The path's own bytes are encoded, whatever their encoding, so that a name that
// is not UTF-8 names the same file once decoded.
std::string fileUrl(const std::filesystem::path& file);

}  // namespace orvane::platform
