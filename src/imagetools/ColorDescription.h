#pragma once

#include <string>
#include <string_view>

#include <QColor>

// The join tool keeps its colours in the user defaults as description texts: the words naming a
// colour space followed by the components, alpha last ("sRGB IEC61966-2.1 colorspace 1 0.5 0 1").
// Colours come back as QColor in sRGB (extended range when a component lies outside 0...1).
// Any thread.
namespace orvane {

// The colour of a stored description; black for no value, a value that is not text, a text of no
// known form, too few pieces, a piece that is not a number or an unknown catalogue colour.
QColor loadColor(const std::string& key);

// The same reading for a description text.
QColor colorFromDescription(std::string_view description);

// The description written for a colour: always the sRGB form; an invalid colour is written as
// opaque black.
std::string colorDescription(const QColor& color);

// Stores the colour's description under the key as a text value.
void storeColor(const std::string& key, const QColor& color);

}  // namespace orvane
