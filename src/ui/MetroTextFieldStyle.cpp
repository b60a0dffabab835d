/*
 * Styles a line edit by stripping its own panel and installing an event filter that paints a
 * rounded background and outline on each paint event. The filter returns false, so the line edit's
 * own painting of text and cursor still follows, on top of what the filter drew.
 */
#include "ui/MetroTextFieldStyle.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>

#include "ui/Fonts.h"
#include "ui/Palette.h"

namespace orvane {

namespace {

// Paints the background and outline before the field draws its text over them.
class MetroTextFieldBackground : public QObject {
public:
    explicit MetroTextFieldBackground(QLineEdit& field) : QObject(&field), m_field(field) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_field && event->type() == QEvent::Paint) {
            QPainter painter(&m_field);
            painter.setRenderHint(QPainter::Antialiasing);
            // Inset by half a pixel so the 1-pixel pen falls on whole pixels inside the widget
            // instead of being cut at its edges.
            const QRectF outline = QRectF(m_field.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            // Colours are resolved at every paint rather than stored in the filter.
            painter.setPen(QPen(palette::StrokeColor.resolve(), 1));
            painter.setBrush(palette::BackgroundColor.resolve());
            painter.drawRoundedRect(outline, 6, 6);
        }
        return false;
    }

private:
    QLineEdit& m_field;
};

}  // namespace

void MetroTextFieldStyle::removePanel(QLineEdit& field) {
    field.setFrame(false);
    // Styles fill the panel with the base colour even without a frame.
    QPalette palette = field.palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    field.setPalette(palette);
    // Keeps the macOS focus ring from being drawn around the frameless field.
    field.setAttribute(Qt::WA_MacShowFocusRect, false);
}

void MetroTextFieldStyle::apply(QLineEdit& field) {
    removePanel(field);
    field.setFont(fonts::textFieldFont());
    // These margins keep the text clear of the rounded outline drawn by the filter.
    field.setTextMargins(8, 4, 8, 4);
    field.installEventFilter(new MetroTextFieldBackground(field));
    // Schedules a repaint so the new look shows without waiting for another change.
    field.update();
}

}  // namespace orvane
