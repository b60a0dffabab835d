#pragma once

#include <QString>
#include <string_view>
#include <vector>

#include "ui/PathSegment.h"

class QPainterPath;

namespace orvane {

// The icon of a title-bar command, read from the SVG path data a page gives. Reading never fails
// and never stops early: what cannot be used is skipped. Immutable once read; copy freely.
class SVGPath {
public:
    // Reads UTF-8 text; invalid bytes are characters that no rule takes.
    explicit SVGPath(std::string_view text);
    explicit SVGPath(const char* text) : SVGPath(std::string_view(text)) {}
    explicit SVGPath(const QString& text);
    SVGPath() = default;

    const std::vector<PathSegment>& segments() const { return m_segments; }

    // The outline of the segments, in the coordinates of the data (y grows downwards).
    QPainterPath toBezierPath() const;

private:
    std::vector<PathSegment> m_segments;
};

}  // namespace orvane
