/*
 * Turns SVG path text into a list of segments, and turns that list into a Qt path. Both
 * constructors convert their text to UTF-32 and pass it to a PathReader, whose segment groups are
 * appended in the order read. toBezierPath replays the segments one by one through a PathBuilder.
 */
#include "ui/SVGPath.h"

#include <QPainterPath>
#include <string>

#include "ui/PathBuilder.h"
#include "ui/PathReader.h"

namespace orvane {

namespace {

std::vector<PathSegment> readAll(const QString& text) {
    const QList<uint> scalars = text.toUcs4();
    PathReader reader(std::u32string(scalars.begin(), scalars.end()));
    // The reader is advanced once before any readSegments call, and the loop ends on the first
    // empty result.
    reader.advance();
    std::vector<PathSegment> segments;
    while (auto next = reader.readSegments()) {
        segments.insert(segments.end(), next->begin(), next->end());
    }
    return segments;
}

}  // namespace

SVGPath::SVGPath(std::string_view text)
    : m_segments(readAll(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())))) {}

SVGPath::SVGPath(const QString& text) : m_segments(readAll(text)) {}

QPainterPath SVGPath::toBezierPath() const {
    PathBuilder builder;
    for (const PathSegment& segment : m_segments) {
        builder.add(segment);
    }
    return builder.path();
}

}  // namespace orvane
