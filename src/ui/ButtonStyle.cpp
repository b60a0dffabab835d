/*
 * Builds the preset button styles and paints a button surface in layers: a fill from a colour or
 * gradient, an optional border, then the state veil, all on one rounded shape. The presets fill
 * the fields in declaration order: radius, background, foreground, border colour, border width,
 * padding, disabled. The colours are pointers to palette objects that the style does not own.
 */
#include "ui/ButtonStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <limits>

#include "ui/Metrics.h"
#include "ui/Palette.h"

namespace orvane {

// This preset uses a corner radius of 6 and smallPadding on every side.
ButtonStyle ButtonStyle::dialogPrimary(bool disabled) {
    const double p = metrics::smallPadding;
    return {6,
            &palette::accentGradient,
            &palette::IdealForegroundColor,
            nullptr,
            0,
            QMarginsF(p, p, p, p),
            disabled};
}

ButtonStyle ButtonStyle::chromeless(bool disabled) {
    return {metrics::smallCornerRadius,
            &palette::HitAreaColor,
            &palette::Gray5Color,
            nullptr,
            0,
            QMarginsF(),
            disabled};
}

// The infinite radius is clamped to half the shorter side, so a 40×24 rectangle gets 12 and
// becomes a capsule.
ButtonStyle ButtonStyle::circle() {
    return {std::numeric_limits<double>::infinity(),
            &palette::BackgroundColor,
            &palette::BackgroundColor,
            &palette::StrokeColor,
            1,
            QMarginsF(),
            false};
}

ButtonStyle ButtonStyle::sidebarMenu() {
    return {metrics::mediumCornerRadius,
            &palette::HitAreaColor,
            &palette::Gray5Color,
            nullptr,
            0,
            QMarginsF(),
            false};
}

const ThemedColor* ButtonStyle::labelColor() const {
    // The disabled wash is nearly opaque and pale: a light label would vanish into it.
    return disabled ? &palette::DisabledForegroundColor : foregroundColor;
}

// The order of the checks gives the precedence: a disabled button shows the disabled veil even
// while pressed.
const ThemedColor& ButtonStyle::stateColor(bool disabled, bool pressed, bool hovering) {
    if (disabled) {
        return palette::DisabledColor;
    }
    if (pressed) {
        return palette::HighlightColor;
    }
    if (hovering) {
        return palette::HoverColor;
    }
    return palette::HitAreaColor;
}

// Negative radii become 0; a radius of 10 on a 30×12 size becomes 6.
double ButtonStyle::effectiveCornerRadius(double cornerRadius, QSizeF size) {
    return std::clamp(cornerRadius, 0.0, std::min(size.width(), size.height()) / 2);
}

void ButtonStyle::paintSurface(QPainter& painter, const QRectF& rect, bool pressed, bool hovering,
                               Appearance appearance, Qt::LayoutDirection direction) const {
    const double radius = effectiveCornerRadius(cornerRadius, rect.size());
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (const auto* color = std::get_if<const ThemedColor*>(&background)) {
        painter.fillPath(shape, (*color)->resolve(appearance));
    } else {
        const ThemedGradient* gradient = std::get<const ThemedGradient*>(background);
        painter.fillPath(shape, gradient->resolve(rect, appearance, direction));
    }
    // Of the presets, only circle sets a positive width.
    if (borderColor && borderWidth && *borderWidth > 0) {
        // Centred on the edge: half of the line lies outside the surface.
        QPen pen(borderColor->resolve(appearance), *borderWidth, Qt::SolidLine, Qt::FlatCap,
                 Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.strokePath(shape, pen);
    }
    // The clip is set after the stroke so the outer half of the border survives. save and restore
    // keep the clip and the render hint away from the caller.
    painter.setClipPath(shape, Qt::IntersectClip);
    // The veil is drawn last, so a hover or press tint covers both the fill and the inner half of
    // the border.
    painter.fillPath(shape, stateColor(disabled, pressed, hovering).resolve(appearance));
    painter.restore();
}

}  // namespace orvane
