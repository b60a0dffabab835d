/*
 * Streams a JPEG to a QIODevice one strip of rows at a time through libjpeg, so the whole image
 * never has to sit in one QImage. The calls must come in order: start once, writeRows until every
 * row is in, then finish. After any libjpeg error the writer stays failed, and each later call
 * returns false. libjpeg fills a 64 KiB buffer, and the destination callbacks flush it to the
 * device. Errors are logged and then longjmp back to the setjmp of the public call in progress.
 */
#include "imagetools/JpegStreamWriter.h"

#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <QIODevice>
#include <QImage>

#include "platform/Log.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

namespace orvane {

namespace {

// A write error ends the file through libjpeg's own error exit.
struct DeviceDestination {
    // manager must stay first: libjpeg keeps a pointer to it, and the callbacks cast that pointer
    // back to the whole struct.
    jpeg_destination_mgr manager{};
    QIODevice* device = nullptr;
    std::array<JOCTET, 64 * 1024> buffer{};
};

void initDestination(j_compress_ptr info) {
    auto* destination = reinterpret_cast<DeviceDestination*>(info->dest);
    // Marks the full 65536-byte buffer as free. libjpeg calls this when compression starts, and
    // emptyOutputBuffer calls it after each flush.
    destination->manager.next_output_byte = destination->buffer.data();
    destination->manager.free_in_buffer = destination->buffer.size();
}

boolean emptyOutputBuffer(j_compress_ptr info) {
    auto* destination = reinterpret_cast<DeviceDestination*>(info->dest);
    // libjpeg calls this only when the buffer is full, so the whole buffer is written regardless
    // of free_in_buffer.
    const auto size = static_cast<qint64>(destination->buffer.size());
    if (destination->device->write(reinterpret_cast<const char*>(destination->buffer.data()),
                                   size) != size) {
        // ERREXIT reaches exitWithError, which jumps out, so nothing after a short write runs.
        ERREXIT(info, JERR_FILE_WRITE);
    }
    initDestination(info);
    return TRUE;
}

void termDestination(j_compress_ptr info) {
    auto* destination = reinterpret_cast<DeviceDestination*>(info->dest);
    // At the end only the filled part is written: the buffer size minus the bytes still free.
    const auto size =
        static_cast<qint64>(destination->buffer.size() - destination->manager.free_in_buffer);
    if (size > 0 && destination->device->write(
                        reinterpret_cast<const char*>(destination->buffer.data()), size) != size) {
        ERREXIT(info, JERR_FILE_WRITE);
    }
}

struct ErrorExit {
    // manager is first so that the jpeg_error_mgr pointer libjpeg passes can be cast to ErrorExit.
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
};

void exitWithError(j_common_ptr info) {
    (*info->err->output_message)(info);
    // Never returns to libjpeg; the jump lands in the setjmp of the running public call, which
    // marks the writer failed and returns false.
    std::longjmp(reinterpret_cast<ErrorExit*>(info->err)->jump, 1);
}

void logMessage(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    ORVANE_LOG_ERROR(std::string("JPEG: ") + text);
}

// The rows as they lie in memory: 32-bit pixels 0xAARRGGBB.
constexpr J_COLOR_SPACE kPixelLayout =
    Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;

}  // namespace

struct JpegStreamWriter::State {
    jpeg_compress_struct info{};
    ErrorExit error;
    DeviceDestination destination;
    std::vector<JSAMPROW> rows;
    // created records whether jpeg_create_compress ran, which the destructor and writeRows need;
    // failed never resets once set.
    bool created = false;
    bool failed = false;
};

JpegStreamWriter::JpegStreamWriter(QIODevice& device) : m_state(std::make_unique<State>()) {
    State& s = *m_state;
    // The error manager must be in place before jpeg_create_compress, which can already report
    // errors through it.
    s.info.err = jpeg_std_error(&s.error.manager);
    s.error.manager.error_exit = exitWithError;
    s.error.manager.output_message = logMessage;
    s.destination.device = &device;
    s.destination.manager.init_destination = initDestination;
    s.destination.manager.empty_output_buffer = emptyOutputBuffer;
    s.destination.manager.term_destination = termDestination;
}

JpegStreamWriter::~JpegStreamWriter() {
    if (m_state->created) {
        jpeg_destroy_compress(&m_state->info);
    }
}

// Each call below returns through setjmp when libjpeg gives up; nothing between setjmp and a
// libjpeg call has a destructor to skip.

bool JpegStreamWriter::start(int width, int height, int dotsPerMeterX, int dotsPerMeterY) {
    State& s = *m_state;
    // start may succeed only once; a second call, or any call after a failure, returns false.
    if (s.failed || s.created) {
        return false;
    }
    if (setjmp(s.error.jump)) {
        s.failed = true;
        return false;
    }
    jpeg_create_compress(&s.info);
    s.created = true;
    s.info.dest = &s.destination.manager;
    s.info.image_width = static_cast<JDIMENSION>(width);
    s.info.image_height = static_cast<JDIMENSION>(height);
    // Four bytes per pixel with the fourth ignored matches 32-bit QImage rows; the JCS_EXT_ colour
    // spaces are libjpeg-turbo extensions.
    s.info.input_components = 4;
    s.info.in_color_space = kPixelLayout;
    // jpeg_set_defaults needs in_color_space set first and resets the density fields, so the
    // density is chosen after it.
    jpeg_set_defaults(&s.info);
    // The density unit that describes the image's resolution with the smaller rounding error.
    const double inchX = dotsPerMeterX * 2.54 / 100.0;
    const double inchY = dotsPerMeterY * 2.54 / 100.0;
    const double diffInch =
        std::abs(inchX - std::round(inchX)) + std::abs(inchY - std::round(inchY));
    // The centimetre error is multiplied by 2.54 so that both errors are measured per inch and can
    // be compared.
    const double diffCm = (std::abs(dotsPerMeterX / 100.0 - std::round(dotsPerMeterX / 100.0)) +
                           std::abs(dotsPerMeterY / 100.0 - std::round(dotsPerMeterY / 100.0))) *
                          2.54;
    if (diffInch < diffCm) {
        s.info.density_unit = 1;
        s.info.X_density = static_cast<UINT16>(std::lround(inchX));
        s.info.Y_density = static_cast<UINT16>(std::lround(inchY));
    } else {
        s.info.density_unit = 2;
        // Adding 50 before dividing rounds to the nearest dot per centimetre: 3950 gives 40.
        s.info.X_density = static_cast<UINT16>((dotsPerMeterX + 50) / 100);
        s.info.Y_density = static_cast<UINT16>((dotsPerMeterY + 50) / 100);
    }
    // Quality 100, with TRUE forcing baseline-compatible quantisation tables.
    jpeg_set_quality(&s.info, 100, TRUE);
    // TRUE writes the full set of tables; from here on, only scanlines and finish are valid.
    jpeg_start_compress(&s.info, TRUE);
    return true;
}

bool JpegStreamWriter::writeRows(const QImage& strip, int rows) {
    State& s = *m_state;
    // The strip must be 32-bit and have the started width. rows may be fewer than the strip's
    // height, so a partly filled last strip can be passed.
    if (s.failed || !s.created || rows > strip.height() ||
        strip.width() != static_cast<int>(s.info.image_width) || strip.depth() != 32) {
        return false;
    }
    if (setjmp(s.error.jump)) {
        s.failed = true;
        return false;
    }
    // The pointer vector is reused across calls and only resized to this strip's row count.
    s.rows.resize(static_cast<std::size_t>(rows));
    for (int y = 0; y < rows; ++y) {
        // libjpeg does not write through the row pointers.
        s.rows[static_cast<std::size_t>(y)] = const_cast<JSAMPROW>(strip.constScanLine(y));
    }
    JDIMENSION written = 0;
    // jpeg_write_scanlines may accept fewer rows than offered, so the loop passes the rest until
    // all are taken.
    while (written < static_cast<JDIMENSION>(rows)) {
        written += jpeg_write_scanlines(&s.info, s.rows.data() + written,
                                        static_cast<JDIMENSION>(rows) - written);
    }
    return true;
}

bool JpegStreamWriter::finish() {
    State& s = *m_state;
    // next_scanline counts the rows libjpeg has accepted, so finish refuses until every row of the
    // image is written.
    if (s.failed || !s.created || s.info.next_scanline != s.info.image_height) {
        return false;
    }
    if (setjmp(s.error.jump)) {
        s.failed = true;
        return false;
    }
    // This flushes the remaining output through termDestination; a failed final write lands in the
    // setjmp above.
    jpeg_finish_compress(&s.info);
    return true;
}

}  // namespace orvane
