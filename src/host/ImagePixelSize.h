#pragma once

#include <string>

#include <QSizeF>

namespace orvane {

// The pixel width and height of the picture at a POSIX path; a dimension that cannot be read is 0
// by itself, and a file that is not a readable picture gives (0, 0). Any thread.
QSizeF imagePixelSize(const std::string& path);

}  // namespace orvane
