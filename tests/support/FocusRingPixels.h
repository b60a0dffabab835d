#pragma once

#include <cstdlib>

#include <QColor>
#include <QImage>
#include <QWidget>

#include "ui/Palette.h"

namespace orvane::test {

// Whether the control shows the focus ring of the title bars, on its pixels: both side edges two
// pixels deep in the accent colour (within the antialiasing's reach).
inline bool showsTheRing(QWidget& control) {
    const QImage image = control.grab().toImage();
    const QColor accent = palette::AccentColor.resolve();
    const auto near = [&](QPoint at) {
        const QColor c = image.pixelColor(at);
        return std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green()) +
                   std::abs(c.blue() - accent.blue()) <=
               40;
    };
    const int middle = image.height() / 2;
    const int right = image.width() - 1;
    return near({0, middle}) && near({1, middle}) && near({right, middle}) &&
           near({right - 1, middle});
}

}  // namespace orvane::test
