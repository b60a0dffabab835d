/*
 * Drives SVGPath with random and extreme text, and checks that reading it, turning it into a Qt
 * path and painting that path all finish with sound results. readAndDraw holds the checks that
 * every text must pass: segment types, value counts and finite numbers, then finite outline
 * coordinates, then a fill into a 16 by 16 image. randomText draws its inputs from a seeded
 * generator, so the same texts come back on each run. The hostile list aims at huge, tiny and very
 * long inputs, and the last test also feeds random paths through SVGPathView.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <random>
#include <string>

#include "ui/SVGPath.h"
#include "ui/SVGPathView.h"

namespace orvane {
namespace {

// Reads, builds and paints the text; checks what must hold for any text.
void readAndDraw(const std::string& text) {
    const SVGPath path(text);
    for (const PathSegment& segment : path.segments()) {
        // The grammar string feeds the letters E and e in, yet no segment may carry either type.
        ASSERT_NE(segment.type, PathSegmentType::E);
        ASSERT_NE(segment.type, PathSegmentType::e);
        // A segment whose value count differs from what its type takes fails here, whatever text
        // produced it.
        ASSERT_EQ(segment.data.size(), valuesPerGroup(segment.type));
        for (const double value : segment.data) {
            // NaN or infinity in any stored value fails; number pieces such as 1e308 and 1e-320
            // from randomText reach this check.
            ASSERT_TRUE(std::isfinite(value));
        }
    }
    // The outline is checked apart from the segment values, because the conversion computes new
    // points from them.
    QPainterPath outline = path.toBezierPath();
    for (int i = 0; i < outline.elementCount(); ++i) {
        ASSERT_TRUE(std::isfinite(outline.elementAt(i).x));
        ASSERT_TRUE(std::isfinite(outline.elementAt(i).y));
    }
    // Only a crash or a hang can fail the painting; nothing in the image is inspected.
    outline.setFillRule(Qt::WindingFill);
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(outline, Qt::black);
}

// Text made mostly of what the grammar knows, with anything else mixed in.
std::string randomText(std::mt19937& random) {
    // About 85 of every 100 pieces come from these characters.
    static const std::string grammar = "MLCQAZHVSTmlcqazhvstEe0123456789-.e,\n\r\t +";
    // Ready-made pieces, picked 10 times in 100, including an embedded zero byte and number text
    // at the edges of double range.
    static const std::vector<std::string> others = {
        "\xC3\xA9", "\xE2\x82\xAC",        "\xF0\x9F\x98\x80",   "\xFF",
        "\xC0",     "\xED\xA0\x80",        std::string(1, '\0'), "1e308",
        "1e-320",   "99999999999999999999"};
    std::uniform_int_distribution<int> length(0, 120);
    std::uniform_int_distribution<int> pick(0, 99);
    std::uniform_int_distribution<std::size_t> fromGrammar(0, grammar.size() - 1);
    std::uniform_int_distribution<std::size_t> fromOthers(0, others.size() - 1);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::string text;
    // The length counts pieces, not bytes, because one entry from others can add several bytes; 0
    // gives the empty text.
    const int n = length(random);
    for (int i = 0; i < n; ++i) {
        // p from 0 to 84 picks a grammar character, 85 to 94 picks a piece from others, and 95 to
        // 99 picks any byte.
        const int p = pick(random);
        if (p < 85) {
            text += grammar[fromGrammar(random)];
        } else if (p < 95) {
            text += others[fromOthers(random)];
        } else {
            text += static_cast<char>(anyByte(random));
        }
    }
    return text;
}

TEST(SVGPathRandomInput, AnyTextIsReadAndDrawnWithoutFault) {
    // A fixed seed gives the same 5000 texts on every run, so a failing text reproduces.
    std::mt19937 random(20240611);
    for (int i = 0; i < 5000; ++i) {
        const std::string text = randomText(random);
        SCOPED_TRACE(text);
        readAndDraw(text);
        // ASSERT inside readAndDraw only returns from that helper, so this check stops the loop at
        // the first failing text.
        if (HasFatalFailure()) {
            return;
        }
    }
}

TEST(SVGPathRandomInput, HostileTextIsReadAndDrawnWithoutFault) {
    const std::vector<std::string> texts = {
        "M0 0 A1e300 1e-300 45 1 1 1e300 1",
        "M1e200 1e200 L-1e200 -1e200 1e200 -1e200Z",
        "M8 8 A1e-300 1e-300 0 1 1 8.0000001 8",
        "M0 0 A1 1 1e300 0 1 2 2",
        "M0 0 a1 1 0 1 1 0 0.000000000001",
        "M0 0 " + std::string(100000, '-'),
        std::string(100000, 'M'),
        std::string(50000, '.') + "M1 1",
        [] {
            std::string many = "M0 0";
            for (int i = 0; i < 20000; ++i) {
                many += " a1 1 0 1 1 1 1";
            }
            return many;
        }(),
    };
    for (const std::string& text : texts) {
        // The trace keeps only the first 60 characters, since some texts here run to 100000.
        SCOPED_TRACE(text.substr(0, 60));
        readAndDraw(text);
    }
}

TEST(SVGPathRandomInput, ViewPaintsAnyText) {
    std::mt19937 random(7);
    SVGPathView view;
    view.resize(16, 16);
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < 300; ++i) {
        // One view takes 300 models in turn, so replacing the model of a live view is exercised as
        // well.
        view.setModel(SVGPath(randomText(random)));
        view.render(&image);
    }
}

}  // namespace
}  // namespace orvane
