/*
 * Builds a QPalette from the themed colours of one appearance. The main roles get the same colour
 * in the Active and Inactive groups, so a window looks the same when it loses focus; the bevel
 * roles are set for every group at once; the Disabled group then gets its own window, base,
 * button, text and highlight colours.
 */
#include "ui/Palette.h"

namespace orvane::palette {

QPalette qtPalette(Appearance appearance) {
    // Resolves each themed colour for the requested appearance, not for whichever one is current.
    const auto c = [appearance](const ThemedColor& color) { return color.resolve(appearance); };
    QPalette result;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        result.setColor(group, QPalette::Window, c(BackgroundColor));
        result.setColor(group, QPalette::WindowText, c(ForegroundColor));
        result.setColor(group, QPalette::Base, c(BackgroundColor));
        result.setColor(group, QPalette::AlternateBase, c(Gray1Color));
        result.setColor(group, QPalette::Text, c(ForegroundColor));
        result.setColor(group, QPalette::PlaceholderText, c(Gray3Color));
        result.setColor(group, QPalette::Button, c(Gray1Color));
        result.setColor(group, QPalette::ButtonText, c(ForegroundColor));
        result.setColor(group, QPalette::Highlight, c(AccentColor));
        result.setColor(group, QPalette::HighlightedText, c(IdealForegroundColor));
        result.setColor(group, QPalette::ToolTipBase, c(BackgroundColor));
        result.setColor(group, QPalette::ToolTipText, c(ForegroundColor));
        result.setColor(group, QPalette::Link, c(AccentColor));
    }
    // Bevels and the etching under disabled text (menu entries) in every state alike: Qt's own
    // disabled light is white, a bright shadow under dimmed text on a dark ground.
    result.setColor(QPalette::Light, c(Gray1Color));
    result.setColor(QPalette::Midlight, c(Gray2Color));
    result.setColor(QPalette::Mid, c(Gray3Color));
    result.setColor(QPalette::Dark, c(Gray4Color));
    result.setColor(QPalette::Shadow, c(Gray5Color));
    // The loop above left the Disabled group untouched, so it would keep Qt's default colours; its
    // ground is made to match the enabled one.
    result.setColor(QPalette::Disabled, QPalette::Window, c(BackgroundColor));
    result.setColor(QPalette::Disabled, QPalette::Base, c(BackgroundColor));
    result.setColor(QPalette::Disabled, QPalette::Button, c(Gray1Color));
    // Disabled text in all three text roles dims to Gray3, the same colour as placeholder text.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        result.setColor(QPalette::Disabled, role, c(Gray3Color));
    }
    // A disabled selection shows in grey instead of the accent.
    result.setColor(QPalette::Disabled, QPalette::Highlight, c(Gray3Color));
    return result;
}

}  // namespace orvane::palette
