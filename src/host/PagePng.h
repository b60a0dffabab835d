#pragma once

#include <string>

class QImage;

namespace orvane {

// Writes a rendered page as an opaque RGB PNG file: where the page is transparent, white paper
// shows. The file is written beside the target and renamed over it, so a failed write leaves no
// half file. False when the image is empty or the file could not be written. Any thread.
bool writePagePng(const QImage& page, const std::string& path);

}  // namespace orvane
