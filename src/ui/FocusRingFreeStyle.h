#pragma once

#include <QProxyStyle>

namespace orvane {

// The application style with two rules added: no text field draws a focus ring, whatever a widget
// asks for; and over the Fusion style, the outline of every check box and radio button (in
// alerts, panels and wherever else the standard widgets show one) stands out from the window in
// both appearances. Installed once, at start-up, over whichever style is in force.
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
