#pragma once

class QLineEdit;

namespace orvane {

// The look of the tool pages' text fields: no frame of its own, the text-field font, 8 by 4
// pixels of padding, BackgroundColor behind and a 1-pixel StrokeColor outline with corners of 6.
class MetroTextFieldStyle {
public:
    // Styles the field for its lifetime; the painter it installs is a child of the field.
    static void apply(QLineEdit& field);
    // Leaves the field's own panel undrawn: no frame and no background, only the text.
    static void removePanel(QLineEdit& field);
};

}  // namespace orvane
