#pragma once

#include <QMarginsF>
#include <QRectF>
#include <optional>
#include <variant>

#include "ui/ThemedColor.h"

class QPainter;

namespace orvane {

// The look of a custom button: a rounded surface, an optional border and a state veil over it, the
// label in the foreground colour inside the padding. `disabled` changes only the look.
struct ButtonStyle {
    double cornerRadius = 0;
    std::variant<const ThemedColor*, const ThemedGradient*> background;
    const ThemedColor* foregroundColor = nullptr;
    // A border needs both.
    const ThemedColor* borderColor = nullptr;
    std::optional<double> borderWidth;
    QMarginsF padding;
    bool disabled = false;

    // The primary action of a page, on the accent gradient.
    static ButtonStyle dialogPrimary(bool disabled = false);
    // Icon and text buttons with no visible chrome.
    static ButtonStyle chromeless(bool disabled = false);
    // A circle (a capsule when wider than high) with a thin outline. The label takes the surface's
    // colour: a label meant to be seen brings its own.
    static ButtonStyle circle();
    // The rows of the tools menu.
    static ButtonStyle sidebarMenu();

    // The colour of the label: the foreground colour, or the muted disabled one.
    const ThemedColor* labelColor() const;

    // The veil over the surface: disabled wins over pressed, pressed over hovering.
    static const ThemedColor& stateColor(bool disabled, bool pressed, bool hovering);
    // No corner is rounder than half the shorter side.
    static double effectiveCornerRadius(double cornerRadius, QSizeF size);

    // Draws surface, border and veil into the rectangle.
    void paintSurface(QPainter& painter, const QRectF& rect, bool pressed, bool hovering,
                      Appearance appearance, Qt::LayoutDirection direction) const;
};

}  // namespace orvane
