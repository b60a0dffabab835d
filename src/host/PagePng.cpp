#include "host/PagePng.h"

#include <csetjmp>
#include <vector>

#include <png.h>
#include <zlib.h>
#include <QImage>
#include <QSaveFile>
#include <QString>

namespace orvane {

namespace {

// Slides are large flat areas with sharp text: the "up" filter at a middle level, with zlib's
// default strategy (libpng would pick the filtered one), gives nearly the size of the adaptive
// filters at a much lower cost, and encoding must not outlast rendering.
constexpr int kCompressionLevel = 4;
constexpr int kFilters = PNG_FILTER_UP;
constexpr int kStrategy = Z_DEFAULT_STRATEGY;
constexpr std::size_t kWriteBuffer = 64 * 1024;

// One row of the page blended onto white, as RGB bytes. Premultiplied pixels already carry their
// alpha in each channel, so the rest is paper.
void blendRow(const QRgb* in, int width, bool premultiplied, unsigned char* out) {
    for (int x = 0; x < width; ++x) {
        const QRgb pixel = premultiplied ? in[x] : qPremultiply(in[x]);
        const int paper = 255 - qAlpha(pixel);
        out[3 * x] = static_cast<unsigned char>(qRed(pixel) + paper);
        out[3 * x + 1] = static_cast<unsigned char>(qGreen(pixel) + paper);
        out[3 * x + 2] = static_cast<unsigned char>(qBlue(pixel) + paper);
    }
}

void writeToFile(png_structp png, png_bytep data, png_size_t length) {
    auto* file = static_cast<QSaveFile*>(png_get_io_ptr(png));
    if (file->write(reinterpret_cast<const char*>(data), static_cast<qint64>(length)) !=
        static_cast<qint64>(length)) {
        png_error(png, "write failed");
    }
}

void flushNothing(png_structp) {}

// libpng reports errors by jumping back here, so nothing in this function between setjmp and the
// end needs a destructor; the row buffer is made before.
bool encode(const QImage& page, QSaveFile& file) {
    const bool premultiplied = page.format() == QImage::Format_ARGB32_Premultiplied;
    std::vector<unsigned char> row(static_cast<std::size_t>(page.width()) * 3);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &file, writeToFile, flushNothing);
    png_set_compression_level(png, kCompressionLevel);
    png_set_compression_strategy(png, kStrategy);
    png_set_compression_buffer_size(png, kWriteBuffer);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, kFilters);
    png_set_IHDR(png, info, static_cast<png_uint_32>(page.width()),
                 static_cast<png_uint_32>(page.height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int y = 0; y < page.height(); ++y) {
        blendRow(reinterpret_cast<const QRgb*>(page.constScanLine(y)), page.width(), premultiplied,
                 row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writePagePng(const QImage& page, const std::string& path) {
    if (page.isNull()) {
        return false;
    }
    const bool readable = page.format() == QImage::Format_ARGB32 ||
                          page.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage pixels = readable ? page : page.convertToFormat(QImage::Format_ARGB32);
    if (pixels.isNull()) {
        return false;
    }
    QSaveFile file(QString::fromStdString(path));
    return file.open(QIODevice::WriteOnly) && encode(pixels, file) && file.commit();
}

}  // namespace orvane
