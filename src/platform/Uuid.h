#pragma once

#include <string>

namespace orvane::platform {

// A new random UUID as upper-case 8-4-4-4-12 text without braces, as ids and file names use it.
std::string newUuidText();

}  // namespace orvane::platform
