#pragma once

#include <memory>

class QImage;
class QIODevice;

namespace orvane {

// Writes a JPEG file a few rows at a time, so that an image taller than memory allows never needs
// to exist whole. The file is the one Qt's JPEG writer makes of the same image at quality 100:
// libjpeg's defaults (baseline, 4:2:0 chroma subsampling, the integer DCT, standard Huffman
// tables), the same JFIF density taken from the image's dots per metre, no comment or colour
// profile. Rows are opaque 32-bit pixels (QImage::Format_RGB32, ARGB32 or its premultiplied form
// with full alpha), passed in without conversion.
//
// One object writes one file and is used by one thread. A failure (a side above the JPEG limit
// of 65,500 pixels, a device that refuses bytes) is logged and ends the file: every later call
// answers false.
class JpegStreamWriter {
public:
    explicit JpegStreamWriter(QIODevice& device);
    ~JpegStreamWriter();
    JpegStreamWriter(const JpegStreamWriter&) = delete;
    JpegStreamWriter& operator=(const JpegStreamWriter&) = delete;

    // Writes the header of a width by height image.
    bool start(int width, int height, int dotsPerMeterX, int dotsPerMeterY);
    // Writes the first `rows` rows of `strip`, which is `width` wide, next in the file.
    bool writeRows(const QImage& strip, int rows);
    // Writes the end of the file once every row has been written.
    bool finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace orvane
