#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ui/SVGPath.h"

// Any bytes as icon text: reading and drawing must neither crash nor hang.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const orvane::SVGPath path(std::string_view(reinterpret_cast<const char*>(data), size));
    QPainterPath outline = path.toBezierPath();
    outline.setFillRule(Qt::WindingFill);
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(outline, Qt::black);
    return 0;
}
