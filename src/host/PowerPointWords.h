#pragma once

#include <span>
#include <string_view>

// PowerPoint's own constants that pages name in their requests and that scripts must write as
// script source, not as text: a text orientation, a shape type, an auto shape type. A page's word
// reaches a script only when it is one of these, so no request can add script statements.
namespace orvane {

std::span<const std::string_view> textOrientationWords();
std::span<const std::string_view> shapeTypeWords();
std::span<const std::string_view> autoShapeTypeWords();

bool isTextOrientationWord(std::string_view word);
bool isShapeTypeWord(std::string_view word);
bool isAutoShapeTypeWord(std::string_view word);

}  // namespace orvane
