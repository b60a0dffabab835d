/*
 * Paints a widget that grows freely with the Gray2 palette colour and lets mouse input fall
 * through.
 */
#include "designtools/FillerView.h"

#include <QPainter>

#include "ui/Palette.h"

namespace orvane {

FillerView::FillerView(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Clicks pass through to whatever lies beneath, so the filler never takes input.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FillerView::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), palette::Gray2Color.resolve());
}

}  // namespace orvane
