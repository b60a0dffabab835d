/*
 * Maps asset names to SVG paths in the resource system and renders them into device-pixel images.
 * render first makes a transparent canvas, so every early return still gives an image of the
 * requested size, then draws the SVG fitted and centred and, if asked, recolours it.
 */
#include "ui/ImageAsset.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

namespace orvane {

QString ImageAsset::resourcePath(const QString& name) {
    return QStringLiteral(":/orvane/icons/%1.svg").arg(name);
}

bool ImageAsset::exists(const QString& name) {
    return QFile::exists(resourcePath(name));
}

QImage ImageAsset::render(const QString& name, QSize size, qreal devicePixelRatio,
                          std::optional<QColor> tint) {
    // Device pixels round up: 10×10 at ratio 1.5 gives 15×15, and 7 at 1.5 gives 11.
    const QSize pixels(static_cast<int>(std::ceil(size.width() * devicePixelRatio)),
                       static_cast<int>(std::ceil(size.height() * devicePixelRatio)));
    // At least 1×1, so the image is never null even for an empty size.
    QImage image(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // With the ratio set, the painter below works in logical units, so the target uses the logical
    // size.
    image.setDevicePixelRatio(devicePixelRatio);
    QSvgRenderer renderer(resourcePath(name));
    if (!renderer.isValid() || size.isEmpty()) {
        return image;
    }
    QSizeF fitted = QSizeF(renderer.defaultSize());
    // A 24×12 default size fitted into 16×16 becomes 16×8, offset 4 down to centre it.
    fitted.scale(QSizeF(size), Qt::KeepAspectRatio);
    const QRectF target((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2,
                        fitted.width(), fitted.height());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, target);
    if (tint) {
        // SourceIn keeps each pixel's alpha and replaces its colour, so transparent pixels stay
        // transparent.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRectF(QPointF(), QSizeF(size)), *tint);
    }
    return image;
}

}  // namespace orvane
