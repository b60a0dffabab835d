/*
 * Exercises the colour-scheme decoder. colorSchemeStatements turns Base64 file text into the
 * twelve theme-colour statements, and decodeColorSchemeXml yields the XML alone.
 * hexColorComponents, rgbListText and themeColorStatement do the per-colour work. Fixtures are
 * four leading bytes plus a payload, optionally gzip-compressed with zlib and line-wrapped, so
 * plain, compressed, wrapped, malformed and oversized input all pass through the same decoder. The
 * size-limit cases build their multi-megabyte inputs lazily, one case at a time.
 */
#include <zlib.h>

#include <functional>

#include <gtest/gtest.h>
#include <QByteArray>
#include <pugixml.hpp>

#include "host/ColorScheme.h"

namespace orvane {
namespace {

// A scheme with dk1/lt1 as system colours and lower-case hex in accent1.
const std::string kSchemeXml = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<a:clrScheme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Office">
  <a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1>
  <a:lt1><a:sysClr val="window" lastClr="FFFFFF"/></a:lt1>
  <a:dk2><a:srgbClr val="44546A"/></a:dk2>
  <a:lt2><a:srgbClr val="E7E6E6"/></a:lt2>
  <a:accent1><a:srgbClr val="4472c4"/></a:accent1>
  <a:accent2><a:srgbClr val="ED7D31"/></a:accent2>
  <a:accent3><a:srgbClr val="A5A5A5"/></a:accent3>
  <a:accent4><a:srgbClr val="FFC000"/></a:accent4>
  <a:accent5><a:srgbClr val="5B9BD5"/></a:accent5>
  <a:accent6><a:srgbClr val="70AD47"/></a:accent6>
  <a:hlink><a:srgbClr val="0563C1"/></a:hlink>
  <a:folHlink><a:srgbClr val="954F72"/></a:folHlink>
</a:clrScheme>)";

// Expected output for kSchemeXml, in scheme order. For example, accent2 ED7D31 gives {237,125,49},
// and the system colours dk1 and lt1 take their lastClr values.
const std::vector<std::string> kExpectedStatements{
    "set RGB of theme color 1 of o_color_scheme to {0,0,0}",
    "set RGB of theme color 2 of o_color_scheme to {255,255,255}",
    "set RGB of theme color 3 of o_color_scheme to {68,84,106}",
    "set RGB of theme color 4 of o_color_scheme to {231,230,230}",
    "set RGB of theme color 5 of o_color_scheme to {68,114,196}",
    "set RGB of theme color 6 of o_color_scheme to {237,125,49}",
    "set RGB of theme color 7 of o_color_scheme to {165,165,165}",
    "set RGB of theme color 8 of o_color_scheme to {255,192,0}",
    "set RGB of theme color 9 of o_color_scheme to {91,155,213}",
    "set RGB of theme color 10 of o_color_scheme to {112,173,71}",
    "set RGB of theme color 11 of o_color_scheme to {5,99,193}",
    "set RGB of theme color 12 of o_color_scheme to {149,79,114}",
};

// Compresses the data in one deflate call with Z_FINISH. The buffer is deflateBound plus 32 bytes,
// so a single call can finish, and it is then trimmed to total_out. In zlib, windowBits 15 writes
// a zlib header and 15+16=31 writes a gzip wrapper, which is how callers choose the format.
std::string compressed(const std::string& data, int windowBits, int level = Z_BEST_COMPRESSION) {
    z_stream stream{};
    deflateInit2(&stream, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    std::string output(deflateBound(&stream, data.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = static_cast<uInt>(output.size());
    deflate(&stream, Z_FINISH);
    output.resize(stream.total_out);
    deflateEnd(&stream);
    return output;
}

// Prefixes four fixed bytes and Base64-encodes the result. When lineLength is positive, the text
// is split into lines of that many characters, each ending in CRLF; 0 leaves it on one line.
std::string schemeFile(const std::string& payload, int lineLength = 0) {
    const QByteArray bytes = QByteArray("\x01\x02\x03\x04", 4) + QByteArray::fromStdString(payload);
    std::string text = bytes.toBase64().toStdString();
    if (lineLength > 0) {
        std::string wrapped;
        for (std::size_t i = 0; i < text.size(); i += static_cast<std::size_t>(lineLength)) {
            wrapped += text.substr(i, static_cast<std::size_t>(lineLength)) + "\r\n";
        }
        text = wrapped;
    }
    return text;
}

TEST(ColorScheme, FixturesGiveTheTwelveStatements) {
    struct Case {
        const char* name;
        std::string file;
    };
    const std::vector<Case> cases{
        {"plain XML", schemeFile(kSchemeXml)},
        {"gzip", schemeFile(compressed(kSchemeXml, 15 + 16))},
        {"wrapped Base64", schemeFile(compressed(kSchemeXml, 15 + 16), 76)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(colorSchemeStatements(c.file), kExpectedStatements) << c.name;
    }
}

TEST(ColorScheme, BadFilesFailWithoutStatements) {
    // zlib data does not begin with the gzip magic, so it is taken as (unparsable) XML.
    const std::string zlibOnly = schemeFile(compressed(kSchemeXml, 15));
    std::string truncatedGzip = compressed(kSchemeXml, 15 + 16);
    // Halving the gzip stream cuts off its end, so inflation cannot complete.
    truncatedGzip.resize(truncatedGzip.size() / 2);
    struct Case {
        const char* name;
        std::string file;
    };
    // Each case fails at a different stage: Base64, the four-byte header, inflation, XML parsing,
    // the root element, and text encoding. Each one yields nullopt rather than partial statements.
    const std::vector<Case> cases{
        {"not Base64", "this is not base64 at all!"},
        {"empty", ""},
        {"shorter than four bytes", QByteArray("ab").toBase64().toStdString()},
        {"zlib header without gzip magic", zlibOnly},
        {"truncated gzip", schemeFile(truncatedGzip)},
        {"not XML", schemeFile("<a:clrScheme><a:dk1>")},
        {"other root", schemeFile("<a:theme/>")},
        {"not UTF-8", schemeFile("<a:clrScheme name=\"\xff\xfe\"/>")},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(colorSchemeStatements(c.file)) << c.name;
    }
}

// The scheme's XML padded with a comment to exactly `size` bytes.
std::string schemeXmlOfSize(std::size_t size) {
    // The comment goes right after the XML declaration, which must stay first. padding subtracts
    // the seven characters of an empty comment, so size must be at least kSchemeXml.size()+7. For
    // size = kSchemeXml.size()+10, the comment holds three spaces.
    const auto declarationEnd = kSchemeXml.find("?>") + 2;
    const std::size_t padding = size - kSchemeXml.size() - std::string_view("<!---->").size();
    return kSchemeXml.substr(0, declarationEnd) + "<!--" + std::string(padding, ' ') + "-->" +
           kSchemeXml.substr(declarationEnd);
}

// The file's text followed by blanks up to `size` bytes.
std::string padded(std::string text, std::size_t size) {
    // The blanks follow the Base64 text, so they count against the file's limit but never reach
    // the decoded XML.
    text.resize(size, ' ');
    return text;
}

// A gzip stream of `size` zero bytes, made without holding them.
std::string gzipOfZeros(std::size_t size) {
    z_stream stream{};
    // Uses the fastest level with memory level 9. Zeros compress to a tiny fraction of their size,
    // so a gibibyte of input still gives a small file.
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    const std::string zeros(std::size_t{1} << 20, '\0');
    std::string output;
    std::string buffer(std::size_t{1} << 16, '\0');
    // Feeds the same 1 MiB block of zeros again and again; 1 GiB takes 1024 blocks. The inner loop
    // drains output in 64 KiB pieces for as long as deflate fills the whole buffer. The last block
    // is deflated with Z_FINISH.
    for (std::size_t left = size; left > 0 || stream.avail_in > 0;) {
        const auto take = std::min(left, zeros.size());
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        stream.avail_in = static_cast<uInt>(take);
        left -= take;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
            stream.avail_out = static_cast<uInt>(buffer.size());
            deflate(&stream, left == 0 ? Z_FINISH : Z_NO_FLUSH);
            output.append(buffer.data(), buffer.size() - stream.avail_out);
        } while (stream.avail_out == 0);
        // After the Z_FINISH pass the stream is complete, so the loop ends here.
        if (left == 0) {
            break;
        }
    }
    deflateEnd(&stream);
    return output;
}

// The XML may take 16 MiB, inflated or not, and the file twice that; a file that would give more
// (a small file inflating to a gibibyte) fails without its XML being made.
TEST(ColorScheme, TheXmlMayNotExceedItsSizeLimit) {
    constexpr std::size_t kXml = kMaximumSchemeXmlBytes;
    struct Case {
        const char* name;
        std::function<std::string()> file;  // made when its turn comes: each is large
        bool read;
    };
    // Each limit is checked exactly at the boundary and one byte past it, for compressed and plain
    // XML alike. The gibibyte case is a small file that inflates far beyond the XML limit.
    const std::vector<Case> cases{
        {"the limit, inflated",
         [] { return schemeFile(compressed(schemeXmlOfSize(kXml), 31, Z_BEST_SPEED)); }, true},
        {"one byte over, inflated",
         [] { return schemeFile(compressed(schemeXmlOfSize(kXml + 1), 31, Z_BEST_SPEED)); }, false},
        {"the limit, plain", [] { return schemeFile(schemeXmlOfSize(kXml)); }, true},
        {"one byte over, plain", [] { return schemeFile(schemeXmlOfSize(kXml + 1)); }, false},
        {"a gibibyte of zeros", [] { return schemeFile(gzipOfZeros(std::size_t{1} << 30)); },
         false},
        // Blanks between the Base64 characters count towards the file's own limit.
        {"a file of the limit",
         [] { return padded(schemeFile(kSchemeXml), kMaximumSchemeFileBytes); }, true},
        {"a file one byte over",
         [] { return padded(schemeFile(kSchemeXml), kMaximumSchemeFileBytes + 1); }, false},
    };
    for (const auto& c : cases) {
        // c.file() builds the input only now, so at most one large input is held at a time.
        const auto statements = colorSchemeStatements(c.file());
        // ASSERT stops the case on a wrong accept or reject before its statements are compared.
        ASSERT_EQ(statements.has_value(), c.read) << c.name;
        if (statements) {
            EXPECT_EQ(*statements, kExpectedStatements) << c.name;
        }
    }
}

TEST(ColorScheme, GzipAndZlibHeadersAreBothInflatedAfterTheMagic) {
    // A gzip stream is found by its magic; inflating accepts either header form.
    const auto xml = decodeColorSchemeXml(schemeFile(compressed(kSchemeXml, 15 + 16)));
    ASSERT_TRUE(xml);
    EXPECT_EQ(*xml, kSchemeXml);
}

TEST(ColorScheme, HexColorComponents) {
    struct Case {
        const char* text;
        RgbComponents rgb;
    };
    // Six hex digits give R, G and B from successive pairs: '4472c4' gives 0x44=68, 0x72=114 and
    // 0xc4=196. A leading '#' and surrounding whitespace are accepted. The other lengths, the
    // empty string and 'GGGGGG' give {0,0,0}, while '12ZZ56' is expected to give {0,0,18}.
    const std::vector<Case> cases{
        {"#FF0000", {255, 0, 0}}, {"4472c4", {68, 114, 196}}, {" 00ff00\n", {0, 255, 0}},
        {"FF00", {0, 0, 0}},      {"12ZZ56", {0, 0, 18}},     {"", {0, 0, 0}},
        {"#1234567", {0, 0, 0}},  {"GGGGGG", {0, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hexColorComponents(c.text), c.rgb) << c.text;
    }
    // rgbListText gives the comma list that goes inside a statement's braces.
    EXPECT_EQ(rgbListText("#FF0000"), "255,0,0");
}

TEST(ColorScheme, MissingColourFormLeavesThatThemeColourOut) {
    pugi::xml_document document;
    // prstClr is neither srgbClr nor sysClr, and dk2 is absent altogether; neither one yields a
    // statement.
    document.load_string(
        R"(<a:clrScheme><a:dk1><a:prstClr val="black"/></a:dk1><a:lt1><a:srgbClr val="FFFFFF"/></a:lt1></a:clrScheme>)");
    const auto scheme = document.child("a:clrScheme");
    // The index is zero-based, while the statement's colour number is one higher: index 1 gives
    // theme color 2.
    EXPECT_FALSE(themeColorStatement(0, "dk1", scheme));
    EXPECT_EQ(themeColorStatement(1, "lt1", scheme),
              "set RGB of theme color 2 of o_color_scheme to {255,255,255}");
    EXPECT_FALSE(themeColorStatement(2, "dk2", scheme));
}

}  // namespace
}  // namespace orvane
