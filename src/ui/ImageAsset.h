#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

namespace orvane {

// The images of the interface, drawn as SVG resources under ":/orvane/icons/<name>.svg" (any
// library may add its own there). Main thread (the SVG renderer is not thread-safe).
class ImageAsset {
public:
    static QString resourcePath(const QString& name);
    static bool exists(const QString& name);

    // The image scaled to fit the size with its aspect ratio kept, centred, at the device pixel
    // ratio. A tint paints every drawn pixel in that colour, as for a template image. A missing
    // asset gives a transparent image of the size.
    static QImage render(const QString& name, QSize size, qreal devicePixelRatio = 1,
                         std::optional<QColor> tint = std::nullopt);
};

}  // namespace orvane
