#pragma once

#include <string>

namespace orvane {

// Whether slides can be inserted from the file at this path: an item exists there (a folder
// counts) and the path's extension is exactly "pptx", "ppt", "potx" or "pot" (letter case
// matters).
bool isPowerPointFile(const std::string& path);

}  // namespace orvane
