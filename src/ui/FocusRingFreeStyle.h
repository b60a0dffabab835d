#pragma once

#include <QProxyStyle>

namespace orvane {

// The application style with one rule added: no text field draws a focus ring, whatever a widget
// asks for. Installed once, at start-up, over whichever style is in force.
class FocusRingFreeStyle : public QProxyStyle {
    Q_OBJECT

public:
    explicit FocusRingFreeStyle(const QString& baseStyleKey);

    // Puts the rule in place for the whole application; does nothing when it is already there.
    static void install();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace orvane
