/*
 * Each accessor builds its font once, on its first call, from the application font of that moment,
 * and returns that same object afterwards; later changes to the application font do not reach it.
 */
#include "ui/Fonts.h"

#include <QGuiApplication>

namespace orvane::fonts {

namespace {

QFont make(int pixelSize) {
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Normal);
    return font;
}

}  // namespace

const QFont& titleBarFont() {
    static const QFont font = make(15);
    return font;
}

const QFont& labelFont() {
    static const QFont font = make(13);
    return font;
}

const QFont& loadingFont() {
    static const QFont font = make(13);
    return font;
}

const QFont& textFieldFont() {
    static const QFont font = make(12);
    return font;
}

}  // namespace orvane::fonts
